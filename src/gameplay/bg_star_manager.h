#pragma once
// BgStarManager: keeps a background object (the stars behind the menus) alive across scene
// loads, once per name: a later scene's copy of an object that is already kept goes at once.
#include "platform/engine/engine.h"
#include "services/static_state.h"

namespace ts {

class BgStarManager : public Component {
public:
    struct Statics {
        Ref<BgStarManager> Instance;
    };
    static inline StaticState<Statics> statics{"BgStarManager"};
    static inline Ref<BgStarManager>& Instance = statics.value.Instance;

    void Awake() override;
    void Update() override;              // an empty Instance slot is taken again

private:
    static bool IsShared(const std::string& name);
    void Keep();
};

}  // namespace ts

#pragma once
// Tells the player once per run, in the in-game message window, that progress cannot be kept:
// the data folder failed the start-up probe (read-only, full, or a file in the way) or a save
// failed later (the disk filled up). Shown when the main scene is up, so the first scene change
// does not take it away unseen; the log lines of the failing saves stay as they are.
#include "platform/engine/object.h"
#include "services/static_state.h"

namespace ts {

class SaveProblemNotice : public Component {
public:
    struct Statics {
        Ref<SaveProblemNotice> Instance;
        bool shown = false;                      // once per run, whatever the scenes do
    };
    static inline StaticState<Statics> statics{"SaveProblemNotice"};
    static inline Ref<SaveProblemNotice>& Instance = statics.value.Instance;
    static inline bool& shown = statics.value.shown;

    static bool ProgressCannotBeSaved();        // the probe failed, or the latest save did

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace ts

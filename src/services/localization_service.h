#pragma once
// The scene object that owns the game's translations, and the text element that shows one
// translated key. Text elements and the game's code reach the service through Get(): the one
// found among the scene objects, or a new one, loaded and initialised on first use.
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "services/static_state.h"
#include "services/localization.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class Text;

class LocalizationService : public Component {
public:
    struct Statics {
        Ref<LocalizationService> Instance;
    };
    static inline StaticState<Statics> statics{"LocalizationService"};
    static inline Ref<LocalizationService>& Instance = statics.value.Instance;

    void Awake() override;                       // takes Instance when none is live; kept across loads
    void OnDestroy() override;

    Localization& Table();                       // loads and initialises on first use

    // The service, found or made and initialised on first use (and again when it is gone).
    static Localization& Get();
    static std::string Lookup(std::string_view key);
    static std::string Lookup(std::string_view key, const std::vector<std::string>& args);
    static void SetLanguage(std::string_view code);   // as the language list would (the --lang flag)
    static int CurrentLanguage();
    // The translation of key, or fallback when no table has it.
    static std::string TextOr(std::string_view key, std::string_view fallback);

private:
    std::unique_ptr<Localization> table_;
};

// A UI text that shows the translation of the key typed into it.
class LocalizedText : public Component {
public:
    LetterStyle letterStyle = LetterStyle::Unchanged;
    std::vector<std::string> args;               // {0}, {1} ... of the translation

    void Awake() override;                       // the first enabling: remembers the key, subscribes, shows
    void OnDestroy() override;                   // unsubscribes

    const std::string& Key() const { return key_; }
    void SetKey(std::string key);                // a new key, shown at once
    void Refresh();                              // looks the key up again

private:
    Ref<Text> text_;
    std::string key_;
    Ref<LocalizationService> service_;   // the one subscribed to
    uint64_t listener_ = 0;
};

}  // namespace ts

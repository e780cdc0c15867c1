/*
 * Keeps one translation table for the running game and fills text components from it. Get finds or
 * creates the service behind the shared Instance, Table loads the file and picks the language on
 * its first call, and the static look-ups go through both. A LocalizedText takes its key from its
 * Text component, listens for language changes and stops listening when destroyed.
 */
#include "services/localization_service.h"

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

#include <fmt/format.h>

namespace ts {

// --- The service ---

void LocalizationService::Awake() {
    // A second service destroys its own object and leaves Instance alone, so the loaded table and
    // its listeners stay in use.
    if (Instance && Instance.get() != this) {
        object().world().Destroy(&object());
        return;
    }
    Instance = Ref<LocalizationService>(this);
    object().world().KeepOnLoad(object());
}

void LocalizationService::OnDestroy() {
    // A duplicate being destroyed must not unregister the live service.
    if (Instance.get() == this) Instance = {};
}

Localization& LocalizationService::Table() {
    if (!table_) {
        Engine& engine = Engine::Get();
        table_ = std::make_unique<Localization>(engine.prefs());
        table_->LoadTableFile(LocalizationTablePath());
        table_->Initialise(engine.device().SystemLanguage());
    }
    return *table_;
}

Localization& LocalizationService::Get() {
    if (LocalizationService* live = Instance.get()) return live->Table();
    World& world = Engine::Get().world;
    LocalizationService* found = world.First<LocalizationService>();
    if (!found) {
        Object& o = world.Create("LocalizationService");
        found = &o.Add<LocalizationService>();
    }
    Instance = Ref<LocalizationService>(found);
    return found->Table();
}

std::string LocalizationService::Lookup(std::string_view key) { return Get().Lookup(key); }

std::string LocalizationService::Lookup(std::string_view key, const std::vector<std::string>& args) {
    return Get().Lookup(key, args);
}

void LocalizationService::SetLanguage(std::string_view code) { Get().SetLanguage(code); }

int LocalizationService::CurrentLanguage() { return Get().CurrentLanguage(); }

std::string LocalizationService::TextOr(std::string_view key, std::string_view fallback) {
    std::string text = Get().Lookup(key);
    // A missing text is recognised by rebuilding the message of Localization::Lookup, so the two
    // wordings must change together.
    if (text == fmt::format("Translation missing for {}", key)) return std::string(fallback);
    return text;
}

// --- Text elements ---

void LocalizedText::Awake() {
    text_ = Ref<Text>(object().Get<Text>());
    if (!text_) {
        Log::Warn("{}: Text component was not found!", object().name);
        return;
    }
    // The component's initial text is the key; it must be read before Refresh replaces it.
    key_ = text_->GetText();
    if (!key_.starts_with('^')) Log::Warn("{}: Translation key was not found! Found {}", object().name, key_);
    LocalizationService::Get();
    if (LocalizationService* service = LocalizationService::Instance.get()) {
        // The listener holds a Ref and tests it, so an element already gone is skipped.
        listener_ = service->Table().AddLanguageChangedListener([self = Ref<LocalizedText>(this)](int) {
            if (self) self->Refresh();
        });
        service_ = Ref<LocalizationService>(service);
    }
    Refresh();
}

void LocalizedText::OnDestroy() {
    // Uses the remembered service, because Get could create a new one during shutdown.
    if (LocalizationService* service = service_.get()) service->Table().RemoveLanguageChangedListener(listener_);
    service_ = {};
}

void LocalizedText::SetKey(std::string key) {
    key_ = std::move(key);
    Refresh();
}

void LocalizedText::Refresh() {
    if (Text* text = text_.get())
        text->SetText(ApplyLetterStyle(LocalizationService::Lookup(key_, args), letterStyle));
}

}  // namespace ts

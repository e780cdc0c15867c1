// The desktop around the game: browser, clipboard, language, screensaver and message box.
#include "platform/sdl/sdl_device.h"

#include "platform/engine/log.h"


namespace ts {

void SdlDevice::OpenUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) Log::Warn("could not open {}: {}", url, SDL_GetError());
}

void SdlDevice::SetClipboard(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) Log::Warn("clipboard: {}", SDL_GetError());
}

std::string SdlDevice::Clipboard() {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

std::string SdlDevice::SystemLanguage() { return SystemLanguageFromEnvironment(); }

// A desktop cannot be given a sleep time of its own; a positive one hands the choice back to
// the desktop's own settings.
void SdlDevice::SetScreenSleepTimeout(int seconds) {
    if (seconds < 0) SDL_DisableScreenSaver();
    else if (seconds > 0) SDL_EnableScreenSaver();
}

void SdlDevice::ShowNativeMessage(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                                  std::function<void(int)> onButton) {
    pending_.push_back({title, text, buttons.empty() ? std::vector<std::string>{"OK"} : buttons, std::move(onButton)});
}

int SdlDevice::Ask(const Dialog& d) const {
    if (answerAtOnce) {
        Log::Info("message box \"{}\" answered with \"{}\" (nobody is watching this run)", d.title, d.buttons[0]);
        return 0;
    }
    std::vector<SDL_MessageBoxButtonData> buttons;
    const int last = static_cast<int>(d.buttons.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        Uint32 flags = 0;
        if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i == last) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({flags, i, d.buttons[static_cast<size_t>(i)].c_str()});
    }
    const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT, parent,
                                  d.title.c_str(), d.text.c_str(), static_cast<int>(buttons.size()), buttons.data(), nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        Log::Warn("message box could not be shown: {}", SDL_GetError());
        return 0;
    }
    // Closed without a button: the escape choice.
    return pressed >= 0 ? pressed : last;
}

bool SdlDevice::ShowPending() {
    if (pending_.empty()) return false;
    std::vector<Dialog> now;
    now.swap(pending_);   // a callback may queue the next dialog
    for (Dialog& d : now) {
        const int pressed = Ask(d);
        if (d.onButton) d.onButton(pressed);
    }
    return true;
}

}  // namespace ts

#pragma once
// The desktop around the game: the browser, the clipboard, the language from the environment,
// the screensaver, and SDL's message box. A message box waits for the player, so it is shown between frames
// (ShowPending), never inside one; the loop then restarts its frame clock.
#include "platform/device/device.h"
#include "platform/device/system_language.h"

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

namespace ts {

class SdlDevice : public Device {
public:
    void OpenUrl(const std::string& url) override;
    void SetClipboard(const std::string& text) override;
    std::string Clipboard() override;
    std::string SystemLanguage() override;
    void SetScreenSleepTimeout(int seconds) override;   // -1: the screensaver is held off while the game runs
    void ShowNativeMessage(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                           std::function<void(int)> onButton) override;

    bool ShowPending();                  // shows queued dialogs; true when any was shown
    size_t PendingCount() const { return pending_.size(); }
    SDL_Window* parent = nullptr;        // the dialog's owner window
    bool answerAtOnce = false;           // runs nobody watches (--frames, tests): the first button, unasked

private:
    struct Dialog { std::string title, text; std::vector<std::string> buttons; std::function<void(int)> onButton; };
    int Ask(const Dialog& d) const;
    std::vector<Dialog> pending_;
};

}  // namespace ts

#pragma once
// The browser around the game: links open in a new tab, the clipboard (written through the
// Clipboard API, and remembered, since reading it back needs a permission), the browser's
// language, a screen wake lock while the game asks the screen to stay on, and message boxes as a
// window inside the page, answered without stopping the frame.
#include "platform/device/device.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ts {

class WebDevice : public Device {
public:
    void OpenUrl(const std::string& url) override;
    void SetClipboard(const std::string& text) override;
    std::string Clipboard() override { return clipboard_; }
    std::string SystemLanguage() override;
    void SetScreenSleepTimeout(int seconds) override;
    void ShowNativeMessage(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                           std::function<void(int)> onButton) override;

    void Answer(int dialog, int button);   // the page's window was closed with this button
    size_t OpenDialogs() const { return dialogs_.size(); }

private:
    std::string clipboard_;
    std::map<int, std::function<void(int)>> dialogs_;
    int nextDialog_ = 1;
};

}  // namespace ts

// The browser around the game: tabs, clipboard, language, wake lock and the page's message window.
#include "platform/web/web_device.h"

#include "platform/engine/log.h"

#include <emscripten.h>

#include <algorithm>

namespace ts {
namespace {

// Only http(s) and mailto links leave the game: a "javascript:" address would run in this page.
bool SafeLink(const std::string& url) {
    return url.starts_with("https://") || url.starts_with("http://") || url.starts_with("mailto:");
}

EM_JS(void, ts_open_tab, (const char* url), { window.open(UTF8ToString(url), '_blank', 'noopener'); });
EM_JS(void, ts_write_clipboard, (const char* text), {
    var t = UTF8ToString(text);
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(t).catch(function () {});
});
EM_JS(void, ts_language, (char* out, int size), {
    var lang = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
    stringToUTF8(String(lang).slice(0, 32), out, size);
});
EM_JS(void, ts_wake_lock, (int on), {
    if (!navigator.wakeLock) return;
    if (on && !Module.tsWakeLock) navigator.wakeLock.request('screen').then(function (l) { Module.tsWakeLock = l; }).catch(function () {});
    else if (!on && Module.tsWakeLock) { Module.tsWakeLock.release(); Module.tsWakeLock = null; }
});
// The page's window calls _ts_dialog_answer(device, id, button) when a button closes it.
EM_JS(void, ts_show_dialog, (void* device, int id, const char* title, const char* text, const char* buttons), {
    Module.tsDialog(device, id, UTF8ToString(title), UTF8ToString(text), UTF8ToString(buttons).split('\n'));
});

}  // namespace

void WebDevice::OpenUrl(const std::string& url) {
    if (!SafeLink(url)) {
        Log::Warn("not opening {}: only web and mail links open from the game", url.substr(0, 80));
        return;
    }
    ts_open_tab(url.c_str());
}

void WebDevice::SetClipboard(const std::string& text) {
    clipboard_ = text;
    ts_write_clipboard(text.c_str());
}

std::string WebDevice::SystemLanguage() {
    char lang[64] = {};
    ts_language(lang, sizeof lang);
    return lang[0] ? lang : "en";
}

void WebDevice::SetScreenSleepTimeout(int seconds) { ts_wake_lock(seconds < 0 ? 1 : 0); }

void WebDevice::ShowNativeMessage(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                                  std::function<void(int)> onButton) {
    std::string joined;
    for (const std::string& b : buttons.empty() ? std::vector<std::string>{"OK"} : buttons) {
        if (!joined.empty()) joined += '\n';
        std::string one = b;
        std::replace(one.begin(), one.end(), '\n', ' ');
        joined += one;
    }
    const int id = nextDialog_++;
    dialogs_[id] = std::move(onButton);
    ts_show_dialog(this, id, title.c_str(), text.c_str(), joined.c_str());
}

void WebDevice::Answer(int dialog, int button) {
    auto it = dialogs_.find(dialog);
    if (it == dialogs_.end()) return;   // answered already, or never asked
    auto onButton = std::move(it->second);
    dialogs_.erase(it);
    if (onButton) onButton(std::max(0, button));
}

}  // namespace ts

// The device outlives the page's windows: the runtime closes them before it goes (web/shell.js).
extern "C" EMSCRIPTEN_KEEPALIVE void ts_dialog_answer(void* device, int dialog, int button) {
    static_cast<ts::WebDevice*>(device)->Answer(dialog, button);
}

#pragma once
// The phone or desktop around the game: web links, the clipboard, the system language, the
// screen's sleep, the native message box and screen capture. Each backend implements it; tests record it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ts {

struct Texture;

class Device {
public:
    virtual ~Device() = default;
    virtual void OpenUrl(const std::string& url) = 0;                       // in the browser
    virtual void SetClipboard(const std::string& text) = 0;
    virtual std::string Clipboard() = 0;
    virtual std::string SystemLanguage() = 0;                                // e.g. "ko_KR.UTF-8", "en-US"
    // The screen's sleep timeout in seconds; -1 never sleeps (0 is never asked for).
    virtual void SetScreenSleepTimeout(int seconds) = 0;
    // A native dialog; `onButton` gets the index of the pressed button. May be shown later.
    virtual void ShowNativeMessage(const std::string& title, const std::string& text,
                                   const std::vector<std::string>& buttons,
                                   std::function<void(int)> onButton) = 0;
    virtual bool IsApple() const { return false; }
    virtual bool IsAndroid() const { return false; }
};

// Reads back what was drawn. Called at the end of a frame, after rendering.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    virtual bool CaptureToFile(const std::string& pngPath) = 0;             // the last frame as PNG
    virtual std::shared_ptr<Texture> CaptureToTexture() = 0;                 // RGB of the last frame
};

}  // namespace ts

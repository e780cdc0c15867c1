#pragma once
// Stand-ins for the world around the game when there is no window: they do what a test needs
// (answer, succeed, produce an image) and remember what they were asked; the audio recorder
// remembers a bounded window of the latest events, so a long headless run does not grow.
#include "platform/device/device.h"
#include "platform/device/system_language.h"
#include "platform/engine/audio.h"
#include "platform/engine/render.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class FileSystem;
class Engine;

// The latest sound events (at least kWindow of them), in order, with the game time each happened
// at, and a count of all of them.
class RecordingAudio : public AudioSink {
public:
    static constexpr size_t kWindow = 4096;

    enum class Kind { OneShot, Play, Pause, Resume, Stop, Mute, Unmute, Volume };
    struct Event { Kind kind; uint32_t source; std::string clip; float volume; bool muted; bool loop; double time; };

    void OneShot(uint32_t s, const std::shared_ptr<AudioClip>& c, float v, bool m) override { Add(Kind::OneShot, s, c, v, m, false); }
    void Play(uint32_t s, const std::shared_ptr<AudioClip>& c, bool loop, float v, bool m) override { Add(Kind::Play, s, c, v, m, loop); }
    void Pause(uint32_t s) override { Add(Kind::Pause, s, nullptr, 0, false, false); }
    void Resume(uint32_t s) override { Add(Kind::Resume, s, nullptr, 0, false, false); }
    void Stop(uint32_t s) override { Add(Kind::Stop, s, nullptr, 0, false, false); }
    void SetMute(uint32_t s, bool m) override { Add(m ? Kind::Mute : Kind::Unmute, s, nullptr, 0, m, false); }
    void SetVolume(uint32_t s, float v) override { Add(Kind::Volume, s, nullptr, v, false, false); }

    const std::vector<Event>& Events() const { return events_; }     // the window, oldest first
    std::vector<Event> OneShots(const std::string& clip = {}) const;   // the played effects (of one clip) in the window
    uint64_t Total() const { return total_; }                          // every event since the start, forgotten ones included
    void Clear() { events_.clear(); }
    std::function<double()> clock;   // game time for the events; 0 without one

private:
    void Add(Kind k, uint32_t s, const std::shared_ptr<AudioClip>& c, float v, bool m, bool loop);
    std::vector<Event> events_;
    uint64_t total_ = 0;
};

class RecordingDevice : public Device {
public:
    struct Dialog { std::string title, text; std::vector<std::string> buttons; std::function<void(int)> onButton; };

    void OpenUrl(const std::string& url) override { openedUrls.push_back(url); }
    void SetClipboard(const std::string& text) override { clipboard = text; }
    std::string Clipboard() override { return clipboard; }
    std::string SystemLanguage() override { return systemLanguage; }
    void SetScreenSleepTimeout(int seconds) override { sleepTimeouts.push_back(seconds); }
    void ShowNativeMessage(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                           std::function<void(int)> onButton) override {
        dialogs.push_back({title, text, buttons, std::move(onButton)});
    }
    bool AnswerLastDialog(int button);   // presses a button of the newest dialog; false if none

    std::vector<std::string> openedUrls;
    std::string clipboard;
    std::string systemLanguage = SystemLanguageFromEnvironment();   // as the window backend reads it
    std::vector<int> sleepTimeouts;      // every sleep timeout asked for, in order
    std::vector<Dialog> dialogs;
};

// Produces a screen-sized image of the camera background; real pixels need the window backend.
class RecordingCapture : public ScreenCapture {
public:
    explicit RecordingCapture(FileSystem& files) : files_(files) {}
    bool CaptureToFile(const std::string& pngPath) override;
    std::shared_ptr<Texture> CaptureToTexture() override;
    std::vector<std::string> files;      // every file written
    int textures = 0;                    // textures made
    bool fail = false;                   // make captures fail

private:
    std::vector<uint8_t> Pixels(int& w, int& h) const;
    FileSystem& files_;
};

}  // namespace ts

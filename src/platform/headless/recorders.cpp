// The stand-ins for the device, sound and screen when there is no window.
#include "platform/headless/recorders.h"

#include "platform/engine/engine.h"
#include "platform/headless/png_file.h"

namespace ts {

// The oldest half goes once the record holds two windows: memory stays bounded, the cost per
// event stays constant, and a test always sees at least the last kWindow events.
void RecordingAudio::Add(Kind k, uint32_t s, const std::shared_ptr<AudioClip>& c, float v, bool m, bool loop) {
    if (events_.size() >= 2 * kWindow) events_.erase(events_.begin(), events_.end() - static_cast<std::ptrdiff_t>(kWindow));
    events_.push_back({k, s, c ? c->name : std::string(), v, m, loop, clock ? clock() : 0.0});
    ++total_;
}

std::vector<RecordingAudio::Event> RecordingAudio::OneShots(const std::string& clip) const {
    std::vector<Event> out;
    for (const auto& e : events_)
        if (e.kind == Kind::OneShot && (clip.empty() || e.clip == clip)) out.push_back(e);
    return out;
}

bool RecordingDevice::AnswerLastDialog(int button) {
    if (dialogs.empty()) return false;
    auto cb = dialogs.back().onButton;
    if (cb) cb(button);
    return true;
}

std::vector<uint8_t> RecordingCapture::Pixels(int& w, int& h) const {
    w = 64;
    h = 64;
    Color bg{0, 0, 0, 1};
    if (Engine::Exists()) {
        w = Engine::Get().screen.width;
        h = Engine::Get().screen.height;
        if (const Camera* cam = Engine::Get().world.First<Camera>()) bg = cam->backgroundColor;
    }
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<uint8_t>(bg.r * 255);
        px[i + 1] = static_cast<uint8_t>(bg.g * 255);
        px[i + 2] = static_cast<uint8_t>(bg.b * 255);
        px[i + 3] = 255;
    }
    return px;
}

bool RecordingCapture::CaptureToFile(const std::string& path) {
    if (fail) return false;
    int w, h;
    const auto px = Pixels(w, h);
    if (!WritePng(files_, path, w, h, px)) return false;
    files.push_back(path);
    return true;
}

std::shared_ptr<Texture> RecordingCapture::CaptureToTexture() {
    if (fail) return nullptr;
    auto t = std::make_shared<Texture>();
    t->pixels = Pixels(t->width, t->height);
    ++textures;
    return t;
}

}  // namespace ts

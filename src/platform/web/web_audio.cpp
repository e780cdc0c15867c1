// Playing the engine's sounds through the page's AudioContext (web/audio.js holds the nodes).
#include "platform/web/web_audio.h"

#include "platform/engine/log.h"

#include <emscripten.h>

#include <algorithm>

namespace ts {
namespace {

// Uploads each clip's samples to the page once, under a number, then plays and controls sounds by
// sending that number or the source's to Module.tsAudio. Only ts_audio_open checks that this
// object exists, so the other calls are reached only when available_ is true. BufferFor is the way
// in for both OneShot and Play. Clips are held weakly: the cache does not keep them alive, and the
// buffers of dead ones are released when a new clip is uploaded.
EM_JS(int, ts_audio_open, (int oneShots), { return Module.tsAudio ? Module.tsAudio.open(oneShots) : 0; });
EM_JS(void, ts_audio_buffer, (int id, const float* samples, int frames, int rate), {
    Module.tsAudio.buffer(id, HEAPF32.subarray(samples >> 2, (samples >> 2) + frames), rate);
});
EM_JS(void, ts_audio_forget, (int id), { Module.tsAudio.forget(id); });
EM_JS(void, ts_audio_one_shot, (int id, float volume), { Module.tsAudio.oneShot(id, volume); });
EM_JS(void, ts_audio_play, (int source, int id, int loop, float volume, int muted), {
    Module.tsAudio.play(source, id, loop != 0, volume, muted != 0);
});
EM_JS(void, ts_audio_source, (int source, int what, float value), { Module.tsAudio.source(source, what, value); });
EM_JS(void, ts_audio_all, (int running), { Module.tsAudio.all(running != 0); });

// These numbers cross to the page as the what argument of ts_audio_source; value carries something
// only for kMute and kVolume.
enum SourceCall { kPause = 0, kResume = 1, kStop = 2, kMute = 3, kVolume = 4 };

}  // namespace

WebAudio::WebAudio() : available_(ts_audio_open(kOneShots) != 0) {
    if (!available_) Log::Info("audio: this browser has no Web Audio; playing silently");
}

WebAudio::~WebAudio() {
    // Needs no check of available_: clips_ gains entries only when audio opened.
    for (auto& [clip, entry] : clips_) ts_audio_forget(entry.buffer);
}

void WebAudio::DropExpiredClips() {
    for (auto it = clips_.begin(); it != clips_.end();) {
        if (it->second.owner.expired()) {
            ts_audio_forget(it->second.buffer);
            it = clips_.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns 0 when there is nothing to play, which callers take as a reason to do nothing.
int WebAudio::BufferFor(const std::shared_ptr<AudioClip>& clip) {
    if (!available_ || !clip || clip->Frames() == 0) return 0;
    auto it = clips_.find(clip.get());
    // The key is a bare address, which a new clip can reuse after an old one is freed. Comparing
    // the live owner keeps the new clip from playing the old one's sound.
    if (it != clips_.end() && it->second.owner.lock() == clip) return it->second.buffer;
    // Runs before the insertion below, so an expired entry at this same address has its page
    // buffer forgotten before its number is overwritten.
    DropExpiredClips();
    const std::vector<float>& samples = clip->Samples();   // a clip made on demand is made here, once
    if (samples.empty()) return 0;
    const int id = nextBuffer_++;
    const int rate = std::clamp(clip->sampleRate, 8000, 96000);   // what an AudioBuffer accepts
    ts_audio_buffer(id, samples.data(), static_cast<int>(samples.size()), rate);
    clips_[clip.get()] = ClipEntry{clip, id};
    return id;
}

void WebAudio::OneShot(uint32_t /*source*/, const std::shared_ptr<AudioClip>& clip, float volume, bool muted) {
    if (muted) return;   // a muted source makes no sound, and its one-shots never start
    if (const int id = BufferFor(clip)) ts_audio_one_shot(id, std::clamp(volume, 0.f, 1.f));
}

void WebAudio::Play(uint32_t source, const std::shared_ptr<AudioClip>& clip, bool loop, float volume, bool muted) {
    if (const int id = BufferFor(clip))
        ts_audio_play(static_cast<int>(source), id, loop ? 1 : 0, std::clamp(volume, 0.f, 1.f), muted ? 1 : 0);
}

void WebAudio::Pause(uint32_t source) {
    if (available_) ts_audio_source(static_cast<int>(source), kPause, 0);
}

void WebAudio::Resume(uint32_t source) {
    if (available_) ts_audio_source(static_cast<int>(source), kResume, 0);
}

void WebAudio::Stop(uint32_t source) {
    if (available_) ts_audio_source(static_cast<int>(source), kStop, 0);
}

void WebAudio::SetMute(uint32_t source, bool muted) {
    if (available_) ts_audio_source(static_cast<int>(source), kMute, muted ? 1.f : 0.f);
}

void WebAudio::SetVolume(uint32_t source, float volume) {
    if (available_) ts_audio_source(static_cast<int>(source), kVolume, std::clamp(volume, 0.f, 1.f));
}

void WebAudio::PauseAll() {
    if (available_) ts_audio_all(0);
}

void WebAudio::ResumeAll() {
    if (available_) ts_audio_all(1);
}

}  // namespace ts

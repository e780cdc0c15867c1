#pragma once
// The engine's sounds through Web Audio. Each clip becomes one AudioBuffer the first time it
// plays; a source's Play is one node (music and loops), one-shots overlap up to the same limit
// as the desktop's mixer, the oldest giving way. Browsers start sound only after a gesture: the
// context is made at once and resumed by the page's first touch, click or key.
#include "platform/engine/audio.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace ts {

class WebAudio : public AudioSink {
public:
    static constexpr int kChannels = 32;          // as the desktop mixer: 8 for sources, the rest one-shots
    static constexpr int kSourceChannels = 8;
    static constexpr int kOneShots = kChannels - kSourceChannels;

    WebAudio();
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    void OneShot(uint32_t source, const std::shared_ptr<AudioClip>& clip, float volume, bool muted) override;
    void Play(uint32_t source, const std::shared_ptr<AudioClip>& clip, bool loop, float volume, bool muted) override;
    void Pause(uint32_t source) override;
    void Resume(uint32_t source) override;
    void Stop(uint32_t source) override;
    void SetMute(uint32_t source, bool muted) override;
    void SetVolume(uint32_t source, float volume) override;

    void PauseAll();     // the page went to the background
    void ResumeAll();    // ...and is back

private:
    struct ClipEntry { std::weak_ptr<AudioClip> owner; int buffer = 0; };
    int BufferFor(const std::shared_ptr<AudioClip>& clip);
    void DropExpiredClips();

    std::unordered_map<const AudioClip*, ClipEntry> clips_;
    int nextBuffer_ = 1;
    bool available_ = false;
};

}  // namespace ts

#pragma once
// Audio sources keep their own play state (so headless runs know what is playing); a backend's
// AudioSink turns the events into sound.
#include "platform/engine/object.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ts {

// A clip's name and length are known at once; its samples may be made only when a backend first
// asks for them, so a run that never opens an audio device never makes any.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;        // mono, -1..1; for a clip made on demand, read them through Samples()

    // Made on demand: `frames` samples long, written by `make` on the first Samples() (any thread).
    static std::shared_ptr<AudioClip> OnDemand(std::string name, int sampleRate, size_t frames,
                                               std::function<std::vector<float>()> make);
    const std::vector<float>& Samples() const;
    bool Made() const { return !make_ || made_; }
    size_t Frames() const { return make_ ? frames_ : samples.size(); }
    float Length() const { return sampleRate > 0 ? static_cast<float>(Frames()) / static_cast<float>(sampleRate) : 0.f; }

private:
    std::function<std::vector<float>()> make_;
    size_t frames_ = 0;
    mutable std::once_flag once_;
    mutable std::atomic<bool> made_{false};
};

// What a backend implements. `source` identifies the AudioSource across calls.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void OneShot(uint32_t source, const std::shared_ptr<AudioClip>& clip, float volume, bool muted) = 0;
    virtual void Play(uint32_t source, const std::shared_ptr<AudioClip>& clip, bool loop, float volume, bool muted) = 0;
    virtual void Pause(uint32_t source) = 0;
    virtual void Resume(uint32_t source) = 0;
    virtual void Stop(uint32_t source) = 0;
    virtual void SetMute(uint32_t source, bool muted) = 0;
    virtual void SetVolume(uint32_t source, float volume) = 0;
};

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;

    void Play();                                  // from the start
    void Pause();
    void UnPause();
    void Stop();
    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsPaused() const { return paused_; }
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
    void SetMute(bool muted);
    bool Mute() const { return muted_; }
    void SetVolume(float v);
    float PlaybackTime() const { return position_; }

    void Awake() override;
    void Update() override;                       // advances the play position
    void OnDestroy() override;

private:
    AudioSink* Sink() const;
    uint32_t SourceId() const;
    bool playing_ = false, paused_ = false, muted_ = false;
    float position_ = 0;
};

}  // namespace ts

#pragma once
// Audio sources keep their own play state (so headless runs know what is playing); a backend's
// AudioSink turns the events into sound.
#include "platform/engine/object.h"

#include <memory>
#include <string>
#include <vector>

namespace ts {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;        // mono, -1..1
    float Length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.f; }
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

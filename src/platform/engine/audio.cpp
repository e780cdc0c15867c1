#include "platform/engine/audio.h"

#include "platform/engine/engine.h"

namespace ts {
namespace {
uint32_t NextSourceId() {
    static uint32_t next = 1;
    return next++;
}
}  // namespace

AudioSource::AudioSource() : id_(NextSourceId()) {}
AudioSource::~AudioSource() = default;

AudioSink* AudioSource::Sink() const { return Engine::Exists() ? Engine::Get().audio : nullptr; }

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::Play() {
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    position_ = 0;
    if (auto* s = Sink()) s->Play(id_, clip, loop, volume, muted_);
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    if (auto* s = Sink()) s->Pause(id_);
}

void AudioSource::UnPause() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    if (auto* s = Sink()) s->Resume(id_);
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = paused_ = false;
    position_ = 0;
    if (auto* s = Sink()) s->Stop(id_);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) return;
    if (auto* s = Sink()) s->OneShot(id_, c, volume * volumeScale, muted_);
}

void AudioSource::SetMute(bool muted) {
    if (muted_ == muted) return;
    muted_ = muted;
    if (auto* s = Sink()) s->SetMute(id_, muted);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    if (auto* s = Sink()) s->SetVolume(id_, v);
}

void AudioSource::Update() {
    if (!playing_ || paused_ || !clip) return;
    // Real seconds: music keeps its pace even while the game clock is capped.
    position_ += Engine::Get().time.UnscaledDelta();
    const float length = clip->Length();
    if (position_ >= length) {
        if (loop && length > 0) {
            while (position_ >= length) position_ -= length;
        } else {
            playing_ = false;
            position_ = 0;
        }
    }
}

void AudioSource::OnDestroy() {
    if (playing_)
        if (auto* s = Sink()) s->Stop(id_);
}

}  // namespace ts

// Audio sources and their play state, apart from any backend's device.
#include "platform/engine/audio.h"

#include "platform/engine/engine.h"

namespace ts {

std::shared_ptr<AudioClip> AudioClip::OnDemand(std::string name, int sampleRate, size_t frames,
                                               std::function<std::vector<float>()> make) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sampleRate = sampleRate;
    c->frames_ = frames;
    c->make_ = std::move(make);
    return c;
}

const std::vector<float>& AudioClip::Samples() const {
    if (!make_) return samples;
    std::call_once(once_, [this] {
        auto& out = const_cast<std::vector<float>&>(samples);
        out = make_();
        out.resize(frames_, 0.f);   // the length told before is the length played
        made_ = true;
    });
    return samples;
}
AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

// The slot of the component: unique among live sources, and a destroyed source stops its sound
// before its slot can be taken again.
uint32_t AudioSource::SourceId() const { return SlotHandle().index; }

AudioSink* AudioSource::Sink() const { return Engine::Exists() ? Engine::Get().audio : nullptr; }

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::Play() {
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    position_ = 0;
    if (auto* s = Sink()) s->Play(SourceId(), clip, loop, volume, muted_);
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    if (auto* s = Sink()) s->Pause(SourceId());
}

void AudioSource::UnPause() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    if (auto* s = Sink()) s->Resume(SourceId());
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = paused_ = false;
    position_ = 0;
    if (auto* s = Sink()) s->Stop(SourceId());
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) return;
    if (auto* s = Sink()) s->OneShot(SourceId(), c, volume * volumeScale, muted_);
}

void AudioSource::SetMute(bool muted) {
    if (muted_ == muted) return;
    muted_ = muted;
    if (auto* s = Sink()) s->SetMute(SourceId(), muted);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    if (auto* s = Sink()) s->SetVolume(SourceId(), v);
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
        if (auto* s = Sink()) s->Stop(SourceId());
}

}  // namespace ts

/*
 * Plays overlapping sound effects on one audio source and a single music track on another, and
 * applies the saved sound setting to both. Awake takes the sources, reads the setting and hands
 * out callbacks through which the buttons and GlobalHelper reach the current instance without
 * holding it. Each effect runs as its own routine, which counts itself in its Sound while it
 * lasts; that count drives both the copy limit and the volume sharing.
 */
#include "gameplay/sound_manager.h"

#include "platform/store/key_value_store.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"
#include "platform/engine/instance_rule.h"
#include "scenes/btn_manager.h"
#include "services/vexa_global_config.h"

namespace ts {

void SoundManager::Awake() {
    // When the claim fails nothing below runs, so the handlers already installed stay as they are.
    if (!ClaimInstance(Instance, *this, InstanceLifetime::Run)) return;
    std::vector<AudioSource*> sources;
    object().GetAll(sources);
    if (sources.size() > 0) effectsSource = sources[0];
    if (sources.size() > 1) musicSource = sources[1];
    soundSetting = Get(Prefs(), keys::kSound);
    GlobalHelper::muteHandler = [](bool muted) {   // a video advert silences the game
        if (Instance) Instance->SetMuted(muted);
    };
    BtnManager::sounds.click = [] {
        if (SoundManager* s = Instance.get()) s->PlaySound(s->clickSound, false, true, 1);
    };
    BtnManager::sounds.refusal = [] {
        if (SoundManager* s = Instance.get()) s->PlaySound(s->refusalSound, false, true, 1);
    };
    BtnManager::sounds.soundSetting = [] { return Instance ? Instance->soundSetting : 0; };
}

void SoundManager::Start() {
    if (soundSetting == 1) SetMuted(true);
}

void SoundManager::Update() {
    RetakeInstance(Instance, *this);
}

void SoundManager::OnDestroy() {
    // Only the registered instance clears the reference; a duplicate being destroyed leaves the
    // live one in place.
    if (Instance.get() == this) Instance = nullptr;
}

void SoundManager::PlaySound(Sound& sound, bool ignoreLimit, bool shareVolume, float volume) {
    if (soundSetting == 1) return;
    StartRoutine(PlayRoutine(sound, ignoreLimit, shareVolume, volume));
}

Routine SoundManager::PlayRoutine(Sound& sound, bool ignoreLimit, bool shareVolume, float volume) {
    if (sound.simultaneousPlayCount >= maxSimultaneous && !ignoreLimit) co_return;
    // Counted before the division below, so the first copy divides by 1 and a third overlapping
    // one plays at a third of the volume asked.
    sound.simultaneousPlayCount += 1;
    if (shareVolume) volume /= static_cast<float>(sound.simultaneousPlayCount);
    if (effectsSource && sound.clip) effectsSource->PlayOneShot(sound.clip, volume);
    // The slot frees up a little before the clip really ends.
    co_await Wait(0.7f * (sound.clip ? sound.clip->Length() : 0.f));
    sound.simultaneousPlayCount -= 1;
}

void SoundManager::PlayMusic(const Sound& sound, bool loop) {
    if (!musicSource) return;
    musicSource->clip = sound.clip;
    musicSource->loop = loop;
    musicSource->Play();
}

void SoundManager::StopMusic() {
    if (musicSource) musicSource->Stop();
}

bool SoundManager::IsMusicPlaying() const {
    return musicSource && musicSource->enabled && musicSource->object().ActiveInHierarchy() && musicSource->IsPlaying();
}

void SoundManager::PauseMusic() {
    if (musicSource) musicSource->Pause();
}

void SoundManager::ResumeMusic() {
    if (musicSource) musicSource->UnPause();
}

void SoundManager::SetSoundSetting(int setting) {
    soundSetting = setting;
    Set(Prefs(), keys::kSound, setting);
    // Settings 0 and -1 both unmute the two sources; -1 is not applied to the music here.
    SetMuted(setting == 1);
}

void SoundManager::SetMuted(bool muted) {
    if (effectsSource) effectsSource->SetMute(muted);
    if (musicSource) musicSource->SetMute(muted);
}

}  // namespace ts

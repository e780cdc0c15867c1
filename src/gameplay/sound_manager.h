#pragma once
// Sound effects and music, and the player's sound setting. Effects share the first audio source
// of the object and may overlap (up to `maxSimultaneous` copies of one sound); music plays one
// track at a time on the second source. Persistent: one for the whole run.
#include "platform/engine/engine.h"
#include "services/static_state.h"

#include <memory>
#include <vector>

namespace ts {

struct Sound {
    std::shared_ptr<AudioClip> clip;
    int simultaneousPlayCount = 0;       // copies of this sound playing now
};

class SoundManager : public Component {
public:
    struct Statics {
        Ref<SoundManager> Instance;
    };
    static inline StaticState<Statics> statics{"SoundManager"};
    static inline Ref<SoundManager>& Instance = statics.value.Instance;

    // Designer values.
    int maxSimultaneous = 12;
    Sound clickSound, refusalSound, tapSound, collectSound, crashSound, successSound;
    Sound menuMusic, gameMusic;
    std::vector<Sound> soundList;        // further designer slots that no code plays
    int musicMode = 0;                   // 0 no music; 1 menu track throughout; 2 play track per attempt

    int soundSetting = 0;                // "Sound": 0 all on, -1 music off, 1 all off
    Ref<AudioSource> effectsSource, musicSource;

    void PlaySound(Sound& sound, bool ignoreLimit, bool shareVolume, float volume);   // nothing when all sound is off
    void PlayMusic(const Sound& sound, bool loop);   // the music source takes the clip and plays it
    void StopMusic();
    bool IsMusicPlaying() const;                     // the music source is active and playing
    void PauseMusic();                               // (play code) pause / resume the running track
    void ResumeMusic();
    void SetSoundSetting(int setting);               // saves "Sound" (not flushed) and mutes at 1
    void SetMuted(bool muted);                       // both sources

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Routine PlayRoutine(Sound& sound, bool ignoreLimit, bool shareVolume, float volume);
};

}  // namespace ts

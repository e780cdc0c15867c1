#pragma once
// The game's sounds, synthesized by our own code the first time an audio device asks for them
// (a headless run or a machine without sound never pays for them): six short effects with quick
// envelopes, and a menu track and a game track whose ends meet, so they loop without a click
// (every note that runs past the end of a track is folded back onto its start).
#include <memory>

namespace ts {

struct AudioClip;
class Resources;
class SoundManager;

struct GameSounds {
    std::shared_ptr<AudioClip> tap, collect, crash, success, click, refusal;
    std::shared_ptr<AudioClip> menuTrack, gameTrack;
};

inline constexpr int kSoundSampleRate = 44100;     // effects
inline constexpr int kMusicSampleRate = 22050;     // the two tracks
inline constexpr int kMusicModePerAttempt = 2;   // the play track restarts at every attempt

GameSounds SynthesizeSounds();                   // every clip, named "Tap", "Collect" ... "MenuMusic", "GameMusic"; made on demand
void RegisterSounds(Resources& resources);       // under "Zorvik/Sounds/<name>"; kept if already there
void ApplySounds(SoundManager& manager, const Resources& resources);   // clips and musicMode on the manager

}  // namespace ts

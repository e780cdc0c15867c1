#pragma once
// The engine's sounds through SDL2_mixer. Each clip becomes one mixer chunk in the device's
// format the first time it plays. A source's Play takes one of the reserved channels (music and
// loops); one-shots take any free other channel, so they overlap, each at its own volume.
// Without an audio device every call does nothing.
#include "platform/engine/audio.h"

#include <SDL_mixer.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ts {

class SdlAudio : public AudioSink {
public:
    static constexpr int kChannels = 32;
    static constexpr int kSourceChannels = 8;   // 0..7: sources that Play; the rest: one-shots

    SdlAudio();                                  // nothing opened yet: the first sound, or Open, does
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    bool Open();                                 // the default device, once; false: silent from now on
    bool Enabled() { return Open(); }

    void OneShot(uint32_t source, const std::shared_ptr<AudioClip>& clip, float volume, bool muted) override;
    void Play(uint32_t source, const std::shared_ptr<AudioClip>& clip, bool loop, float volume, bool muted) override;
    void Pause(uint32_t source) override;
    void Resume(uint32_t source) override;
    void Stop(uint32_t source) override;
    void SetMute(uint32_t source, bool muted) override;
    void SetVolume(uint32_t source, float volume) override;

    void PauseAll();                             // the window lost focus
    void ResumeAll();                            // ...and has it back: what was playing goes on

    // What the mixer is doing, for tests and the log.
    int PlayingChannels() const;
    int ChannelOf(uint32_t source) const;        // its Play channel, -1 when none
    int ChannelVolume(int channel) const;        // 0..128
    bool ChannelPaused(int channel) const;
    int LastOneShotChannel() const { return lastOneShot_; }

private:
    struct Chunk {
        std::vector<uint8_t> bytes;
        Mix_Chunk chunk{};
    };
    struct ClipEntry { std::weak_ptr<AudioClip> owner; std::unique_ptr<Chunk> chunk; };
    struct SourceState { float volume = 1; bool muted = false; int channel = -1; };
    struct ChannelState { uint32_t owner = 0; float volume = 1; };

    Mix_Chunk* ChunkFor(const std::shared_ptr<AudioClip>& clip);
    void Convert(const AudioClip& clip, Chunk& out) const;
    void DropExpiredClips();
    void Apply(int channel);                     // the channel's volume from its source's mute
    int FreeChannel(int from, int to) const;

    bool open_ = false, tried_ = false;
    int frequency_ = 44100, outChannels_ = 2;
    Uint16 format_ = AUDIO_S16SYS;
    std::unordered_map<const AudioClip*, ClipEntry> clips_;
    std::unordered_map<uint32_t, SourceState> sources_;
    std::array<ChannelState, kChannels> channels_{};
    std::vector<int> pausedForFocus_;
    int lastOneShot_ = -1;
};

}  // namespace ts

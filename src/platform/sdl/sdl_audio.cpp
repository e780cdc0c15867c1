// Playing the engine's sounds through SDL2_mixer.
#include "platform/sdl/sdl_audio.h"

#include "platform/engine/log.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cmath>

namespace ts {
namespace {
// Plays clips on SDL2_mixer channels and keeps track of which source owns which channel. A sound
// passes from OneShot or Play through Open, which tries the device once, and ChunkFor, which
// converts the clip or finds it already converted, to a channel whose volume Apply sets before it
// starts. Mutes and volumes are kept per source and per channel, so a mute can be undone without
// losing the volume. Converted bytes must outlive the playing that reads them, which decides the
// order of work wherever chunks are dropped.
constexpr int kOneShotGroup = 1;
// Whether any sound output can be there: a driver was named, a sound server runs, or the
// machine has sound hardware. Otherwise SDL's probing would fill the terminal with ALSA's
// complaints before failing anyway.
bool SoundOutputLikely() {
    if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d) return true;
    if (const char* p = std::getenv("PULSE_SERVER"); p && *p) return true;
    std::error_code ec;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        const std::filesystem::path dir(run);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec)) return true;
    }
    // A missing directory makes is_empty return false and set ec, so ec has to be tested second:
    // the left side alone would count the missing directory as hardware.
    return !std::filesystem::is_empty("/dev/snd", ec) && !ec;
}

// Maps 0..1 onto the mixer's 0..128, clamping first: 0.5 gives 64, and 1.7 gives 128.
int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }
}  // namespace

SdlAudio::SdlAudio() = default;

bool SdlAudio::Open() {
    // The first outcome is kept, so a failed device is not probed again at each sound.
    if (tried_) return open_;
    tried_ = true;
    if (!SoundOutputLikely()) {
        Log::Info("audio: no sound device on this machine; playing silently");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info("audio: no sound ({})", SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Info("audio: no sound device ({})", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int channels = 0;
    // The device may differ from what was asked for; Convert aims at these values, because the
    // mixer plays a chunk's bytes without converting them.
    Mix_QuerySpec(&frequency_, &format_, &channels);
    outChannels_ = channels;
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kSourceChannels);
    // Channels 8 to 31 form the group, so the search for the oldest one-shot can't pick a source's
    // reserved channel.
    Mix_GroupChannels(kSourceChannels, kChannels - 1, kOneShotGroup);
    open_ = true;
    return true;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    // Channels are halted and the device closed before the clips go, since the mixer reads their
    // bytes while playing.
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    clips_.clear();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Mono floats at the clip's rate into the device's own format, channels and rate.
void SdlAudio::Convert(const AudioClip& clip, Chunk& out) const {
    out.bytes.clear();
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, 1, clip.sampleRate > 0 ? clip.sampleRate : 44100, format_,
                                                 static_cast<Uint8>(outChannels_), frequency_);
    if (stream) {
        const std::vector<float>& samples = clip.Samples();   // a clip made on demand is made here, once
        SDL_AudioStreamPut(stream, samples.data(), static_cast<int>(samples.size() * sizeof(float)));
        // Without the flush the stream may hold back the last samples for resampling, and the end
        // of the clip would be missing.
        SDL_AudioStreamFlush(stream);
        out.bytes.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
        const int got = SDL_AudioStreamGet(stream, out.bytes.data(), static_cast<int>(out.bytes.size()));
        out.bytes.resize(static_cast<size_t>(std::max(0, got)));
        SDL_FreeAudioStream(stream);
    }
    out.chunk.allocated = 0;   // the bytes are ours
    // The chunk points into the vector, so bytes must not be resized after this.
    out.chunk.abuf = out.bytes.data();
    out.chunk.alen = static_cast<Uint32>(out.bytes.size());
    out.chunk.volume = MIX_MAX_VOLUME;
}

void SdlAudio::DropExpiredClips() {
    for (auto it = clips_.begin(); it != clips_.end();) {
        if (!it->second.owner.expired()) {
            ++it;
            continue;
        }
        // A channel may still be playing the dead clip's chunk, even paused; it is halted before
        // the erase frees the memory.
        for (int ch = 0; ch < kChannels; ++ch)
            if (Mix_GetChunk(ch) == &it->second.chunk->chunk) Mix_HaltChannel(ch);
        it = clips_.erase(it);
    }
}

Mix_Chunk* SdlAudio::ChunkFor(const std::shared_ptr<AudioClip>& clip) {
    if (!clip || clip->Frames() == 0) return nullptr;
    auto it = clips_.find(clip.get());
    // The key is a bare address, which a new clip can inherit from a destroyed one. Comparing the
    // locked owner keeps the new clip from playing the old one's sound.
    if (it != clips_.end() && it->second.owner.lock() == clip) return &it->second.chunk->chunk;
    // This also removes an expired entry at the same address, halting its channels, before the
    // assignment below would replace its chunk.
    DropExpiredClips();
    auto chunk = std::make_unique<Chunk>();
    Convert(*clip, *chunk);
    if (chunk->bytes.empty()) return nullptr;
    Mix_Chunk* raw = &chunk->chunk;
    clips_[clip.get()] = ClipEntry{clip, std::move(chunk)};
    return raw;
}

// A paused channel still counts as playing for Mix_Playing, so it is not handed out.
int SdlAudio::FreeChannel(int from, int to) const {
    for (int ch = from; ch < to; ++ch)
        if (!Mix_Playing(ch)) return ch;
    return -1;
}

void SdlAudio::Apply(int channel) {
    const ChannelState& c = channels_[static_cast<size_t>(channel)];
    auto it = sources_.find(c.owner);
    const bool muted = it != sources_.end() && it->second.muted;
    // Muting only turns the mixer's volume to 0; the stored 0.25 stays and comes back as 32 when
    // the source is unmuted.
    Mix_Volume(channel, muted ? 0 : MixVolume(c.volume));
}

void SdlAudio::OneShot(uint32_t source, const std::shared_ptr<AudioClip>& clip, float volume, bool muted) {
    if (!Open()) return;
    sources_[source].muted = muted;
    if (muted) return;   // a muted source makes no sound, and its one-shots never start
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return;
    int ch = FreeChannel(kSourceChannels, kChannels);
    if (ch < 0) ch = Mix_GroupOldest(kOneShotGroup);   // all busy: the oldest sound gives way
    if (ch < kSourceChannels) return;
    channels_[static_cast<size_t>(ch)] = {source, volume};
    Apply(ch);   // before it starts, so its first samples already have their volume
    if (Mix_PlayChannel(ch, chunk, 0) >= 0) lastOneShot_ = ch;
}

void SdlAudio::Play(uint32_t source, const std::shared_ptr<AudioClip>& clip, bool loop, float volume, bool muted) {
    if (!Open()) return;
    SourceState& s = sources_[source];
    s.volume = volume;
    s.muted = muted;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return;
    int ch = s.channel;
    if (ch < 0) {
        for (int c = 0; c < kSourceChannels && ch < 0; ++c) {
            // Channels no source holds go first, so a source whose sound has ended keeps its own
            // for the next Play. Only when all eight are held is a finished one taken: if the
            // sound on channel 2 is over, a ninth source gets 2.
            const bool taken = std::any_of(sources_.begin(), sources_.end(), [&](const auto& kv) { return kv.second.channel == c; });
            if (!taken) ch = c;
        }
        if (ch < 0) ch = FreeChannel(0, kSourceChannels);
        if (ch < 0) {
            Log::Warn("audio: more than {} sources playing; one is not heard", kSourceChannels);
            return;
        }
        // The former holder forgets the channel; otherwise its Stop or SetVolume would act on the
        // new owner's sound.
        for (auto& [id, other] : sources_)
            if (other.channel == ch) other.channel = -1;
        s.channel = ch;
    }
    channels_[static_cast<size_t>(ch)] = {source, volume};
    Apply(ch);
    Mix_PlayChannel(ch, chunk, loop ? -1 : 0);
}

void SdlAudio::Pause(uint32_t source) {
    const int ch = ChannelOf(source);
    if (ch < 0) return;
    // Paused by the game while the focus was away (the pause card): coming back must not resume it.
    pausedForFocus_.erase(std::remove(pausedForFocus_.begin(), pausedForFocus_.end(), ch), pausedForFocus_.end());
    Mix_Pause(ch);
}

void SdlAudio::Resume(uint32_t source) {
    const int ch = ChannelOf(source);
    if (ch < 0) return;
    pausedForFocus_.erase(std::remove(pausedForFocus_.begin(), pausedForFocus_.end(), ch), pausedForFocus_.end());
    Mix_Resume(ch);
}

void SdlAudio::Stop(uint32_t source) {
    auto it = sources_.find(source);
    if (it == sources_.end() || it->second.channel < 0) return;
    if (open_) Mix_HaltChannel(it->second.channel);
    it->second.channel = -1;
}

void SdlAudio::SetMute(uint32_t source, bool muted) {
    sources_[source].muted = muted;
    if (!open_) return;
    // Covers the one-shot channels too, so a mute also silences the source's one-shots already
    // sounding.
    for (int ch = 0; ch < kChannels; ++ch)
        if (channels_[static_cast<size_t>(ch)].owner == source) Apply(ch);
}

void SdlAudio::SetVolume(uint32_t source, float volume) {
    SourceState& s = sources_[source];
    s.volume = volume;
    if (!open_ || s.channel < 0) return;
    channels_[static_cast<size_t>(s.channel)].volume = volume;
    Apply(s.channel);
}

void SdlAudio::PauseAll() {
    if (!open_) return;
    for (int ch = 0; ch < kChannels; ++ch)
        if (Mix_Playing(ch) && !Mix_Paused(ch)) {
            Mix_Pause(ch);
            pausedForFocus_.push_back(ch);
        }
}

void SdlAudio::ResumeAll() {
    for (int ch : pausedForFocus_) Mix_Resume(ch);
    pausedForFocus_.clear();
}

int SdlAudio::PlayingChannels() const { return open_ ? Mix_Playing(-1) : 0; }

int SdlAudio::ChannelOf(uint32_t source) const {
    auto it = sources_.find(source);
    return it == sources_.end() ? -1 : it->second.channel;
}

int SdlAudio::ChannelVolume(int channel) const { return open_ ? Mix_Volume(channel, -1) : 0; }

bool SdlAudio::ChannelPaused(int channel) const { return open_ && Mix_Paused(channel) != 0; }

}  // namespace ts

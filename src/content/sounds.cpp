// Synthesizing the game's sounds the first time an audio device asks for them.
#include "content/sounds.h"

#include "gameplay/sound_manager.h"
#include "platform/engine/audio.h"
#include "platform/engine/resources.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ts {

namespace {

// Fills float buffers with sums of short tones and filtered noise, then scales each buffer so that
// its loudest sample hits a chosen peak. A function such as Crash or MenuTrack takes a zeroed
// Buffer, layers sound into it with AddTone and AddNoise, and ends with Normalize.
// SynthesizeSounds pairs these functions with names, rates and lengths without calling them.
// RegisterSounds stores the clips by path and ApplySounds looks the same paths up, so registration
// has to come first. Lengths announced up front and buffers made later come from the same
// constants and must stay equal.
constexpr float kTwoPi = 6.28318530718f;
constexpr float kEffectRate = static_cast<float>(kSoundSampleRate);
constexpr float kMusicRate = static_cast<float>(kMusicSampleRate);   // the soft synth music needs no more

// Equal temperament: note 69 is 440 Hz and 12 steps double the frequency, so 57 gives 220 and 81
// gives 880.
float NoteHz(int midi) { return 440.f * std::pow(2.f, static_cast<float>(midi - 69) / 12.f); }

// A small deterministic noise source: the same sounds on every start.
class Noise {
public:
    float Next() {
        // Unsigned arithmetic wraps by definition, so the sequence does not depend on the
        // platform.
        state_ = state_ * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly: 0 maps to -1 and
        // 16777215 to just under 1.
        return static_cast<float>(state_ >> 8) / 8388608.f - 1.f;
    }

private:
    // A clip that makes its own generator starts from this seed, so its sound does not depend on
    // which clips were made before it.
    uint32_t state_ = 0x2545F491u;
};

enum class Wave { Sine, Triangle, Soft };   // Soft: a square's first odd harmonics, no harsh edges

float Osc(Wave w, float phase) {
    switch (w) {
        case Wave::Sine: return std::sin(phase);
        case Wave::Triangle: {
            // Counted in turns: 0 gives -1, 0.25 gives 0 and 0.5 gives 1. The wave thus starts at
            // its lowest point, and AddTone hides that jump because its envelope is 0 at the first
            // sample.
            const float t = phase / kTwoPi;
            return 4.f * std::abs(t - std::floor(t + 0.5f)) - 1.f;
        }
        case Wave::Soft: return std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 8;
    }
    return 0;
}

// One tone: attack, exponential decay with time constant `tau`, a short release to zero at the end.
struct Tone {
    // Callers fill these fields by position in braces, so moving or inserting one changes what the
    // lists below mean.
    float start = 0, length = 0.2f;          // seconds
    float hz = 440, hzEnd = 0;               // hzEnd > 0: a sweep
    float attack = 0.005f, tau = 0.1f;
    float volume = 0.5f;
    Wave wave = Wave::Sine;
};

// Adds the tone into the buffer; with `wrap` the part past the end lands at the start. The decay
// and a steady sine run as recurrences: the music has millions of samples to fill at start-up.
void AddTone(std::vector<float>& out, const Tone& t, bool wrap, float kRate = kEffectRate) {
    const int first = static_cast<int>(t.start * kRate);
    const int count = static_cast<int>(t.length * kRate);
    const int size = static_cast<int>(out.size());
    // At least one sample here and in release, so the divisions below are never by zero.
    const int attack = std::max(1, static_cast<int>(t.attack * kRate));
    // The release lasts 20 ms, or 30% of the tone when that is shorter: a 0.045 s click fades over
    // 13.5 ms.
    const int release = std::max(1, static_cast<int>(std::min(0.02f, t.length * 0.3f) * kRate));
    // Multiplying by this once per sample shrinks the level to 1/e after tau * kRate samples,
    // which is 4410 samples for tau 0.1 at 44100.
    const float decayStep = std::exp(-1.f / (t.tau * kRate));
    const bool steadySine = t.wave == Wave::Sine && t.hzEnd <= 0;
    const float w = kTwoPi * t.hz / kRate;
    // Uses sin(a + w) = 2 cos(w) sin(a) - sin(a - w), so each new sample needs one multiplication
    // and one subtraction. It holds only while w is constant, which is why sweeps take the other
    // branch.
    const float twoCos = 2.f * std::cos(w);
    float s1 = 0, s0 = -std::sin(w);   // sin(0) and sin(-w): the recurrence's first two values
    float phase = 0, decay = 1;
    for (int i = 0; i < count; ++i) {
        float v;
        if (steadySine) {
            v = s1;
            const float next = twoCos * s1 - s0;
            s0 = s1;
            s1 = next;
        } else {
            const float u = static_cast<float>(i) / static_cast<float>(count);
            const float hz = t.hzEnd > 0 ? t.hz + (t.hzEnd - t.hz) * u : t.hz;
            // The phase is summed step by step, so a changing frequency bends the pitch without a
            // jump in the wave.
            phase += kTwoPi * hz / kRate;
            // One subtraction is enough while hz stays below kRate, and a small phase keeps its
            // float precision through a long tone.
            if (phase > kTwoPi) phase -= kTwoPi;
            v = Osc(t.wave, phase);
        }
        float env = 1;
        // The decay starts counting only once the attack is over, so the envelope climbs from 0
        // towards 1 first.
        if (i < attack) env = static_cast<float>(i) / static_cast<float>(attack);
        else env = decay *= decayStep;
        // Multiplies whatever level the decay has reached, ending on 1/release of it at the last
        // sample.
        if (count - i < release) env *= static_cast<float>(count - i) / static_cast<float>(release);
        int at = first + i;
        if (at >= size) {
            // Later samples lie even further past the end, so nothing more could land in the
            // buffer.
            if (!wrap) break;
            // In the 352800-frame game track, index 352900 lands on 100.
            at %= size;
        }
        out[static_cast<size_t>(at)] += v * env * t.volume;
    }
}

// Filtered noise: `cutoff` from start to end (one-pole low-pass), with a decaying envelope.
void AddNoise(std::vector<float>& out, float start, float length, float tau, float volume, float cutoffStart,
              float cutoffEnd, bool highPass, bool wrap, Noise& noise, float kRate = kEffectRate) {
    const int first = static_cast<int>(start * kRate);
    const int count = static_cast<int>(length * kRate);
    const int size = static_cast<int>(out.size());
    float low = 0;
    for (int i = 0; i < count; ++i) {
        const float time = static_cast<float>(i) / kRate;
        const float cutoff = cutoffStart + (cutoffEnd - cutoffStart) * (time / length);
        // Turns the cutoff into the share of the gap closed per sample: 5000 Hz at 44100 gives
        // about 0.51, 300 Hz about 0.04, so a falling cutoff makes the noise duller.
        const float k = 1.f - std::exp(-kTwoPi * cutoff / kRate);
        const float n = noise.Next();
        low += (n - low) * k;
        // The high-pass is whatever the low-pass leaves out of the raw noise.
        const float sample = highPass ? n - low : low;
        // The decay runs from the very first sample here, whereas AddTone holds it back until the
        // attack ends.
        float env = std::exp(-time / tau);
        if (time < 0.002f) env *= time / 0.002f;   // no click at the start either
        if (length - time < 0.005f) env *= (length - time) / 0.005f;
        int at = first + i;
        if (at >= size) {
            if (!wrap) break;
            at %= size;
        }
        out[static_cast<size_t>(at)] += sample * env * volume;
    }
}

// Runs last in each recipe, so the volumes there set only the balance between layers; peak alone
// decides the final level.
void Normalize(std::vector<float>& s, float peak) {
    float top = 0;
    for (float v : s) top = std::max(top, std::abs(v));
    // A silent buffer stays as it is, since the gain would divide by zero.
    if (top <= 0) return;
    const float k = peak / top;
    for (float& v : s) v *= k;
}

std::vector<float> Buffer(float seconds, float rate = kEffectRate) { return std::vector<float>(static_cast<size_t>(seconds * rate), 0.f); }

// How long each clip is, known before any sample is made.
constexpr float kTapSeconds = 0.09f, kCollectSeconds = 0.26f, kCrashSeconds = 0.75f, kSuccessSeconds = 1.0f;
constexpr float kClickSeconds = 0.045f, kRefusalSeconds = 0.3f;
constexpr float kMenuBeat = 60.f / 84.f, kGameBeat = 0.5f;
// Multiples of the four-chord progression, so the jump from the last bar to the first continues
// it.
constexpr int kMenuBars = 8, kGameBars = 8;

// ---- Effects -----------------------------------------------------------------------------------

std::vector<float> Tap() {
    auto s = Buffer(kTapSeconds);
    AddTone(s, {0, 0.09f, 640, 980, 0.002f, 0.025f, 0.6f, Wave::Sine}, false);
    // A quieter layer an octave above the first through the whole sweep, dying sooner.
    AddTone(s, {0, 0.06f, 1280, 1960, 0.002f, 0.015f, 0.15f, Wave::Sine}, false);
    Normalize(s, 0.55f);
    return s;
}

std::vector<float> Collect() {
    auto s = Buffer(kCollectSeconds);
    AddTone(s, {0, 0.2f, NoteHz(88), 0, 0.003f, 0.06f, 0.5f, Wave::Sine}, false);
    // Seven semitones up and 60 ms later; it ends at 0.26 s, exactly the clip's length.
    AddTone(s, {0.06f, 0.2f, NoteHz(95), 0, 0.003f, 0.07f, 0.5f, Wave::Sine}, false);
    AddTone(s, {0.06f, 0.2f, NoteHz(95), 0, 0.003f, 0.05f, 0.12f, Wave::Triangle}, false);
    Normalize(s, 0.5f);
    return s;
}

std::vector<float> Crash() {
    auto s = Buffer(kCrashSeconds);
    Noise noise;
    // The cutoff drops from 5000 to 300 Hz while the tone below slides from 130 to 38 Hz, so hiss
    // and thump sink together.
    AddNoise(s, 0, 0.75f, 0.18f, 0.9f, 5000, 300, false, false, noise);
    AddTone(s, {0, 0.5f, 130, 38, 0.002f, 0.14f, 0.9f, Wave::Sine}, false);
    Normalize(s, 0.75f);
    return s;
}

std::vector<float> Success() {
    auto s = Buffer(kSuccessSeconds);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        // Notes enter 0.1 s apart and each is shortened by its delay, so all four end together at
        // 1.0 s.
        const float at = 0.1f * static_cast<float>(i);
        AddTone(s, {at, 1.0f - at, NoteHz(notes[i]), 0, 0.004f, 0.22f, 0.45f, Wave::Triangle}, false);
        AddTone(s, {at, 1.0f - at, NoteHz(notes[i] + 12), 0, 0.004f, 0.12f, 0.12f, Wave::Sine}, false);
    }
    Normalize(s, 0.6f);
    return s;
}

std::vector<float> ClickSound() {
    auto s = Buffer(kClickSeconds);
    Noise noise;
    AddTone(s, {0, 0.045f, 1800, 1500, 0.001f, 0.008f, 0.6f, Wave::Sine}, false);
    AddNoise(s, 0, 0.02f, 0.004f, 0.2f, 6000, 6000, true, false, noise);
    Normalize(s, 0.45f);
    return s;
}

std::vector<float> Refusal() {
    auto s = Buffer(kRefusalSeconds);
    AddTone(s, {0, 0.11f, 233, 0, 0.003f, 0.05f, 0.5f, Wave::Soft}, false);
    // Lower than the first note, and it starts 20 ms after that one has ended.
    AddTone(s, {0.13f, 0.15f, 185, 0, 0.003f, 0.06f, 0.5f, Wave::Soft}, false);
    Normalize(s, 0.5f);
    return s;
}

// ---- Music -------------------------------------------------------------------------------------

struct Chord { int root; int third; int fifth; };   // midi notes

// Calm: A minor, F, C, G at 84 beats a minute; a soft pad, a plucked arpeggio and a round bass.
std::vector<float> MenuTrack() {
    const float beat = kMenuBeat, bar = 4 * beat;
    const Chord chords[] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    const int bars = kMenuBars;
    auto s = Buffer(bar * bars, kMusicRate);
    for (int b = 0; b < bars; ++b) {
        const Chord& c = chords[b % 4];
        const float t0 = static_cast<float>(b) * bar;
        // Pad notes last 1.1 bars, so each chord overlaps the next; the last bar's tail wraps
        // under the first.
        for (int note : {c.root, c.third, c.fifth}) {
            AddTone(s, {t0, bar * 1.1f, NoteHz(note + 12), 0, 0.35f, 2.2f, 0.1f, Wave::Triangle}, true, kMusicRate);
        }
        AddTone(s, {t0, beat * 1.8f, NoteHz(c.root - 12), 0, 0.01f, 0.6f, 0.28f, Wave::Sine}, true, kMusicRate);
        AddTone(s, {t0 + 2 * beat, beat * 1.8f, NoteHz(c.root - 12), 0, 0.01f, 0.5f, 0.22f, Wave::Sine}, true, kMusicRate);
        const int arpeggio[] = {c.root + 24, c.third + 24, c.fifth + 24, c.third + 24};
        for (int k = 0; k < 8; ++k)
            AddTone(s, {t0 + static_cast<float>(k) * beat * 0.5f, beat * 0.9f, NoteHz(arpeggio[k % 4]), 0, 0.004f, 0.18f,
                        k % 2 == 0 ? 0.12f : 0.08f, Wave::Triangle}, true, kMusicRate);
    }
    Normalize(s, 0.5f);
    return s;
}

// Driving: E minor, C, G, D at 120 beats a minute; pulse bass, a running arpeggio, kick, snare, hats.
std::vector<float> GameTrack() {
    const float beat = kGameBeat, bar = 4 * beat;
    const Chord chords[] = {{52, 55, 59}, {48, 52, 55}, {55, 59, 62}, {50, 54, 57}};
    const int bars = kGameBars;
    auto s = Buffer(bar * bars, kMusicRate);
    // One generator serves the whole track, so successive hits draw different stretches of noise.
    Noise noise;
    for (int b = 0; b < bars; ++b) {
        const Chord& c = chords[b % 4];
        const float t0 = static_cast<float>(b) * bar;
        for (int k = 0; k < 8; ++k)
            AddTone(s, {t0 + static_cast<float>(k) * beat * 0.5f, beat * 0.45f, NoteHz(c.root - 12), 0, 0.004f, 0.12f, 0.22f,
                        Wave::Soft}, true, kMusicRate);
        const int arpeggio[] = {c.root + 24, c.fifth + 12, c.third + 24, c.fifth + 24};
        // Sixteen notes of a quarter beat fill the bar. The last starts at beat 3.75 and lasts
        // 0.4, so in the final bar it wraps to the start.
        for (int k = 0; k < 16; ++k)
            AddTone(s, {t0 + static_cast<float>(k) * beat * 0.25f, beat * 0.4f, NoteHz(arpeggio[k % 4]), 0, 0.003f, 0.07f,
                        0.09f, Wave::Triangle}, true, kMusicRate);
        for (int k = 0; k < 4; ++k) {
            const float at = t0 + static_cast<float>(k) * beat;
            AddTone(s, {at, 0.25f, 150, 45, 0.001f, 0.08f, 0.55f, Wave::Sine}, true, kMusicRate);
            AddNoise(s, at + beat * 0.5f, 0.05f, 0.012f, 0.12f, 7000, 7000, true, true, noise, kMusicRate);
            // Beats two and four add the snare: a noise burst plus a short falling tone, on top of
            // the kick.
            if (k % 2 == 1) {
                AddNoise(s, at, 0.18f, 0.05f, 0.3f, 3500, 1500, false, true, noise, kMusicRate);
                AddTone(s, {at, 0.12f, 190, 150, 0.001f, 0.04f, 0.2f, Wave::Sine}, true, kMusicRate);
            }
        }
    }
    Normalize(s, 0.5f);
    return s;
}


struct Recipe {
    const char* name;
    int rate;
    float seconds;
    // A plain function pointer: recipes take no arguments and return the finished samples.
    std::vector<float> (*make)();
};

std::shared_ptr<AudioClip> Make(const Recipe& r) {
    // The same multiplication and truncation as in Buffer, so the count given now matches the size
    // of the vector r.make returns later.
    const auto frames = static_cast<size_t>(r.seconds * static_cast<float>(r.rate));
    return AudioClip::OnDemand(r.name, r.rate, frames, r.make);
}

}  // namespace

GameSounds SynthesizeSounds() {
    // Multiplies in the same order as the two track functions, so rounding cannot make the lengths
    // differ by a frame.
    const auto bars = [](float beat, int count) { return 4 * beat * static_cast<float>(count); };
    GameSounds g;
    g.tap = Make({"Tap", kSoundSampleRate, kTapSeconds, Tap});
    g.collect = Make({"Collect", kSoundSampleRate, kCollectSeconds, Collect});
    g.crash = Make({"Crash", kSoundSampleRate, kCrashSeconds, Crash});
    g.success = Make({"Success", kSoundSampleRate, kSuccessSeconds, Success});
    g.click = Make({"Click", kSoundSampleRate, kClickSeconds, ClickSound});
    g.refusal = Make({"Refusal", kSoundSampleRate, kRefusalSeconds, Refusal});
    g.menuTrack = Make({"MenuMusic", kMusicSampleRate, bars(kMenuBeat, kMenuBars), MenuTrack});
    g.gameTrack = Make({"GameMusic", kMusicSampleRate, bars(kGameBeat, kGameBars), GameTrack});
    return g;
}

// Registering again keeps the clips already there: a game registers its sounds once however many
// content sets ask for them, and each is made at most once.
void RegisterSounds(Resources& resources) {
    // The tap clip stands for the whole set: if it is found, none of the others is looked at or
    // added.
    if (resources.LoadClip("Zorvik/Sounds/Tap")) return;
    const GameSounds g = SynthesizeSounds();
    for (const auto& clip : {g.tap, g.collect, g.crash, g.success, g.click, g.refusal, g.menuTrack, g.gameTrack})
        resources.AddClip("Zorvik/Sounds/" + clip->name, clip);
}

void ApplySounds(SoundManager& m, const Resources& resources) {
    // The names must match those given in SynthesizeSounds, because RegisterSounds builds its
    // paths from them.
    auto clip = [&](const char* name) { return resources.LoadClip(std::string("Zorvik/Sounds/") + name); };
    m.tapSound.clip = clip("Tap");
    m.collectSound.clip = clip("Collect");
    m.crashSound.clip = clip("Crash");
    m.successSound.clip = clip("Success");
    m.clickSound.clip = clip("Click");
    m.refusalSound.clip = clip("Refusal");
    m.menuMusic.clip = clip("MenuMusic");
    m.gameMusic.clip = clip("GameMusic");
    m.musicMode = kMusicModePerAttempt;
}

}  // namespace ts

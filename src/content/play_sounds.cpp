/*
 * Synthesizes the effects and music as raw samples and registers them as clips. A sound starts as
 * a silent buffer of fixed length, tones and noise are added into it, and turning it into a clip
 * clamps the samples and moves them out, so a buffer gives one clip and all mixing must come
 * first. The music loops take the same path, their length set by tempo and number of roots.
 */
#include "content/play_sounds.h"

#include "platform/engine/resources.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ts {
namespace {

constexpr int kRate = 22050;
constexpr float kTau = 6.2831853f;

struct Synth {
    std::vector<float> s;
    explicit Synth(float seconds) : s(static_cast<size_t>(seconds * kRate), 0.f) {}
    // A tone gliding from f0 to f1 with an exponential decay, added at `start` seconds.
    void Tone(float start, float length, float f0, float f1, float gain, float decay, bool square = false) {
        const size_t a = static_cast<size_t>(start * kRate);
        const size_t n = static_cast<size_t>(length * kRate);
        float phase = 0;
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float f = f0 + (f1 - f0) * (t / length);
            // Summing the phase keeps the glide true: sin(kTau * f * t) with a moving f would
            // overshoot, and the 900 to 600 Hz tap would end near 300 Hz.
            phase += kTau * f / kRate;
            float v = std::sin(phase);
            if (square) v = v > 0 ? 0.6f : -0.6f;
            // Ramps of 4 ms in and 10 ms out bring both ends near zero, so a tone cut short of its
            // decay doesn't click.
            const float attack = std::min(1.f, t / 0.004f);
            const float release = std::min(1.f, (length - t) / 0.01f);
            s[a + i] += v * gain * std::exp(-decay * t) * attack * release;
        }
    }
    void Noise(float start, float length, float gain, float decay) {
        // The fixed seed makes the noise the same on every run.
        uint32_t r = 0x1234567u;
        const size_t a = static_cast<size_t>(start * kRate);
        const size_t n = static_cast<size_t>(length * kRate);
        float low = 0;
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            r = r * 1664525u + 1013904223u;
            // The top 24 bits, 0 to 16777215, map to -1 up to just under 1.
            const float white = static_cast<float>(r >> 8) / 8388608.f - 1.f;
            low += (white - low) * 0.25f;   // a darker rumble
            const float t = static_cast<float>(i) / kRate;
            s[a + i] += low * gain * std::exp(-decay * t);
        }
    }
    std::shared_ptr<AudioClip> Clip(std::string name) {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        c->sampleRate = kRate;
        // Added parts can pass full scale: the crash's two gains sum to 1.5.
        for (float& v : s) v = std::clamp(v, -1.f, 1.f);
        c->samples = std::move(s);
        return c;
    }
};

float Note(int semitonesFromA4) { return 440.f * std::pow(2.f, static_cast<float>(semitonesFromA4) / 12.f); }

// A loop of four-beat bars, a bass note and an arpeggio each. Every note fades out before the
// loop's end, so it joins itself without a click.
std::shared_ptr<AudioClip> MusicLoop(std::string name, float bpm, const std::vector<int>& roots, float gain) {
    const float beat = std::round(60.f / bpm * kRate) / kRate;
    Synth m(beat * 4 * static_cast<float>(roots.size()));
    for (size_t bar = 0; bar < roots.size(); ++bar) {
        const float t0 = static_cast<float>(bar) * beat * 4;
        const int root = roots[bar];
        // Two octaves below the root (root 0 gives 110 Hz), ending 20 ms before the next bar or
        // the loop's end.
        m.Tone(t0, beat * 4 - 0.02f, Note(root - 24), Note(root - 24), gain * 0.5f, 0.8f);
        const int chord[4] = {0, 4, 7, 12};
        for (int k = 0; k < 8; ++k)
            m.Tone(t0 + static_cast<float>(k) * beat * 0.5f, beat * 0.45f, Note(root + chord[k % 4]),
                   Note(root + chord[k % 4]), gain * 0.25f, 6, true);
    }
    return m.Clip(std::move(name));
}

}  // namespace

void RegisterPlaySounds(Resources& resources) {
    auto add = [&](const char* name, std::shared_ptr<AudioClip> clip) {
        resources.AddClip(std::string(kSoundPath) + name, std::move(clip));
    };
    { Synth s(0.09f); s.Tone(0, 0.09f, 900, 600, 0.5f, 30); add("Tap", s.Clip("Tap")); }
    { Synth s(0.16f); s.Tone(0, 0.08f, Note(12), Note(12), 0.4f, 12); s.Tone(0.06f, 0.1f, Note(19), Note(19), 0.4f, 14);
      add("Collect", s.Clip("Collect")); }
    { Synth s(0.7f); s.Noise(0, 0.7f, 0.9f, 5); s.Tone(0, 0.5f, 160, 50, 0.6f, 5); add("Crash", s.Clip("Crash")); }
    { Synth s(0.9f);
      // Semitones 3, 7, 11 and 15, started 0.12 s apart; the last runs from 0.36 to 0.86 s, inside
      // the 0.9 s buffer, which would cut off a longer one.
      for (int k = 0; k < 4; ++k) s.Tone(0.12f * static_cast<float>(k), 0.5f, Note(3 + k * 4), Note(3 + k * 4), 0.35f, 4);
      add("Success", s.Clip("Success")); }
    { Synth s(0.05f); s.Tone(0, 0.05f, 1500, 1200, 0.35f, 40); add("Click", s.Clip("Click")); }
    { Synth s(0.22f); s.Tone(0, 0.22f, 180, 140, 0.4f, 6, true); add("Refusal", s.Clip("Refusal")); }
    // Four roots make 16 beats: about 10 s at 96 bpm, 7.5 s at 128.
    add("MenuMusic", MusicLoop("MenuMusic", 96, {0, -4, 3, -2}, 0.5f));
    add("GameMusic", MusicLoop("GameMusic", 128, {-5, 0, 2, -2}, 0.5f));
}

}  // namespace ts

#pragma once
// The play scene's sound effects and its two music loops, synthesized at start-up (no files).
#include <memory>
#include <string_view>

namespace ts {

class Resources;
struct AudioClip;

inline constexpr std::string_view kSoundPath = "Zorvik/Sounds/";   // + "Tap", "Collect", ...

void RegisterPlaySounds(Resources& resources);   // Tap, Collect, Crash, Success, Click, Refusal, MenuMusic, GameMusic

}  // namespace ts

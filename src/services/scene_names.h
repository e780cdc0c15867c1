#pragma once
// The names of the game's five scenes, as the engine loads them and the buttons name them.
#include <string_view>

namespace ts::scene_names {

inline constexpr std::string_view kMain = "MainScene";
inline constexpr std::string_view kStick = "StickScene";
inline constexpr std::string_view kLevel = "LevelScene";
inline constexpr std::string_view kStore = "StoreScene";
inline constexpr std::string_view kIntro = "IntroScene";

}  // namespace ts::scene_names

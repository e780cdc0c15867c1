#pragma once
// Where the game's resources are, by path: the folders and the names built from them. Content
// registers under these paths and the game code loads from them.
#include <fmt/format.h>

#include <string>
#include <string_view>

namespace ts::paths {

inline constexpr std::string_view kButtonSprites = "Zorvik/Images/Btn/";
inline constexpr std::string_view kPrefabs = "Zorvik/Prefabs/";
inline constexpr std::string_view kMaterials = "Zorvik/Materials/";
inline constexpr std::string_view kSounds = "Zorvik/Sounds/";
inline constexpr std::string_view kStickTemplates = "3rd/Stick/Stick_";   // + the stick id

inline std::string ButtonSprite(std::string_view name) { return fmt::format("{}{}", kButtonSprites, name); }
inline std::string Prefab(std::string_view name) { return fmt::format("{}{}", kPrefabs, name); }
inline std::string StickTemplate(int stick) { return fmt::format("{}{}", kStickTemplates, stick); }

}  // namespace ts::paths

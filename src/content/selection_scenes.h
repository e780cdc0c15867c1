#pragma once
// The world and level selection scene ("LevelScene") and the store scene ("StoreScene"): their
// layouts, the button templates the level scene fills its pages with, and the parts both share
// (the back button, the coin counter, the place kept for the background decoration).
namespace ts {

class Engine;
class World;

inline constexpr const char* kWorldButtonPath = "Zorvik/Prefabs/WorldButton";
inline constexpr const char* kLevelButtonPath = "Zorvik/Prefabs/LevelButton";
inline constexpr const char* kSelectionPagePath = "Zorvik/Prefabs/SelectionPage";
// An empty layer under every menu scene's interface, kept for the moving water and background
// objects: whatever is put under it is drawn behind the lists and buttons.
inline constexpr const char* kDecorationLayerName = "Decoration";

void RegisterSelectionTemplates(Engine& engine);   // world button, level button, page
void BuildLevelScene(World& world);
void BuildStoreScene(World& world);

}  // namespace ts

#pragma once
// The main scene: the play world of the play core with the menus on top. The interface holds
// panels 0-11 (coin bar, home, in-game display, continue offer, result, pop-up, language list,
// start hint, the two-player panels), the hint panel, the message box, and the templates the
// result panel and the language list instantiate.
//
// Split by part: main_scene.cpp (the scene, home, in-game display, result, continue offer),
// main_scene_overlays.cpp (pop-up, language list, two-player panels, hint panel, message box,
// pause card, templates).
namespace ts {

class Engine;
class Object;
class World;
class MainController;
class PlayerController;

inline constexpr const char* kCoinFlyPath = "Zorvik/Prefabs/CoinFly";
inline constexpr const char* kPlusTextPath = "Zorvik/Prefabs/PlusText";
inline constexpr const char* kLanguageRowPath = "Zorvik/Prefabs/LanguageRow";
inline constexpr const char* kLanguagePagePath = "Zorvik/Prefabs/LanguagePage";

void RegisterMainSceneTemplates(Engine& engine);     // coin fly, plus text, language row and page
void BuildMainScene(World& world);                    // the whole scene, for "MainScene"
// The interface alone, wired into the two controllers of the play world.
void BuildMainSceneUi(World& world, MainController& main, PlayerController& play);

namespace mainscene {
// Builders of the overlay panels (main_scene_overlays.cpp), each returning its panel object.
Object& BuildPopupPanel(World& world, Object& canvas, MainController& main);
Object& BuildLanguagePanel(World& world, Object& canvas, MainController& main);
Object& BuildLobbyPanel(World& world, Object& canvas, MainController& main);
Object& BuildJoinPanel(World& world, Object& canvas, MainController& main);
Object& BuildRoomPanel(World& world, Object& canvas, MainController& main);
Object& BuildMatchPanel(World& world, Object& canvas, MainController& main);
Object& BuildHintPanel(World& world, Object& canvas, MainController& main, PlayerController& play);
Object& BuildMessageBox(World& world, Object& canvas, MainController& main);
Object& BuildPauseCard(World& world, Object& canvas, MainController& main);   // over everything of the play
}  // namespace mainscene

}  // namespace ts

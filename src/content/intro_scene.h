#pragma once
// "IntroScene", the scene the game opens with: it holds the persistent objects (the global
// services, the score, the sound and the scene loader with its loading screen), whose loader hands
// over to "MainScene" at once. Reached again from a button it shows its three link buttons.
namespace ts {

class Engine;
class World;

inline constexpr const char* kLoadScreenImagePath = "Zorvik/Prefabs/LoadScreenImage";

void RegisterIntroTemplates(Engine& engine);   // the snapshot image of the scene loader
void BuildIntroScene(World& world);

}  // namespace ts

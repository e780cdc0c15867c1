#pragma once
// Everything a designer would make, registered with an engine: scenes, templates, sprites,
// sounds. The game opens with the first scene it names.
namespace ts {

class Engine;

void RegisterGameContent(Engine& engine);   // resources and scenes
void StartGame(Engine& engine);             // loads the opening scene

}  // namespace ts

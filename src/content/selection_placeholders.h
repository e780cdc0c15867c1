#pragma once
// "LevelScene" and "StoreScene" until their controllers come: each shows its title
// and a back button to the main scene.
namespace ts {

class World;

void BuildLevelScenePlaceholder(World& world);
void BuildStoreScenePlaceholder(World& world);

}  // namespace ts

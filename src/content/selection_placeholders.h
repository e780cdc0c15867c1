#pragma once
// "StickScene" until its controller comes: it shows its title and a back button to the main scene.
namespace ts {

class World;

void BuildStickScenePlaceholder(World& world);

}  // namespace ts

#pragma once
// The scenes' decorations: the moving water under the selection scenes and the stars kept
// behind every menu.
namespace ts {

class Object;
class World;

// The water surface below a selection scene's view: one call adds it (its own mesh and
// material, a WaveGen that moves it). Placed for a camera near the origin looking along +z.
Object& AddSelectionWater(World& world);
// The light the selection scenes share, from the upper left behind the camera: the water's
// ripples and the models read the same in all three.
Object& AddSelectionLight(World& world);
// The star field behind the menus; kept across scene loads, once (BgStarManager).
Object& AddBackgroundStars(World& world);

}  // namespace ts

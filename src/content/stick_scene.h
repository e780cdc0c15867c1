#pragma once
// "StickScene": the 3D view (camera, light, the water), the carousel band of stick slots, the
// large preview with the stick's number in blocks, the buy / use / in-use buttons, the coin
// counter and the not-enough-coins popup, all wired into the StickSceneController.
namespace ts {

class World;

void BuildStickScene(World& world);

}  // namespace ts

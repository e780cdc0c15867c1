#pragma once
// The main scene's 3D part: the ball of cells, the stick holder, camera, light and sky, the
// templates the play controller instantiates, and its controllers. The panels (issue of the
// menus) add the user interface on top and assign the play controller's optional labels.
#include "platform/engine/math.h"

#include <array>

namespace ts {

class Engine;
class Object;
class World;

// The tuned designer values of the play scene (see each line for why).
struct PlayTuning {
    // Idle: a slow turn that shows the ball on the home panel. Play: degrees per second about the
    // world x and y axes at spin speed 1; 25 deg/s at radius 10 moves the surface 4.4 units/s
    // forward and as much sideways, so a rising wall under a collected dot (0.73 s to reach the
    // stick's feet) is left behind, and one cell (about 3 units) passes in a little over half a second.
    std::array<Vec3, 2> spinVectors{Vec3{4, 12, 0}, Vec3{20, 20, 0}};
    float baseMaxSpinSpeed = 1.7f;      // level 1 starts at 1.005 and creeps toward this: later levels, longer runs are faster
    float spinAcceleration = 0.025f;     // per second: about 40 s to cover two thirds of the way
    float skyboxSpinRate = 1.5f;         // degrees per second: the sky drifts, never distracts
    Vec3 followerOffset{0, 6.5f, -8.5f}; // the camera rig: behind (+y) and above (-z) the stick
    Vec3 cameraLookAhead{0, -5.5f, -9.3f};   // world point the camera looks at: the path ahead
    float cameraFov = 62;                // widened toward 90 on narrow screens at scene start
    // Cells: footprint of a wall at cell scale 1 (cells are about 3.2 units apart at level 1),
    // its height (the stick's contact sphere spans 0.6 to 1.4 above the ground), the dot.
    float wallWidth = 1.45f;
    float wallHeight = 1.4f;
    float dotHeight = 0.7f;
    float dotRadius = 0.35f;
    float ballRadius = 10;
};

const PlayTuning& DefaultPlayTuning();

void RegisterPlayContent(Engine& engine);   // stick models, cell and effect templates, materials, sky, sounds
Object& BuildPlayWorld(World& world);       // ball, cells' parent, stick holder, camera, light; the controllers
void RegisterPlayScene(Engine& engine);     // "MainScene": global objects, score, sound and the play world

}  // namespace ts

#pragma once
// The main scene's 3D part: the ball of cells, the stick holder, camera, light and sky, the
// templates the play controller instantiates, and its controllers. The main scene's menus add
// the user interface on top and assign the play controller's optional labels.
#include "platform/engine/math.h"

#include <array>

namespace ts {

class Engine;
class Object;
class World;

// The tuned designer values of the play scene, checked with the autoplay bot (a practised player;
// every attempt at a level starts alike, so it plays a level the same way each time: it wins about
// half of the levels 1 to 12 of world 1, in some 35 s each) and by eye in the window.
struct PlayTuning {
    // Idle: a slow turn about the axis through the stick (world z), that shows the ball on the home
    // panel and keeps the start cell under the stick while the level waits for the first tap. Play: degrees per second about the
    // world x and y axes at spin speed 1. 20 deg/s at radius 10 moves the ground 3.5 units/s
    // forward and as much sideways: a cell (3.3 units apart at level 1) every ~0.7 s, time enough
    // to see a wall coming, and still fast enough to leave behind the wall a collected dot raises
    // (it reaches the stick's contact sphere 0.76 s after the collect).
    std::array<Vec3, 2> spinVectors{Vec3{0, 0, 9}, Vec3{20, 20, 0}};
    float baseMaxSpinSpeed = 1.7f;       // every level starts at 1 + level / 200 and creeps toward this
    float spinAcceleration = 0.025f;     // per second: about 40 s to cover two thirds of the way
    float skyboxSpinRate = 1.5f;         // degrees per second: the sky drifts, never distracts
    Vec3 followerOffset{0, 4.2f, -9.5f}; // the camera rig: a little behind (+y), high above (-z) the stick
    Vec3 cameraLookAhead{0, -4.5f, -10.f};   // where it looks: the ground ahead, so walls show early
    float cameraFov = 62;                // widened toward 90 on narrow screens at scene start
    // Cells. A wall is 1.45 wide at cell scale 1 (0.7 at level 100): 1.6 left the stick too few
    // gaps at level 1 (the bot won 2 in 10), 1.3 made it trivial (10 in 10). Its height covers the
    // stick's contact sphere (0.62 to 1.38 above the ground); the dot floats at its middle.
    float wallWidth = 1.45f;
    float wallHeight = 1.4f;
    float dotHeight = 0.7f;
    float dotRadius = 0.35f;
    float ballRadius = 10;
};

const PlayTuning& DefaultPlayTuning();

void RegisterPlayContent(Engine& engine);   // stick models, cell and effect templates, materials, sky, sounds
Object& BuildPlayWorld(World& world);       // ball, cells' parent, stick holder, camera, light; the controllers
void RegisterPlayScene(Engine& engine);     // a bare "MainScene" without menus (tests, tools): global objects, score, sound, the play world

}  // namespace ts

/*
 * Foretells where the stick will stand in the container's rotated frame half a second ahead, then
 * plays that half second and prints the forecast, the outcome and the distance between them.
 */
#include "play_fixture.h"
#include <cstdio>
namespace ts::test {
TEST_F(PlayTest, DiagPrediction) {
    LoadPlay(1, 1);
    StartAttempt(); WaitUntilBuilt(); Tap();
    game().Seconds(0.5f);
    // predicted container-space stick position 0.5 s ahead
    Object& c = *play().cellContainer;
    Vec3 S = play().stick->transform.Position();
    Vec3 spin = play().spinVectors[1] * play().spinSpeed; spin.y *= stick().direction;
    float step = 1.f/60.f;
    Quat q = EulerToQuat(spin * step);
    Quat r = c.transform.Rotation();
    // Multiplying on the left turns about the fixed axes; 30 steps of 1/60 s match the 30 frames
    // played below.
    for (int i = 0; i < 30; ++i) r = q * r;
    Vec3 pred = glm::inverse(r) * S;
    game().Frames(30);
    Vec3 act = glm::inverse(c.transform.Rotation()) * S;
    std::printf("pred %.3f %.3f %.3f act %.3f %.3f %.3f dist %.4f state=%d\n", pred.x, pred.y, pred.z, act.x, act.y, act.z, glm::distance(pred, act), main().gameState);
}
}

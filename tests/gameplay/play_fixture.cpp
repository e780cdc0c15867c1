/*
 * Drives a real main scene for the play tests by writing the choices into preferences, stepping
 * frames and moving cells by hand. LoadPlay has to come first, since the other helpers reach the
 * scene through its singletons; then StartAttempt, WaitUntilBuilt and a tap begin a run.
 */
#include "play_fixture.h"

#include "content/play_content.h"
#include "platform/store/key_value_store.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"

namespace ts::test {

// A negative maxLevel makes the level its own frontier: (2, 7) saves level 7 of 7 with 0 attempts.
// World 0 gets no record.
void PlayTest::ChooseWorldAndLevel(int world, int level, int maxLevel, int frontierAttempts) {
    game().prefs().SetInt(keys::kWorld.name, world);
    game().prefs().SetInt(keys::kWorldMax.name, world);
    if (world > 0) GlobalHelper::SaveWorldRecord(world, level, maxLevel < 0 ? level : maxLevel, frontierAttempts, true);
}

void PlayTest::LoadPlay(int world, int level) {
    RegisterPlayScene(engine());
    engine().scenes.Load("MainScene");
    game().Frame();   // the scene is built at the end of this frame
    ChooseWorldAndLevel(world, level);
    game().Frames(2);
    ASSERT_TRUE(PlayerController::Instance);
    ASSERT_TRUE(MainController::Instance);
}

void PlayTest::StartAttempt() {
    main().gameState = MainController::kOver;
    main().startAllowed = 1;
    play().StartAttempt();
}

void PlayTest::WaitUntilBuilt() {
    // The phase stays negative during the build; the 300-frame cap turns a stuck build into a
    // failure instead of a hang.
    for (int i = 0; i < 300 && play().playPhase < 0; ++i) game().Frame();
    ASSERT_EQ(play().playPhase, 0);
}

void PlayTest::RunUntilOver(float maxSeconds) {
    // Counts 60 frames to a second, so the default 60 s allows 3600 frames.
    const int frames = static_cast<int>(maxSeconds * 60);
    for (int i = 0; i < frames && main().gameState > 0; ++i) game().Frame();
}

std::vector<BlockManager*> PlayTest::Cells() {
    std::vector<BlockManager*> out;
    for (auto& c : play().cells) out.push_back(c.get());
    return out;
}

int PlayTest::CountState(CellState state) {
    int n = 0;
    for (BlockManager* c : Cells()) n += c && c->cellState == state ? 1 : 0;
    return n;
}

}  // namespace ts::test

namespace ts::test {

// A cell the stick already touches would bring no new contact, so the pick is one further away.
BlockManager& PlayTest::CellUnderStick(CellState state) {
    BlockManager* pick = nullptr;
    const Vec3 foot = play().stick->transform.Position();
    for (BlockManager* c : Cells())
        if (c && c->cellState == state && glm::distance(c->object().transform.Position(), foot) > 2.f) { pick = c; break; }
    EXPECT_NE(pick, nullptr) << "no cell in state " << ToInt(state);
    Object& container = *play().cellContainer;
    // Undoing the container's turn gives the stick's direction in the container's own space, so
    // the cell lands under the stick however far the ball has spun.
    Vec3 local = glm::inverse(container.transform.Rotation()) * (foot - container.transform.Position());
    // Only the direction is kept: an offset of (0, -12, 0) becomes (0, -10, 0).
    local = glm::normalize(local) * 10.f;
    pick->object().transform.SetLocalPosition(local);
    pick->object().transform.SetLocalRotation(LookRotation(-local));
    return *pick;
}

}  // namespace ts::test

// A "World" the game does not have (an edited or old save) plays the arcade world and never
// writes a record for the bogus world.
#include "play_fixture.h"

#include "platform/store/key_value_store.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"

namespace ts::test {
namespace {

class StoredWorldTest : public PlayTest {};

TEST_F(StoredWorldTest, AWorldOutsideTheGameReadsAsTheArcadeWorld) {
    LoadPlay(1, 1);
    for (int bogus : {4, 5, 999, -1, -2147483647 - 1, 2147483647}) {
        SCOPED_TRACE(bogus);
        game().prefs().SetInt(keys::kWorld.name, bogus);
        StartAttempt();
        EXPECT_EQ(PlayerController::currentWorld, 0);
        EXPECT_EQ(PlayerController::currentLevel, 1);
    }
    game().prefs().SetInt(keys::kWorld.name, 3);   // the last world still plays
    StartAttempt();
    EXPECT_EQ(PlayerController::currentWorld, 3);
}

}  // namespace
}  // namespace ts::test

// Quitting: every component hears it first, then the hooks the backend's services registered
// keep what must outlive the run.
#include "platform/engine/engine.h"
#include "platform/files/faulty_file_system.h"
#include "support/game_fixture.h"

#include <string>
#include <vector>

namespace ts {
namespace {

// The heard pointer starts null and is used unchecked, so a test must set it before Quit.
struct QuitListener : Component {
    std::vector<std::string>* heard = nullptr;
    void OnApplicationQuit() override { heard->push_back("component"); }
};

using QuitTest = test::GameTest;

TEST_F(QuitTest, ComponentsHearTheQuitBeforeTheHooksRunInTheirOrder) {
    std::vector<std::string> heard;
    engine().world.Create("listener").Add<QuitListener>().heard = &heard;
    engine().AddQuitHook([&] { heard.push_back("first hook"); });
    engine().AddQuitHook([&] { heard.push_back("second hook"); });
    // The list is checked right after this call with no frame in between, so all the listeners
    // must run inside Quit itself.
    engine().Quit();
    EXPECT_EQ(heard, (std::vector<std::string>{"component", "first hook", "second hook"}));
}

TEST_F(QuitTest, TheHeadlessBackendSavesTheSettingsAtQuitAndSaysWhenItCannot) {
    const struct { bool diskFails; bool saved; size_t warnings; } cases[] = {{false, true, 0}, {true, false, 1}};
    for (const auto& c : cases) {
        auto disk = MakeDiskFileSystem();
        // The wrapper sits over the real disk, so the store can later be read back from the disk
        // itself, past the injected fault.
        FaultyFileSystem faulty(*disk);
        HeadlessOptions o;
        o.files = &faulty;
        // Each case has its own store, or the 7 saved by the first would be read back in the
        // second, where 0 is expected.
        o.storeFileName = c.diskFails ? "failing.store" : "working.store";
        StartGame(o);
        game().prefs().SetInt("quitKey", 7);
        // Renames start to fail once the game is up, so the fault meets the save at quit and not
        // the start.
        if (c.diskFails) faulty.FailAt(FsOp::Rename, 1, FaultMode::FromThen);
        test::LogCapture log;
        engine().Quit();
        size_t warnings = 0;
        for (const auto& line : log.lines) warnings += line.find("could not save settings at quit") != std::string::npos;
        EXPECT_EQ(warnings, c.warnings) << "disk fails: " << c.diskFails;
        KeyValueStore reread(*disk, dataDir() + "/" + o.storeFileName);
        reread.Load();
        EXPECT_EQ(reread.GetInt("quitKey"), c.saved ? 7 : 0) << "disk fails: " << c.diskFails;
        StartGame();   // the faulty file system goes out of scope with this case
    }
}

}  // namespace
}  // namespace ts

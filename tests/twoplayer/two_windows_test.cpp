// Two game windows on a private Xvfb play a quick duel through a room service on 127.0.0.1; their
// screenshots (kept under build/artifacts/) must show the other's avatar with its name, and the
// winner's and the loser's result texts. The checks compare a shot with one of the same window
// before the avatar came, so they hold wherever the camera puts the sticks.
#ifdef TS_HAVE_SDL
#include "support/private_network.h"
#include "support/temp_dir.h"
#include "support/window/display_fixture.h"
#include "twoplayer/child_process.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ts::test {
namespace {

using namespace std::chrono_literals;

// Pure white: the name over an avatar (stick heads and dots are shaded or cream).
bool White(Picture::Rgb c) { return std::min({c.r, c.g, c.b}) > 235; }
// The avatar's see-through cyan ring over the ball.
bool Ring(Picture::Rgb c) { return c.b > 170 && c.g > 130 && c.r < 150 && c.b - c.r > 60; }
bool WinnerYellow(Picture::Rgb c) { return c.r > 220 && c.g > 190 && c.b < 70; }
bool DefeatRed(Picture::Rgb c) { return c.r > 200 && c.g < 50 && c.b < 50; }

// The widest stretch of white on one row below the score, in pixels, gaps between letters
// bridged: a name is a long run of letters; a stick's head is a short blob and a star a dot.
int WidestWhiteRow(const Picture& p) {
    constexpr int kLetterGap = 8;
    int widest = 0;
    for (int y = p.height / 5; y < p.height * 9 / 10; ++y) {
        int start = -1, last = -1;
        for (int x = 0; x < p.width; ++x) {
            if (!White(p.At(x, y))) continue;
            if (start < 0 || x - last > kLetterGap) start = x;
            last = x;
            widest = std::max(widest, last - start);
        }
    }
    return widest;
}

int Count(const Picture& p, bool (*test)(Picture::Rgb)) { return p.CountWhere(0, 0, p.width, p.height, test); }

class TwoWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TS_SKIP_WITHOUT_PRIVATE_NETWORK();   // the games bind ports that were picked free a moment before
        PrivateDisplay& display = PrivateDisplay::Get();
        if (!display.ok()) GTEST_SKIP() << "no display for window tests: " << display.reason();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        shots_ = std::string(TS_TEST_BINARY_DIR) + "/artifacts";
        std::filesystem::create_directories(shots_);
        rooms_ = std::make_unique<ChildProcess>("tapsphere-rooms", std::vector<std::string>{"--listen", "127.0.0.1:0"});
        const std::string line = rooms_->ReadUntil([](const std::string& l) { return l.find("listening on") != std::string::npos; }, 5s);
        ASSERT_FALSE(line.empty()) << rooms_->Output();
        roomsAddress_ = line.substr(line.rfind(' ') + 1);
    }

    std::unique_ptr<ChildProcess> Window(const std::string& name, const std::string& script) {
        const std::string path = dir_.path() + "/" + name + ".txt";
        std::ofstream(path) << script;
        return std::make_unique<ChildProcess>(
            "tapsphere", std::vector<std::string>{"--window", "360x640", "--fps", "30", "--data-dir", dir_.path() + "/" + name,
                                                  "--rooms", roomsAddress_, "--p2p-port", std::to_string(ports_.Next()),
                                                  "--log-events", "--script", path});
    }

    Picture Shot(const std::string& name) {
        Picture p;
        EXPECT_TRUE(p.Load(Path(name))) << Path(name);
        return p;
    }
    std::string Path(const std::string& name) const { return shots_ + "/two-windows-" + name + ".png"; }

    // Into the two-player menu, a name typed on the room panel, back, and the search.
    std::string Start(const std::string& name, const std::string& tag) const {
        return fmt::format("1.5 click HomeTwoPlayers\n2 click RulesOk\n2 wait connected 10\n0.3 click JoinRoom\n"
                           "0.8 field NameField {}\n1.2 click JoinBack\n1.5 click QuickMatch\n1.5 wait countdown 30\n"
                           "0.2 screenshot {}\n0.2 wait match_start 10\n1.2 screenshot {}\n",
                           name, Path(tag + "-countdown"), Path(tag + "-match"));
    }

    TempDir dir_;
    FreePorts ports_;
    std::string shots_;
    std::unique_ptr<ChildProcess> rooms_;
    std::string roomsAddress_;
};

// Both stay shielded for the match's first 3 s, so the one that crashes at 1.6 s is the one out.
TEST_F(TwoWindowsTest, EachWindowShowsTheOthersAvatarWithItsNameAndTheResultsAreDrawn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Two instrumented windows on a two-core machine start too slowly for the scripts' timing;
    // the same match runs headless under the sanitizers in TwoGamesTest.
    GTEST_SKIP() << "two real windows under a sanitizer: the headless two-game tests cover the match";
#endif
    auto stays = Window("stays", Start("Maximiliane Ott", "stays") + fmt::format("1.2 wait match_end 30\n1.2 screenshot {}\n1.5 quit\n",
                                                                               Path("stays-result")));
    auto crashes = Window("crashes", Start("Wolfgang Wilhelm", "crashes") +
                                         fmt::format("1.6 crash\n1.6 wait match_end 10\n1.2 screenshot {}\n1.5 quit\n",
                                                     Path("crashes-result")));
    const int codeStays = stays->Wait(90s), codeCrashes = crashes->Wait(60s);
    ASSERT_EQ(codeStays, 0) << stays->Output() << crashes->Output();
    ASSERT_EQ(codeCrashes, 0) << crashes->Output() << stays->Output();

    for (const char* tag : {"stays", "crashes"}) {
        SCOPED_TRACE(tag);
        const Picture before = Shot(std::string(tag) + "-countdown"), during = Shot(std::string(tag) + "-match");
        ASSERT_GT(during.width, 0);
        EXPECT_LT(WidestWhiteRow(before), during.width / 8) << "no name before the other's avatar came";
        EXPECT_GT(WidestWhiteRow(during), during.width / 5) << "the other's name over its avatar";
        EXPECT_LT(Count(before, Ring), 20);
        EXPECT_GT(Count(during, Ring), 80) << "the other's see-through avatar with its ring";
    }
    const Picture won = Shot("stays-result"), lost = Shot("crashes-result");
    EXPECT_GT(Count(won, WinnerYellow), 300) << "the winner's text in yellow";
    EXPECT_LT(Count(won, DefeatRed), 30);
    EXPECT_GT(Count(lost, DefeatRed), 300) << "the loser's text in red";
    EXPECT_LT(Count(lost, WinnerYellow), 30);
}

}  // namespace
}  // namespace ts::test
#endif

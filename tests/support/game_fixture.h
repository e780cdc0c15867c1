#pragma once
// Each test starts from a new install: statics reset, a fresh temporary data directory, a
// headless game with a stepped clock and recorders.
#include "platform/headless/headless_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ts::test {

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines;
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Builds the headless game; tests may call it again with other options before using game().
    HeadlessGame& StartGame(HeadlessOptions options = {});
    HeadlessGame& StartGameOnScreen(Vec2 pixels);   // the same on a screen of that many pixels
    HeadlessGame& game() { return *game_; }
    Engine& engine() { return game_->engine(); }
    const std::string& dataDir() const { return dir_->path(); }

private:
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<HeadlessGame> game_;
};

}  // namespace ts::test

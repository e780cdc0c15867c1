#include "support/game_fixture.h"

#include "content/statics.h"
#include "platform/engine/log.h"

#include <cstdlib>
#include <filesystem>

namespace ts::test {

LogCapture::LogCapture() {
    Log::SetSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
}
LogCapture::~LogCapture() { Log::SetSink(nullptr); }

void GameTest::SetUp() {
    // A new install on an English system, whatever the locale of the machine running the tests;
    // the headless backend reads the system language from these as the window backend does.
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    ResetGameStatics();
    dir_ = std::make_unique<TempDir>();
    StartGame();
}

void GameTest::TearDown() {
    game_.reset();
    ResetGameStatics();
}

HeadlessGame& GameTest::StartGame(HeadlessOptions options) {
    game_.reset();
    if (options.dataDirectory.empty()) options.dataDirectory = dir_->path();
    game_ = std::make_unique<HeadlessGame>(std::move(options));
    return *game_;
}

HeadlessGame& GameTest::StartGameOnScreen(Vec2 pixels) {
    HeadlessOptions options;
    options.screenWidth = static_cast<int>(pixels.x);
    options.screenHeight = static_cast<int>(pixels.y);
    return StartGame(std::move(options));
}

}  // namespace ts::test

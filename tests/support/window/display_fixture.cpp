/*
 * Runs window tests against one Xvfb server per process and turns drawn frames into pixels a test
 * can count. The first SetUp starts the server and points DISPLAY at it; a failed start is
 * remembered, and the tests skip with its reason. Each test then has its own temporary folder and
 * opens a runtime in it, which must happen before Frames or Capture.
 */
#include "support/window/display_fixture.h"

#include <SDL_image.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#endif

namespace ts::test {
namespace {

// The software GL driver is unloaded when its last context goes; the sanitizers then print its
// frames as an unknown module, and the suppressions in tests/sanitizers cannot match them. Under
// a sanitizer the test process keeps it mapped until it exits.
void KeepSoftwareDriverMapped() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The first path that loads is enough. RTLD_NODELETE holds the library in memory, so the
    // handle need not be kept; if neither path loads, nothing changes.
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(path, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE)) return;
#endif
}

}  // namespace

PrivateDisplay& PrivateDisplay::Get() {
    // Built on the first call and destroyed at normal process exit. A failed start is not tried
    // again for later tests.
    static PrivateDisplay display;
    return display;
}

// Xvfb picks a free display number itself and writes it to the pipe once it accepts clients.
PrivateDisplay::PrivateDisplay() {
    KeepSoftwareDriverMapped();
    int fds[2];
    if (pipe(fds) != 0) {
        reason_ = "no pipe for Xvfb";
        return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);   // a test process that dies takes its server along
        close(fds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {   // the server's chatter is not the test's
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1080x1920x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, and closing the pipe lets the parent stop waiting.
        _exit(127);
    }
    // The parent's copy of the write end must go, or a server that dies early would never show as
    // end of file and the loop below would sit out its timeout.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        reason_ = "could not fork for Xvfb";
        return;
    }
    // Stored before the server has answered, so the destructor also stops one that never reports a
    // number.
    pid_ = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The 15 seconds apply to each byte, not to the whole number. End of file, a newline or a
    // timeout ends the loop.
    while (poll(&p, 1, 15000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
        reason_ = "Xvfb did not start (is it installed? scripts/setup.sh installs it)";
        return;
    }
    // A reported 57 becomes ":57". WAYLAND_DISPLAY is dropped so that SDL cannot choose the
    // desktop's own session instead.
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    ok_ = true;
}

PrivateDisplay::~PrivateDisplay() {
    // pid_ is still -1 if no child was started, and kill with -1 would signal all processes the
    // user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

bool Picture::Load(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return false;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return false;
    width = c->w;
    height = c->h;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Copied row by row because a surface's pitch can be larger than width * 4, while rgba has no
    // padding between rows.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[static_cast<size_t>(y) * static_cast<size_t>(width) * 4],
                    static_cast<uint8_t*>(c->pixels) + y * c->pitch, static_cast<size_t>(width) * 4);
    SDL_FreeSurface(c);
    return true;
}

Picture::Rgb Picture::At(int x, int y) const {
    // No real pixel has a negative channel, so a caller can tell this from black.
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
}

int Picture::CountWhere(int x0, int y0, int x1, int y1, bool (*test)(Rgb)) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
            if (test(At(x, y))) ++n;
    return n;
}

void DisplayTest::SetUp() {
    PrivateDisplay& d = PrivateDisplay::Get();
    if (!d.ok()) GTEST_SKIP() << "no display for window tests: " << d.reason();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char pattern[] = "/tmp/ts_sdl_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
}

void DisplayTest::TearDown() {
    // The runtime closes before the folder holding its data is deleted.
    runtime_.reset();
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

DesktopRuntime& DisplayTest::Open(WindowOptions options) {
    if (options.dataDirectory.empty()) options.dataDirectory = dir_ + "/data";
    if (options.frames < 0) options.frames = 1000;   // nobody answers dialogs here
    options.vsync = false;
    runtime_ = std::make_unique<DesktopRuntime>(options);
    std::string error;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // the runtime is returned even after a failed open.
    EXPECT_TRUE(runtime_->Open(error)) << error;
    return *runtime_;
}

void DisplayTest::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        runtime_->PumpEvents();
        runtime_->StepFrame();
        runtime_->Present();
    }
}

Picture DisplayTest::Capture() {
    const std::string path = TempPath("capture.png");
    // Advances the game by one frame, like Frames(1). The file is overwritten by the next capture,
    // but the returned Picture has its own pixels.
    runtime_->PumpEvents();
    runtime_->StepFrame();
    EXPECT_TRUE(runtime_->capture().CaptureToFile(path));
    runtime_->Present();
    Picture p;
    EXPECT_TRUE(p.Load(path)) << path;
    return p;
}

std::string DisplayTest::TempPath(const std::string& name) const { return dir_ + "/" + name; }

}  // namespace ts::test

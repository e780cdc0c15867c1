#pragma once
// Tests that need a window get a private X server (Xvfb) of their own, started on first use in
// this process and stopped at its end; without Xvfb they are skipped with the reason.
#include "platform/sdl/desktop_runtime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ts::test {

class PrivateDisplay {
public:
    static PrivateDisplay& Get();
    bool ok() const { return ok_; }
    const std::string& reason() const { return reason_; }
    ~PrivateDisplay();

private:
    PrivateDisplay();
    bool ok_ = false;
    int pid_ = -1;
    std::string reason_;
};

// An image read back from a PNG, rows top-down as a viewer shows them.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool Load(const std::string& path);
    struct Rgb { int r, g, b; };
    Rgb At(int x, int y) const;                  // y counted from the top
    int CountWhere(int x0, int y0, int x1, int y1, bool (*test)(Rgb)) const;   // in [x0, x1) x [y0, y1)
};

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A runtime with its window open (540 x 960 unless said), ready for a scene.
    DesktopRuntime& Open(WindowOptions options = {});
    Engine& engine() { return runtime_->engine(); }
    DesktopRuntime& runtime() { return *runtime_; }
    void Frames(int n);                         // events, step, present
    Picture Capture();                          // the frame drawn next, read back through a PNG
    std::string TempPath(const std::string& name) const;

private:
    std::string dir_;
    std::unique_ptr<DesktopRuntime> runtime_;
};

}  // namespace ts::test

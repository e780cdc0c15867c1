#pragma once
// Temporary folders for tests: each test gets its own, removed with everything in it afterwards.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace ts::test {

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A test fixture with its own folder.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()) << "mkdtemp failed: is /tmp writable?"; }
    std::string PathOf(std::string_view leaf) const { return dir_ + "/" + std::string(leaf); }

    TempDir temp_;
    std::string dir_ = temp_.path();
};

}  // namespace ts::test

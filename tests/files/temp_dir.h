#pragma once
// A fresh folder under /tmp for each test, removed with everything in it afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace ts {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = "/tmp/tapsphere-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string PathOf(std::string_view leaf) const { return dir_ + "/" + std::string(leaf); }

    std::string dir_;
};

}  // namespace ts

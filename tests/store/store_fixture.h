#pragma once
// A store file in a fresh folder, the disk under it, and every warning the store logs.
#include "support/temp_dir.h"
#include "platform/engine/log.h"
#include "platform/store/key_value_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ts {

using StoreEntries = std::vector<std::pair<std::string, std::string>>;

class StoreTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level >= LogLevel::Warning) warnings_.emplace_back(line);
        });
    }
    void TearDown() override {
        Log::Reset();
        test::TempDirTest::TearDown();
    }

    std::string StorePath() const { return PathOf("prefs.txt"); }

    // What the game sees after a restart: a new store loading from the disk.
    StoreEntries Reloaded(const std::string& path) {
        KeyValueStore fresh(*disk_, path);
        EXPECT_TRUE(fresh.Load()) << path;
        return fresh.Entries();
    }

    // Flushes entries through a fresh store on the real disk, as one committed save.
    void Commit(const std::string& path, const StoreEntries& entries) {
        KeyValueStore store(*disk_, path);
        ASSERT_TRUE(store.Load());
        store.DeleteAll();
        for (const auto& [k, v] : entries) store.SetString(k, v);
        ASSERT_TRUE(store.Flush());
    }

    std::unique_ptr<FileSystem> disk_ = MakeDiskFileSystem();
    std::vector<std::string> warnings_;
};

}  // namespace ts

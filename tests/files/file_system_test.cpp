#include "support/temp_dir.h"
#include "platform/files/file_system.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ts {
namespace {

class DiskFileSystemTest : public test::TempDirTest {
protected:
    uint64_t SizeOf(const std::string& path) { return std::filesystem::file_size(path); }
    std::unique_ptr<FileSystem> fs_ = MakeDiskFileSystem();
};

TEST_F(DiskFileSystemTest, WriteAtOverwritesInPlaceAndNeverShortens) {
    const std::string path = PathOf("slots");
    const std::string original(56, 'x');
    ASSERT_TRUE(fs_->WriteAll(path, original));

    ASSERT_TRUE(fs_->WriteAt(path, 0, "0123456789"));
    EXPECT_EQ(SizeOf(path), 56u);
    EXPECT_EQ(*fs_->ReadAll(path), "0123456789" + std::string(46, 'x'));

    ASSERT_TRUE(fs_->WriteAt(path, 50, "abc"));   // inside, touching neither end
    EXPECT_EQ(SizeOf(path), 56u);
    EXPECT_EQ(fs_->ReadAt(path, 49, 5), "xabcx");
}

TEST_F(DiskFileSystemTest, WriteAtZeroFillsTheGapInNewAndExistingFiles) {
    const std::string fresh = PathOf("fresh");
    ASSERT_TRUE(fs_->WriteAt(fresh, 100, "5,7,2,"));   // creates the file
    EXPECT_EQ(*fs_->ReadAll(fresh), std::string(100, '\0') + "5,7,2,");

    const std::string grown = PathOf("grown");
    ASSERT_TRUE(fs_->WriteAll(grown, "abc"));
    ASSERT_TRUE(fs_->WriteAt(grown, 10, "z"));
    EXPECT_EQ(*fs_->ReadAll(grown), std::string("abc") + std::string(7, '\0') + "z");
}

TEST_F(DiskFileSystemTest, ReadAtIsShortAtTheEndAndEmptyPastItOrWithoutAFile) {
    const std::string path = PathOf("f");
    ASSERT_TRUE(fs_->WriteAll(path, "0123456789"));
    EXPECT_EQ(fs_->ReadAt(path, 2, 3), "234");
    EXPECT_EQ(fs_->ReadAt(path, 8, 50), "89");
    EXPECT_EQ(fs_->ReadAt(path, 10, 5), "");
    EXPECT_EQ(fs_->ReadAt(path, 1000, 5), "");
    EXPECT_EQ(fs_->ReadAt(path, UINT64_MAX, 5), "");
    EXPECT_EQ(fs_->ReadAt(PathOf("missing"), 0, 5), "");
}

TEST_F(DiskFileSystemTest, ReadAllReturnsEveryByteAndNulloptWhenUnreadable) {
    std::string binary;
    for (int i = 0; i < 70000; ++i) binary += static_cast<char>(i * 7);   // NULs, past one read chunk
    for (size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{65537}, binary.size()}) {
        const std::string path = PathOf(fmt::format("b{}", size));
        ASSERT_TRUE(fs_->WriteAll(path, std::string_view(binary).substr(0, size)));
        const auto back = fs_->ReadAll(path);
        ASSERT_TRUE(back.has_value()) << size;
        EXPECT_EQ(*back, binary.substr(0, size));
    }
    EXPECT_EQ(fs_->ReadAll(PathOf("missing")), std::nullopt);
    EXPECT_EQ(fs_->ReadAll(dir_), std::nullopt);   // a folder is not a file
}

TEST_F(DiskFileSystemTest, WriteAllTruncatesALongerFile) {
    const std::string path = PathOf("f");
    ASSERT_TRUE(fs_->WriteAll(path, "a long first version"));
    ASSERT_TRUE(fs_->WriteAll(path, "short"));
    EXPECT_EQ(*fs_->ReadAll(path), "short");
}

TEST_F(DiskFileSystemTest, WritesFailWithoutAFolderOrOnAFolder) {
    EXPECT_FALSE(fs_->WriteAll(PathOf("no/such/file"), "x"));
    EXPECT_FALSE(fs_->WriteAt(PathOf("no/such/file"), 0, "x"));
    EXPECT_FALSE(fs_->WriteAll(dir_, "x"));
    EXPECT_FALSE(fs_->WriteAt(PathOf("f"), UINT64_MAX, "x"));
    EXPECT_FALSE(fs_->Exists(PathOf("f")));
}

TEST_F(DiskFileSystemTest, RenameReplacesAndRemoveIsTrueWhenGone) {
    const std::string a = PathOf("a"), b = PathOf("b");
    ASSERT_TRUE(fs_->WriteAll(a, "new"));
    ASSERT_TRUE(fs_->WriteAll(b, "old"));
    ASSERT_TRUE(fs_->Rename(a, b));
    EXPECT_FALSE(fs_->Exists(a));
    EXPECT_EQ(*fs_->ReadAll(b), "new");
    EXPECT_FALSE(fs_->Rename(a, b));   // the source is gone

    EXPECT_TRUE(fs_->Remove(b));
    EXPECT_FALSE(fs_->Exists(b));
    EXPECT_TRUE(fs_->Remove(b));   // already gone counts as done
    EXPECT_FALSE(fs_->Exists(dir_));   // Exists means a regular file
}

TEST_F(DiskFileSystemTest, SyncNeedsAnExistingFileOrFolder) {
    const std::string path = PathOf("f");
    ASSERT_TRUE(fs_->WriteAll(path, "x"));
    EXPECT_TRUE(fs_->Sync(path));
    EXPECT_TRUE(fs_->SyncDir(dir_));
    EXPECT_FALSE(fs_->Sync(PathOf("missing")));
    EXPECT_FALSE(fs_->SyncDir(PathOf("missing")));
    EXPECT_FALSE(fs_->SyncDir(path));   // a file is not a folder
}

TEST_F(DiskFileSystemTest, MakeDirsCreatesEveryLevelOnce) {
    const std::string deep = PathOf("a/b//c/d/");
    ASSERT_TRUE(fs_->MakeDirs(deep));
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("a/b/c/d")));
    EXPECT_TRUE(fs_->MakeDirs(deep));   // already there
    EXPECT_TRUE(fs_->MakeDirs(""));

    ASSERT_TRUE(fs_->WriteAll(PathOf("file"), "x"));
    EXPECT_FALSE(fs_->MakeDirs(PathOf("file")));
    EXPECT_FALSE(fs_->MakeDirs(PathOf("file/sub")));
}

TEST(ParentDirectory, OfEveryShapeOfPath) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/data/tapsphere/store.txt", "/data/tapsphere"},
        {"rel/store.txt", "rel"},
        {"store.txt", ""},
        {"", ""},
        {"/store.txt", "/"},
        {"/", "/"},
        {"a/b/", "a"},
        {"a//b", "a"},
    };
    for (const auto& [path, parent] : cases) EXPECT_EQ(ParentDirectory(path), parent) << path;
}

// Sets and clears environment variables for one test and puts the old values back after.
class ScopedEnv {
public:
    explicit ScopedEnv(std::vector<std::string> names) : names_(std::move(names)) {
        for (const auto& n : names_) {
            const char* v = std::getenv(n.c_str());
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    ~ScopedEnv() {
        for (size_t i = 0; i < names_.size(); ++i) Set(names_[i], saved_[i]);
    }
    static void Set(const std::string& name, const std::optional<std::string>& value) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }

private:
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> saved_;
};

TEST(ResolveDataDirectory, OverrideThenOwnVariableThenXdgThenHome) {
    struct Case {
        std::string override_dir;
        std::optional<std::string> own, xdg, home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/flag", "/own", "/xdg", "/home/p", "/flag"},
        {"", "/own", "/xdg", "/home/p", "/own"},
        {"", "", "/xdg", "/home/p", "/xdg/tapsphere"},           // an empty variable counts as unset
        {"", std::nullopt, "/xdg/", "/home/p", "/xdg/tapsphere"},
        {"", std::nullopt, "relative/xdg", "/home/p", "/home/p/.local/share/tapsphere"},
        {"", std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share/tapsphere"},
        {"", std::nullopt, "", "/home/p/", "/home/p/.local/share/tapsphere"},
    };
    ScopedEnv restore({"TAPSPHERE_DATA_DIR", "XDG_DATA_HOME", "HOME"});
    for (const auto& c : cases) {
        ScopedEnv::Set("TAPSPHERE_DATA_DIR", c.own);
        ScopedEnv::Set("XDG_DATA_HOME", c.xdg);
        ScopedEnv::Set("HOME", c.home);
        EXPECT_EQ(ResolveDataDirectory(c.override_dir), c.expected) << c.expected;
    }
}

}  // namespace
}  // namespace ts

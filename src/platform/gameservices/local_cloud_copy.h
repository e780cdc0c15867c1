#pragma once
// The cloud key store of the desktop's local game services: the values the game backs up are
// kept in one checked file of the data directory, so a backup and a restore do what they say
// without an account. Copying the file to another data directory is how a second machine gets
// the copy. A garbled or truncated file reads as an empty copy and is replaced by the next backup.
#include <map>
#include <string>

namespace ts {

class FileSystem;
class SaveWriter;

class LocalCloudCopy {
public:
    static constexpr const char* kFileName = "CloudCopy.store";

    LocalCloudCopy(FileSystem& files, const std::string& dataDirectory, SaveWriter* writer = nullptr);

    std::string Get(const std::string& key) const;              // empty when none
    void Set(const std::string& key, const std::string& value); // written at once (on the writer's thread when there is one)
    const std::string& Path() const { return path_; }

private:
    void Load();
    void Save();

    FileSystem& files_;
    SaveWriter* writer_;
    std::string path_;
    std::map<std::string, std::string> values_;
};

}  // namespace ts

// The desktop's cloud key store, kept in a file of the data directory.
#include "platform/gameservices/local_cloud_copy.h"

#include "platform/engine/log.h"
#include "platform/files/file_system.h"
#include "platform/files/save_writer.h"
#include "platform/store/store_format.h"

namespace ts {

// Reads the file into a map at construction, answers Get from that map and rewrites the whole file
// after a Set that changes something. Memory therefore holds a new value before the disk does, and
// a failed write does not take it back.
LocalCloudCopy::LocalCloudCopy(FileSystem& files, const std::string& dataDirectory, SaveWriter* writer)
    : files_(files), writer_(writer), path_(dataDirectory + "/" + kFileName) {
    Load();
}

void LocalCloudCopy::Load() {
    const auto text = files_.ReadAll(path_);
    if (!text) return;
    const auto decoded = DecodeStore(*text);
    if (!decoded) {
        Log::Warn("cloud copy: {} does not read as a copy; it is left out", path_);
        return;
    }
    // Entries that are not strings are passed over, so the next Save leaves them out of the file.
    for (const auto& [key, value] : *decoded)
        if (const auto* s = std::get_if<std::string>(&value)) values_[key] = *s;
}

std::string LocalCloudCopy::Get(const std::string& key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

void LocalCloudCopy::Set(const std::string& key, const std::string& value) {
    if (key.empty()) return;
    if (const auto it = values_.find(key); it != values_.end() && it->second == value) return;
    values_[key] = value;
    Save();
}

void LocalCloudCopy::Save() {
    StoreValues values;
    for (const auto& [key, value] : values_) values.emplace(key, value);
    std::string text = EncodeStore(values);
    if (writer_) {
        // The job owns its path and text and reads no member, so values_ may change while it
        // waits. Replacing an older queued job loses nothing, since text holds every value.
        writer_->SubmitState(path_, path_, [path = path_, text = std::move(text)](FileSystem& files, std::string& failed) {
            return ReplaceFile(files, path, text, failed);
        });
        return;
    }
    std::string failed;
    if (!ReplaceFile(files_, path_, text, failed)) Log::Warn("cloud copy: could not save {} ({})", path_, failed);
}

}  // namespace ts

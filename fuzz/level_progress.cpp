// The level-progress file and its guard keys ("LevelDataHash", the pending checksum and the undo
// copy) on hostile bytes: a second start check leaves the level file as the first left it, and a record saved after any start is
// read back and survives the next start.
#include "check.h"
#include "memory_files.h"
#include "platform/engine/log.h"
#include "platform/store/key_value_store.h"
#include "build_settings/build_settings.h"
#include "checksums/hashing.h"
#include "services/level_data.h"
#include "services/persisted_keys.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace ts;

namespace {

constexpr size_t kMaxLevelFile = 64 * 1024;   // the worlds a file could hold, and then some

// Input: level file bytes, then after a 0xFF separator the three guard keys split by 0xFE.
void Lay(fuzz::MemoryFiles& files, KeyValueStore& store, std::string_view input, const std::string& levelPath) {
    const size_t cut = input.find('\xFF');
    files.files[levelPath] = std::string(input.substr(0, std::min(cut, kMaxLevelFile)));
    if (cut == std::string_view::npos) return;
    std::string_view keys = input.substr(cut + 1);
    const std::string_view names[] = {keys::kLevelDataHash.name, keys::kLevelDataHashNext.name, keys::kLevelDataUndo.name};
    for (std::string_view name : names) {
        const size_t end = keys.find('\xFE');
        store.SetString(name, keys.substr(0, end));
        keys = end == std::string_view::npos ? std::string_view() : keys.substr(end + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetLevel(LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string packId = DefaultBuildSettings().packId;
    fuzz::MemoryFiles files;
    KeyValueStore store(files, "d/prefs.store");
    LevelDataStore levels(files, store, "d", packId, GameHashing());
    Lay(files, store, input, levels.LevelDataPath());
    store.Flush();

    levels.OpenLevelDataFile();
    const std::string afterFirst = files.files[levels.LevelDataPath()];
    LevelDataStore second(files, store, "d", packId, GameHashing());
    second.OpenLevelDataFile();
    TS_FUZZ_CHECK(files.files[levels.LevelDataPath()] == afterFirst, "a second start check changed the level file again");

    const int world = size > 0 ? data[0] % 8 : 1;
    const WorldRecord saved{static_cast<int>(size % 100) + 1, 100, static_cast<int>(size % 7)};
    second.SaveWorldRecord(world, saved.currentLevel, saved.maxLevel, saved.frontierAttempts, true);
    TS_FUZZ_CHECK(second.LoadWorldRecord(world) == saved, "a saved record does not read back");

    LevelDataStore restarted(files, store, "d", packId, GameHashing());
    restarted.OpenLevelDataFile();
    TS_FUZZ_CHECK(restarted.LoadWorldRecord(world) == saved, "a saved record did not survive the next start");
    return 0;
}

// The save store's loader on hostile bytes: a file that decodes round-trips exactly; a file that
// does not is set aside byte for byte and the previous good copy is what the game gets.
#include "check.h"
#include "memory_files.h"
#include "platform/engine/log.h"
#include "platform/store/key_value_store.h"
#include "platform/store/store_format.h"

#include <cstdint>
#include <string>

using namespace ts;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetLevel(LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto decoded = DecodeStore(bytes);
    if (decoded) {
        const std::string again = EncodeStore(*decoded);
        const auto redecoded = DecodeStore(again);
        TS_FUZZ_CHECK(redecoded && *redecoded == *decoded, "encode(decode(file)) does not decode to the same values");
        TS_FUZZ_CHECK(EncodeStore(*redecoded) == again, "the encoding is not canonical");
    }

    fuzz::MemoryFiles files;
    StoreValues good{{"COINS", 7}, {"game_language", std::string("DE")}};
    files.files["d/prefs.store"] = bytes;
    files.files["d/prefs.store.bak"] = EncodeStore(good);
    KeyValueStore store(files, "d/prefs.store");
    TS_FUZZ_CHECK(store.Load(), "a load with a good previous copy failed");
    const StoreValues& expected = decoded ? *decoded : good;
    auto entries = store.Entries();
    TS_FUZZ_CHECK(entries.size() == expected.size(), "the loaded store has other keys than the file it came from");
    if (!decoded)
        TS_FUZZ_CHECK(files.files.count("d/prefs.store.corrupt") && files.files["d/prefs.store.corrupt"] == bytes,
                      "a rejected file was not kept byte for byte");

    // Whatever was loaded survives a save and a restart.
    store.SetInt("fuzz-probe", 1);
    TS_FUZZ_CHECK(store.Flush(), "a flush to memory failed");
    KeyValueStore restarted(files, "d/prefs.store");
    TS_FUZZ_CHECK(restarted.Load(), "the saved store does not load");
    TS_FUZZ_CHECK(restarted.Entries() == store.Entries(), "a restart does not give back what was saved");
    return 0;
}

#pragma once
// Progress: the saved progress of every world, through the level store bound to the running
// engine's files, the pack id and the storage mode. GlobalHelper offers it under its own names.
#include "services/level_data.h"
#include "services/static_state.h"

#include <memory>
#include <string>

namespace ts {

class Progress {
public:
    struct Statics {
        std::string levelDataPath;
        std::unique_ptr<LevelDataStore> levelData;
        const void* levelDataOwner = nullptr;   // the file system the store was made for
        std::string levelDataPack;              // and the pack id
    };
    static inline StaticState<Statics> statics{"Progress"};

    // Made on first use, and again when the engine's files, the pack id or the mode moved on.
    static LevelDataStore& Store(bool levelFileMode);
};

}  // namespace ts

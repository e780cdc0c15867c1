// The level store of the running engine.
#include "services/progress.h"

#include "platform/engine/engine.h"
#include "services/global_game_helper.h"
#include "services/hashing.h"
#include "services/persisted_keys.h"

namespace ts {

// Hands out one cached level store, rebuilt when the file system, path, storage mode or pack id
// differs from what it was made with. A rebuild destroys the previous store, so a reference from
// an earlier call must not be kept across a later one; alternating modes rebuild it every time.
LevelDataStore& Progress::Store(bool levelFileMode) {
    Engine& engine = Engine::Get();
    Statics& s = statics.value;
    const std::string path = engine.DataDirectory() + "/" + std::string(kLevelDataFileName);
    // Serves only as an identity to compare; it is never dereferenced.
    const void* owner = &engine.files();
    if (!s.levelData || s.levelDataOwner != owner || s.levelData->LevelDataPath() != path ||
        s.levelData->UsesLevelDataFile() != levelFileMode || s.levelDataPack != GlobalGameHelper::packId) {
        s.levelData = std::make_unique<LevelDataStore>(engine.files(), engine.prefs(), engine.DataDirectory(),
                                                       GlobalGameHelper::packId, GameHashing(), levelFileMode);
        s.levelDataOwner = owner;
        s.levelDataPack = GlobalGameHelper::packId;
    }
    s.levelDataPath = s.levelData->LevelDataPath();
    return *s.levelData;
}

}  // namespace ts

#include "services/global_helper.h"

#include "platform/ads/ad_service.h"
#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/share/share_sheet.h"
#include "services/global_game_helper.h"
#include "services/hashing.h"
#include "services/md5_hex.h"
#include "services/persisted_keys.h"
#include "services/vexa_global_config.h"

#include <chrono>
#include <cmath>

namespace ts {

// --- Creation and start ---

void GlobalHelper::Awake() { ClaimInstance(Instance, *this, InstanceLifetime::Run); }

void GlobalHelper::Update() {
    if (!Instance) Instance = Ref<GlobalHelper>(this);
}

void GlobalHelper::Start() {
    if (Instance.get() != this) return;
    OpenLevelDataFile();          // also fixes levelDataPath
    coinCache = Prefs().GetInt(keys::kCoins.name, keys::kCoins.missing);
    SetUpAdvertising();
    Share();
}

GlobalHelper::Switches GlobalHelper::Current() {
    if (GlobalHelper* g = Instance.get())
        return {g->adsEnabled, g->interstitialEnabled, g->bannerEnabled, g->seedInterstitialCounter, g->useLevelDataFile};
    return {true, true, true, true, true};
}

// --- Saved progress ---

LevelDataStore& GlobalHelper::LevelData() {
    Engine& engine = Engine::Get();
    const bool fileMode = Current().levelFile;
    const std::string path = engine.DataDirectory() + "/" + std::string(kLevelDataFileName);
    // The store binds the engine's files, the pack id and the mode: rebuild when any moved on.
    const void* owner = &engine.files();
    if (!levelData_ || levelDataOwner_ != owner || levelData_->LevelDataPath() != path ||
        levelData_->UsesLevelDataFile() != fileMode || levelDataPack_ != GlobalGameHelper::packId) {
        levelData_ = std::make_unique<LevelDataStore>(engine.files(), engine.prefs(), engine.DataDirectory(),
                                                      GlobalGameHelper::packId, GameHashing(), fileMode);
        levelDataOwner_ = owner;
        levelDataPack_ = GlobalGameHelper::packId;
    }
    levelDataPath = levelData_->LevelDataPath();
    return *levelData_;
}

WorldRecord GlobalHelper::LoadWorldRecord(int world) { return LevelData().LoadWorldRecord(world); }

void GlobalHelper::SaveWorldRecord(int world, int currentLevel, int maxLevel, int frontierAttempts, bool refresh) {
    LevelData().SaveWorldRecord(world, currentLevel, maxLevel, frontierAttempts, refresh);
}

void GlobalHelper::StoreLevelDataHash() { LevelData().StoreLevelDataHash(); }
bool GlobalHelper::VerifyLevelData(bool reset) { return LevelData().VerifyLevelData(reset); }
void GlobalHelper::OpenLevelDataFile() { LevelData().OpenLevelDataFile(); }

// --- Coins and unlocked sticks ---

int GlobalHelper::GetCoins() {
    if (coinCache < 0) coinCache = Prefs().GetInt(keys::kCoins.name, keys::kCoins.missing);
    return coinCache;
}

void GlobalHelper::AddCoins(int amount) {
    if (amount == 0) return;   // callers use 0 only to refresh a label
    coinCache = GetCoins() + amount;
    Prefs().SetInt(keys::kCoins.name, coinCache);
    Prefs().Flush();
}

std::string GlobalHelper::UnlockedSticks() {
    return Prefs().GetString(keys::kStickUnlocked.name, keys::kStickUnlocked.missing);
}

bool GlobalHelper::IsStickUnlocked(int stick) {
    return UnlockedSticks().find(fmt::format(",{},", stick)) != std::string::npos;
}

void GlobalHelper::UnlockStick(int stick) {
    if (IsStickUnlocked(stick)) return;
    std::string list = UnlockedSticks();
    if (list.empty() || list.back() != ',') list.push_back(',');   // keep the list comma-framed
    Prefs().SetString(keys::kStickUnlocked.name, fmt::format("{}{},", list, stick));
}

// --- Shared helpers ---

int GlobalHelper::RandomRangeExcept(int current, int max, int min) {
    Random& random = Engine::Get().random;
    if (current < min) return random.Range(min, max + 1);
    const int r = random.Range(min, max);   // min .. max - 1
    return r == current ? max : r;
}

float GlobalHelper::WrapValue(float value, float period, int mode) {
    const float w = value - std::floor(value / period) * period;
    if (mode == -1 && w > 0) return w - period;
    if (mode == 1 && w < 0) return w + period;
    return w;
}

int32_t GlobalHelper::UnixSeconds() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    return static_cast<int32_t>(seconds);
}

std::vector<Ref<Object>> GlobalHelper::CopyObjectList(const std::vector<Ref<Object>>& list) { return list; }

bool GlobalHelper::IsApplePlatform() { return Engine::Exists() && Engine::Get().device().IsApple(); }

uint32_t GlobalHelper::HashText(std::string_view text) { return ts::HashText(text); }
std::string GlobalHelper::CheckDigits(std::string_view text) { return ts::CheckDigits(text); }
std::string GlobalHelper::Md5Hex(std::string_view text) { return ts::Md5Hex(text); }

std::vector<int> GlobalHelper::PickDistinct(int min, int max, int count) {
    Random& random = Engine::Get().random;
    return ts::PickDistinct(min, max, count, [&](int n) { return random.Range(0, n); });
}

std::vector<int> GlobalHelper::PickDistinctHashed(int min, int max, int count, std::string_view key) {
    return ts::PickDistinctHashed(min, max, count, key);
}

}  // namespace ts

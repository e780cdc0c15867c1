// GlobalHelper's life, its switches, progress and coins, and the small shared helpers.
#include "services/global_helper.h"

#include "platform/ads/ad_service.h"
#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "services/global_game_helper.h"
#include "checksums/hashing.h"
#include "checksums/md5_hex.h"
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
    // Only the live instance may open the save and set up the services.
    if (Instance.get() != this) return;
    LevelData().OpenLevelDataFile();   // also fixes levelDataPath
    Wallet::ReadCoins();
    SetUpAdvertising();
    Sharing::Sheet();
}

// Reads the live object's fields on each call, so a changed switch counts from the next call. The
// values must stay in the order of the Switches members.
GlobalHelper::Switches GlobalHelper::Current() {
    if (GlobalHelper* g = Instance.get())
        return {g->adsEnabled, g->interstitialEnabled, g->bannerEnabled, g->seedInterstitialCounter, g->useLevelDataFile};
    return {true, true, true, true, true};
}

// --- Saved progress ---

LevelDataStore& GlobalHelper::LevelData() { return Progress::Store(Current().levelFile); }

// --- Shared helpers ---

int GlobalHelper::RandomRangeExcept(int current, int max, int min) {
    Random& random = Engine::Get().random;
    // A current below min, such as -1, excludes nothing, so the whole range min .. max is open.
    if (current < min) return random.Range(min, max + 1);
    const int r = random.Range(min, max);   // min .. max - 1
    // The draw leaves out max, which then stands in for current. With 0 .. 4 and current 2, the
    // draw is 0 .. 3 and a 2 becomes 4, so the four allowed values stay equally likely.
    return r == current ? max : r;
}

float GlobalHelper::WrapValue(float value, float period, int mode) {
    // For a positive period this lands in 0 up to, but not including, period; mode -1 moves it to
    // above -period up to 0. With period 360, -30 gives 330, or -30 in mode -1. The period must
    // not be 0.
    const float w = value - std::floor(value / period) * period;
    if (mode == -1 && w > 0) return w - period;
    if (mode == 1 && w < 0) return w + period;
    return w;
}

int32_t GlobalHelper::UnixSeconds() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    // Signed 32 bits hold seconds up to 2147483647.
    return static_cast<int32_t>(seconds);
}

// The caller gets its own list, but its entries refer to the same objects.
std::vector<Ref<Object>> GlobalHelper::CopyObjectList(const std::vector<Ref<Object>>& list) { return list; }

bool GlobalHelper::IsApplePlatform() { return Engine::Exists() && Engine::Get().device().IsApple(); }

// The ts:: prefix is needed here and in the next two: without it the name finds this member, which
// would call itself forever.
uint32_t GlobalHelper::HashText(std::string_view text) { return ts::HashText(text); }
std::string GlobalHelper::CheckDigits(std::string_view text) { return ts::CheckDigits(text); }
std::string GlobalHelper::Md5Hex(std::string_view text) { return ts::Md5Hex(text); }

std::vector<int> GlobalHelper::PickDistinct(int min, int max, int count) {
    Random& random = Engine::Get().random;
    // Draws from the engine's shared random, so an engine must be running; the hashed form below
    // passes only a key.
    return ts::PickDistinct(min, max, count, [&](int n) { return random.Range(0, n); });
}

std::vector<int> GlobalHelper::PickDistinctHashed(int min, int max, int count, std::string_view key) {
    return ts::PickDistinctHashed(min, max, count, key);
}

}  // namespace ts

/*
 * Supplies game-wide numbers and texts, fits the main camera to narrow screens and merges saved
 * progress with its cloud copy. The component itself only fills the shared packId and
 * screenHeightUnits; the other operations are static and read the configuration, the engine or the
 * saved values directly. Cloud merging goes one way, upward: stick ids are added, and the highest
 * world and the level maxima are only replaced by larger numbers. Pushing the levels pulls first,
 * so the uploaded text is built from records that are already merged.
 */
#include "services/global_game_helper.h"

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "services/global_helper.h"
#include "services/global_market_helper.h"
#include "services/persisted_keys.h"
#include "services/stick_list.h"
#include "services/text_parse.h"
#include "services/vexa_global_config.h"

#include <algorithm>

#include <fmt/format.h>

namespace ts {

namespace {

int ParseDecimal(std::string_view text) { return ParseInt(text).value_or(0); }   // 0 when empty or not a number

// The highest open world; a tampered "WorldMax" must not send the merge over a billion worlds.
int OpenWorldMax(KeyValueStore& prefs) {
    // Negative values become 0, so the loops that run from 0 up to this result still visit world
    // 0.
    return std::clamp(Get(prefs, keys::kWorldMax), 0, GlobalGameHelper::WorldCount);
}

}  // namespace

void GlobalGameHelper::Awake() {
    if (!ClaimInstance(Instance, *this, InstanceLifetime::Run)) return;
    // The level pack is a configured text of the build; it is chosen once per process.
    if (packId.empty()) packId = DefaultBuildSettings().packId;
}

void GlobalGameHelper::Start() {
    // A helper that is not the live Instance must not write the shared measurement.
    if (Instance.get() != this) return;
    const Screen& screen = Engine::Get().screen;
    // A 1080 x 1920 screen gives 1920 / 1080 * 1024, about 1820 units. A width of 0 is taken as 1
    // to avoid dividing by zero.
    screenHeightUnits = static_cast<float>(screen.height) / static_cast<float>(std::max(screen.width, 1)) *
                        static_cast<float>(ReferenceWidth);
}

void GlobalGameHelper::Update() {
    if (!Instance) Instance = Ref<GlobalGameHelper>(this);
}

// --- Prices and rewards ---

int GlobalGameHelper::WorldUnlockPrice(int world) { return world == 1 ? 5 : std::min(25 * world, 100); }
// Stick 0 costs 25, stick 1 costs 50, and from stick 3 on the price stays at 100.
int GlobalGameHelper::StickPrice(int stick) { return std::min(25 * stick + 25, 100); }
int GlobalGameHelper::GetVideoRewardCoins() { return VexaGlobalConfig::Current().videoRewardCoins; }

// --- Texts and links ---

std::string GlobalGameHelper::GetShareText() { return VexaGlobalConfig::Current().GetShareText(); }

std::string GlobalGameHelper::GetStoreLink() {
    const auto& links = VexaGlobalConfig::Current().storeLinks;
    // Without an engine the platform cannot be asked, so entry 0 is used.
    const size_t entry = Engine::Exists() && Engine::Get().device().IsAndroid() ? 1 : 0;
    // A configuration with too few links gives an empty string instead of an out-of-range read.
    return entry < links.size() ? links[entry] : std::string();
}

// --- Camera ---

Camera* GlobalGameHelper::MainCamera() {
    Camera* found = nullptr;
    // The callback cannot end the walk, so the test of found is what keeps the first match.
    Engine::Get().world.Each<Camera>([&](Camera& c) {
        if (!found && c.isMain && c.enabled && c.object().ActiveInHierarchy()) found = &c;
    });
    return found;
}

float GlobalGameHelper::FitCameraToAspect(float base, float target, bool perspective) {
    Camera* camera = MainCamera();
    // A base near 0 means "start from the camera's current value". Since the result is written
    // back below, repeating such a call on a narrow screen starts from the widened value.
    if (base < 0.001f && camera) base = perspective ? camera->fieldOfView : camera->orthographicSize;
    const Screen& screen = Engine::Get().screen;
    const double a = static_cast<double>(screen.width) / static_cast<double>(std::max(screen.height, 1));
    if (a > 0.75) return base;
    const double t = target == -1.f ? base * 1.624 : target;
    // Linear between aspect 0.75, which gives base, and 1125 / 2436, which gives t; narrower
    // screens go beyond t. With base 5, no target and a 9:16 screen, t is 8.12, the fraction is
    // about 0.65 and the result about 7.03.
    const double v = base + (t - base) * (a - 0.75) / (1125.0 / 2436.0 - 0.75);
    if (camera) (perspective ? camera->fieldOfView : camera->orthographicSize) = static_cast<float>(v);
    return static_cast<float>(v);
}

void GlobalGameHelper::PlaceMenuCamera(int mode) {
    if (mode != 1) return;
    Camera* camera = MainCamera();
    if (!camera) return;
    Transform& t = camera->transform();
    t.SetPosition({0, 12, 12});
    const Vec3 e = t.LocalEulerAngles();
    // Turns by the difference to (30, 180, 0), so angles that already read so give a zero turn.
    t.Rotate({30 - e.x, 180 - e.y, -e.z}, false);
}

// --- Cloud copy ---

std::string GlobalGameHelper::MergeStickLists(std::string local, const std::string& cloud) {
    for (std::string_view entry : SplitCommas(cloud)) {
        if (entry.empty()) continue;
        // Tests the growing list, so an id repeated in the cloud text is added once.
        if (StickListHas(local, entry)) continue;
        AppendToStickList(local, entry);
    }
    return local;
}

void GlobalGameHelper::PushCloudCopy(int part) {
    KeyValueStore& prefs = Prefs();
    if (part == 0) {
        std::string s = Get(prefs, keys::kStickUnlocked);
        const std::string c = GlobalMarketHelper::GetCloudValue("StickUnlocked");
        if (!c.empty()) s = MergeStickLists(s, c);
        GlobalMarketHelper::SetCloudValue("StickUnlocked", s);
    } else if (part == 1) {
        const int w = Get(prefs, keys::kWorldMax);
        // Uploads only a larger number; an empty or unreadable cloud value counts as 0.
        if (ParseDecimal(GlobalMarketHelper::GetCloudValue("WorldMax")) < w)
            GlobalMarketHelper::SetCloudValue("WorldMax", std::to_string(w));
    } else if (part == 2) {
        PullCloudCopy();
        std::string d;
        // Read after the pull, which may have raised "WorldMax".
        const int e = OpenWorldMax(prefs);
        for (int world = 0; world <= e; ++world) d += std::to_string(GlobalHelper::LoadWorldRecord(world).maxLevel) + ",";
        GlobalMarketHelper::SetCloudValue("WorldLevelData", d);
    }
}

void GlobalGameHelper::PullCloudCopy() {
    KeyValueStore& prefs = Prefs();
    const std::string cloudSticks = GlobalMarketHelper::GetCloudValue("StickUnlocked");
    if (!cloudSticks.empty())
        prefs.SetString(keys::kStickUnlocked.name,
                        MergeStickLists(Get(prefs, keys::kStickUnlocked), cloudSticks));
    const int cloudWorldMax = ParseDecimal(GlobalMarketHelper::GetCloudValue("WorldMax"));
    if (Get(prefs, keys::kWorldMax) < cloudWorldMax) Set(prefs, keys::kWorldMax, cloudWorldMax);

    const int e = OpenWorldMax(prefs);
    int sum = 0, last = -1;
    bool changed = false;
    const std::string levels = GlobalMarketHelper::GetCloudValue("WorldLevelData");
    if (!levels.empty()) {
        const auto parts = SplitCommas(levels);
        // The position in the text is the world number, starting with world 0.
        for (int h = 0; h <= e && h < static_cast<int>(parts.size()); ++h) {
            if (parts[h].empty()) continue;
            const int l = ParseDecimal(parts[h]);
            const WorldRecord r = GlobalHelper::LoadWorldRecord(h);
            if (r.maxLevel < l) {
                // With local maximum 7 and cloud 12, 12 is saved and 11 joins the sum; current
                // level and attempts stay local. The hash is stored once after the loop.
                GlobalHelper::SaveWorldRecord(h, r.currentLevel, l, r.frontierAttempts, false);
                sum += l - 1;
                changed = true;
            } else {
                sum += r.maxLevel - 1;
            }
            last = h;
        }
        if (changed) GlobalHelper::StoreLevelDataHash();
    }
    // Worlds past the last one read from the cloud count from their local records; with no cloud
    // text, last is -1 and this covers them all.
    for (int h = last + 1; h <= e; ++h) sum += GlobalHelper::LoadWorldRecord(h).maxLevel - 1;
    Set(prefs, keys::kTotalLevel, sum);
    prefs.Flush();
}

}  // namespace ts

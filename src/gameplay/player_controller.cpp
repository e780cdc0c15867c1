// The play controller: scene start, attempts and the stick.
#include "gameplay/player_controller.h"

#include "platform/engine/instance_rule.h"

#include "gameplay/block_manager.h"
#include "gameplay/level_layout.h"
#include "gameplay/main_screen.h"
#include "services/match_flags.h"
#include "gameplay/motion_rules.h"
#include "gameplay/score_manager.h"
#include "platform/store/key_value_store.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"
#include "text/text_parse.h"
#include "services/vexa_global_config.h"
#include "services/resource_paths.h"
#include "services/saturating.h"
#include "services/view_settings.h"

#include <fmt/format.h>

namespace ts {
namespace {

constexpr float kTargetFov = 90;         // the camera widens toward this on narrow screens
constexpr int kTargetOverLevel = 20;     // a level is won with level + this many dots
constexpr int kFewPlays = 6;             // below this many plays the start hint always shows
constexpr int kNoStickSpawned = -2;

// A stick id as the templates know it; anything else (a tampered "StickId") is stick 0.
int ValidStickId(int id) {
    return id >= 0 && id < GlobalGameHelper::StickCount ? id : 0;
}

const std::string& PackId() {
    return GlobalGameHelper::packId.empty() ? DefaultBuildSettings().packId : GlobalGameHelper::packId;
}

}  // namespace

MainScreen* PlayerController::Screen() const { return screen.get(); }

GameState PlayerController::CurrentGameState() const {
    const MainScreen* s = Screen();
    if (!s) return GameState::Menu;
    // A match's attempt counts as running from its start, but its level waits like a solo one
    // until the run begins: no wall of the build or the countdown can end it, no dot is taken.
    if (!Solo() && s->gameState == GameState::Running && playPhase != PlayPhase::Running) return GameState::Ready;
    return s->gameState;
}

// ---- Lifecycle ---------------------------------------------------------------------------------

void PlayerController::Awake() {
    ClaimInstance(Instance, *this, InstanceLifetime::Scene);
    level.listener = this;
    if (Instance.get() == this) MatchFlags::play = this;
}

void PlayerController::OnDestroy() {
    recorder.SceneEnds();
    if (Instance.get() == this) Instance = nullptr;
    if (MatchFlags::play == this) MatchFlags::play = nullptr;
}

void PlayerController::Start() {
    if (MainScreen* s = Screen()) s->TweenBackgroundColor(MainScreen::kKeepColor, 0);
    if (hintPanel) {
        hintPanel->transform.SetLocalScale({1, 1, 1});
        hintPanel->SetActive(false);
    }
    LoadWorldAndLevel();
    levelFilePath = E().DataDirectory() + "/" + WorldLevelFileName(currentWorld);
    ReadUnlockedSticks();
    ScoreManager::onScoreChanged = [](int score) {
        if (Instance) Instance->OnScoreChanged(score);
    };
    FindNextStickPrice();
    worldMax = Prefs().Get(keys::kWorldMax);
    if (hintPriceLabel) hintPriceLabel->SetText(fmt::format("C-{}", VexaGlobalConfig::Current().hintCost));
    if (sceneCamera)
        sceneCamera->fieldOfView = GlobalGameHelper::FitCameraToAspect(sceneCamera->fieldOfView, kTargetFov, true);
    if (cellContainer) homePosition = cellContainer->transform.Position();
    if (worldBall && !ballMaterials.empty())
        if (auto* renderer = worldBall->GetInChildren<MeshRenderer>(true))
            renderer->material = ballMaterials[static_cast<size_t>(currentWorld) < ballMaterials.size() ? currentWorld : 0];
    RegisterRewardRoute();
}

void PlayerController::RegisterRewardRoute() {
    RewardRoute& route = GlobalHelper::rewardRoute;
    route.owner = Ref<Component>(this);
    route.continueAttempt = [] { if (Instance) Instance->ContinueAttempt(); };
    route.openResultPanel = [] {
        if (Instance)
            if (MainScreen* s = Instance->Screen()) s->ShowResult();
    };
    route.addHints = [](int hints) { if (Instance) Instance->AddHints(hints); };
}

void PlayerController::LoadWorldAndLevel() {
    currentWorld = GlobalGameHelper::StoredWorld(Prefs());
    const WorldRecord record = GlobalHelper::LoadWorldRecord(currentWorld);
    currentLevel = record.currentLevel < 1 ? 1 : record.currentLevel;
    maxLevel = record.maxLevel;
    frontierAttempts = record.frontierAttempts;
    levelDescription = LevelDescription(currentWorld, currentLevel, PackId());
    RefreshHintButton();
}

void PlayerController::ReadUnlockedSticks() {
    unlockedText = Prefs().Get(keys::kStickUnlocked);
    unlockedSticks = ReadStickList(unlockedText);
}

void PlayerController::FindNextStickPrice() {
    for (int i = 0; i < GlobalGameHelper::StickCount; ++i) {
        if (!StickListHas(unlockedText, i)) {
            nextStickPrice = GlobalGameHelper::StickPrice(i);
            return;
        }
    }
}

// ---- Attempt start -----------------------------------------------------------------------------

void PlayerController::StartAttempt() {
    MainScreen* s = Screen();
    if (!s || InPlay(s->gameState) || s->startAllowed <= 0) return;
    if (Solo()) LoadWorldAndLevel();
    if (Solo()) recorder.LevelFor(currentWorld, currentLevel);
    watchedAttempt_ = Solo() && recorder.Armed();
    const bool rebuild = !level.cells.empty();
    s->EnterPlay();
    succeeded = 0;
    const bool keepMatchStick = !Solo() && MatchFlags::matchPhase != MatchPhase::Idle && spawnedStickId != kNoStickSpawned;
    if (!keepMatchStick) attemptStickId = Solo() ? recorder.StickFor(ChooseStick()) : ChooseStick();
    if (ScoreManager::Instance) ScoreManager::Instance->ResetCounters();
    if (stickHolder) {
        const std::vector<Object*> old = stickHolder->Children();   // the old stick, peer avatars
        for (Object* child : old) object().world().Destroy(child);
    }
    SetLabels();
    if (Solo()) recorder.DescriptionFor(levelDescription);
    startTapKept_ = false;
    attemptStartFrame_ = GameTime().FrameCount();
    buildSeconds_ = recorder.QuickBuildFor(QuickRetry()) ? motion::kQuickBuildTime : motion::kBuildTime;
    playPhase = PlayPhase::Building;
    spinSpeed = motion::StartSpinSpeed(currentLevel);
    maxSpinSpeed = baseMaxSpinSpeed;
    SpawnStick(attemptStickId);
    // While the old level sinks the new stick would stand in the wall the last one hit: it comes
    // with the new level, on its start cell.
    if (stick && !level.cells.empty()) stick->SetActive(false);
    level.collectEffectTemplate = collectEffectTemplate;
    // A build still running from an aborted attempt must not finish into this one.
    if (buildRoutine) StopRoutine(buildRoutine);
    buildRoutine = StartRoutine(BuildLevelRoutine());
    if (endRoutine) StopRoutine(endRoutine);   // a quick restart: the old end must not open its panels
    // A colour change still running on the camera ends on its palette colour, not half-way.
    if (sceneCamera) E().tweens.Kill(sceneCamera->object(), true);
    s->SetGameState(GameState::Running);
    continuesAllowed = continuesUsed = 0;
    maxContinues = 1;
    continueScoreStep = 10000;
    CountFrontierAttempt();
    SetBannerForStart();
    if (Solo()) {
        ShowStartHint();
        s->SetGameState(GameState::Ready);
        recorder.Begin(*this, rebuild, buildSeconds_ == motion::kQuickBuildTime);
    } else {
        recorder.SceneEnds();
        s->SetGameState(GameState::Running);
        s->ShowPanelObject(PanelObject::Match);
    }
}

bool PlayerController::QuickRetry() const { return Solo() && ViewSettings::QuickRetry(Prefs()); }

void PlayerController::SetLabels() {
    const int score = ScoreManager::Instance ? ScoreManager::Instance->score : 0;
    if (currentWorld > 0 && Solo()) {
        if (levelLabel) levelLabel->SetText(fmt::format("{:02}-{:02}", currentWorld, currentLevel));
        if (levelCaption) levelCaption->SetActive(true);
        targetCount = currentLevel == kLastLevel ? 0 : currentLevel + kTargetOverLevel;
        if (remainingLabel) remainingLabel->SetText(fmt::format("{}", targetCount - score));
        if (remainingCaption) remainingCaption->SetActive(targetCount > 0);   // the last level counts the score
        return;
    }
    if (levelLabel) levelLabel->SetText(" ");
    if (levelCaption) levelCaption->SetActive(false);   // no level to name
    if (remainingCaption) remainingCaption->SetActive(false);   // the number is the score
    if (remainingLabel) remainingLabel->SetText("0");
    targetCount = 0;
    if (Solo()) levelDescription = fmt::format("{:.10f}", E().random.Value() * 9.f);   // a fresh arcade layout
}

void PlayerController::CountFrontierAttempt() {
    if (targetCount <= 0 || currentLevel != maxLevel || Watching()) return;
    frontierAttempts = SaturatingAdd(frontierAttempts, 1);
    GlobalHelper::SaveWorldRecord(currentWorld, currentLevel, maxLevel, frontierAttempts, true);
}

void PlayerController::SetBannerForStart() {
    const int plays = GlobalHelper::GetPlayCount();
    if (VexaGlobalConfig::Current().bannerAfterPlaysAtStart >= plays || GlobalHelper::playsSinceInterstitial == -1)
        GlobalHelper::HideBanner();
    else
        GlobalHelper::ShowBanner();
}

void PlayerController::ShowStartHint() {
    if (GlobalHelper::GetPlayCount() < kFewPlays || GlobalHelper::playsSinceInterstitial == -1 || startHintShown) {
        startHintShown = true;
        if (startHintHidden) startHintHidden->SetActive(false);
        if (MainScreen* s = Screen()) s->ShowPanelObject(PanelObject::StartHint);
    }
}

// ---- The stick ---------------------------------------------------------------------------------

int PlayerController::ChooseStick() {
    const int chosen = Prefs().Get(keys::kStickId);
    if (chosen != -1) return ValidStickId(chosen);
    if (unlockedText.empty()) return 0;
    const int count = static_cast<int>(unlockedSticks.size());
    if (count < 3) {   // no stick listed
        Prefs().Set(keys::kStickId, 0);
        Prefs().Flush();
        return 0;
    }
    if (stickOrder.empty() || stickOrderPosition >= static_cast<int>(stickOrder.size()) - 1) {
        stickOrder = GlobalHelper::PickDistinct(1, count - 2, count - 2);
        stickOrderPosition = 0;
    } else {
        stickOrderPosition += 1;
    }
    const int entry = stickOrder[static_cast<size_t>(stickOrderPosition)];
    return ValidStickId(ParseInt(unlockedSticks[static_cast<size_t>(entry)]).value_or(0));
}

void PlayerController::SpawnStick(int id) {
    Prefab prefab = E().resources.LoadPrefab(paths::StickTemplate(id));
    if (!prefab) prefab = E().resources.LoadPrefab(paths::StickTemplate(0));
    Object* made = object().world().Instantiate(prefab, stickHolder.get());
    if (!made) return;
    spawnedStickId = id;
    stick = made;
    made->transform.SetLocalPosition(stickOffset);
    stickBlock = made->GetInChildren<BlockManager>(true);
    if (stickBlock) level.Adopt(*stickBlock);
    if (auto* particles = made->GetInChildren<ParticleSystem>(true)) particles->startSpeed = kStickParticleSpeed;
    if (stickBlock && stickBlock->role == BlockRole::TrailStick && trailTemplate) AttachTrail(*made);
}

// Home would otherwise be an empty ball: the stick the next attempt starts with stands on it.
// It joins no level, so no wall can end anything; the last attempt's walls sink all the same,
// since left standing they would keep the stick, turning about itself, in the wall it hit.
void PlayerController::ShowStickAtHome() {
    const MainScreen* s = Screen();
    if (!level.cells.empty() && !(s && InPlay(s->gameState))) level.ClearForRebuild(motion::kBuildTime);
    if (!stickHolder || (stick && stick->ActiveInHierarchy())) return;
    const int chosen = Prefs().Get(keys::kStickId);
    Prefab prefab = E().resources.LoadPrefab(paths::StickTemplate(chosen >= 0 ? ValidStickId(chosen) : 0));
    if (!prefab) return;
    if (Object* made = object().world().Instantiate(prefab, stickHolder.get())) {
        made->transform.SetLocalPosition(stickOffset);
        stick = made;
    }
}

void PlayerController::AttachTrail(Object& stickObject) {
    const Vec3 scale = stickObject.transform.LocalScale();
    float halfHeight = 0;
    if (auto* renderer = stickObject.GetInChildren<MeshRenderer>(true); renderer && renderer->mesh)
        halfHeight = renderer->mesh->boundsExtents.y;
    Object* made = object().world().Instantiate(trailTemplate, &stickObject);
    if (!made) return;
    trail = made;
    made->transform.SetLocalPosition({0, 0, -(halfHeight * scale.y)});
    auto inverse = [](float v) { return v != 0 ? 1.f / v : 1.f; };
    made->transform.SetLocalScale({inverse(scale.x), inverse(scale.y), inverse(scale.z)});
}

}  // namespace ts

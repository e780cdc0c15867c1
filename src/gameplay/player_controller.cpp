// The play controller: scene start, attempts, the stick and the frame step.
#include "gameplay/player_controller.h"

#include "platform/engine/instance_rule.h"

#include "gameplay/block_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/match_flags.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "platform/store/key_value_store.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "gameplay/level_layout.h"
#include "services/persisted_keys.h"
#include "services/vexa_global_config.h"

#include <fmt/format.h>

#include <charconv>

namespace ts {
namespace {

constexpr float kTargetFov = 90;         // the camera widens toward this on narrow screens

MainController* Main() { return MainController::Instance.get(); }

std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// A stick id as the templates know it; anything else (a tampered "StickId") is stick 0.
int ValidStickId(int id) {
    return id >= 0 && id < GlobalGameHelper::StickCount ? id : 0;
}

const std::string& PackId() {
    return GlobalGameHelper::packId.empty() ? DefaultBuildSettings().packId : GlobalGameHelper::packId;
}

}  // namespace

void PlayerController::ResetStatics() {
    Instance = nullptr;
    currentWorld = currentLevel = maxLevel = frontierAttempts = 0;
    worldMax = targetCount = hintUsed = 0;
    nextStickPrice = 100;
}

// ---- Lifecycle ---------------------------------------------------------------------------------

void PlayerController::Awake() {
    ClaimInstance(Instance, *this, InstanceLifetime::Scene);
}

void PlayerController::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void PlayerController::Start() {
    if (MainController* mc = Main()) mc->TweenBackgroundColor(MainController::kKeepColor, 0);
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
    worldMax = Prefs().GetInt(keys::kWorldMax.name, keys::kWorldMax.missing);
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
    route.openResultPanel = [] { if (MainController::Instance) MainController::Instance->OpenPanel(1); };
    route.addHints = [](int hints) { if (Instance) Instance->AddHints(hints); };
}

void PlayerController::LoadWorldAndLevel() {
    currentWorld = GlobalGameHelper::StoredWorld(Prefs());
    const WorldRecord record = GlobalHelper::LoadWorldRecord(currentWorld);
    currentLevel = record.currentLevel < 1 ? 1 : record.currentLevel;
    maxLevel = record.maxLevel;
    frontierAttempts = record.frontierAttempts;
    levelDescription = LevelDescription(currentWorld, currentLevel, PackId());
}

// "StickUnlocked" is ",id,id,": its split keeps the framing empties at both ends. A text that is
// not framed that way is read as far as it parses and then framed again.
void PlayerController::ReadUnlockedSticks() {
    unlockedText = Prefs().GetString(keys::kStickUnlocked.name, keys::kStickUnlocked.missing);
    unlockedSticks.clear();
    unlockedSticks.emplace_back();
    size_t start = 0;
    if (!unlockedText.empty() && unlockedText.front() == ',') start = 1;
    while (start < unlockedText.size()) {
        const size_t comma = unlockedText.find(',', start);
        const std::string_view entry(unlockedText.data() + start,
                                     (comma == std::string::npos ? unlockedText.size() : comma) - start);
        if (!ParseInt(entry)) break;
        unlockedSticks.emplace_back(entry);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    unlockedSticks.emplace_back();
}

void PlayerController::FindNextStickPrice() {
    for (int i = 0; i < GlobalGameHelper::StickCount; ++i) {
        if (unlockedText.find(fmt::format(",{},", i)) == std::string::npos) {
            nextStickPrice = GlobalGameHelper::StickPrice(i);
            return;
        }
    }
}

// ---- Attempt start -----------------------------------------------------------------------------

void PlayerController::StartAttempt() {
    MainController* mc = Main();
    if (!mc || mc->gameState > 0 || mc->startAllowed <= 0) return;
    if (isTwoPlayer == 0) LoadWorldAndLevel();
    mc->HideOverlayPanels();
    mc->HidePanelObject(0);
    mc->ShowPanelObject(2);
    mc->startAllowed = 0;
    mc->currentPanel = -1;
    succeeded = 0;
    const bool keepMatchStick = isTwoPlayer != 0 && MatchFlags::matchPhase != 0 && spawnedStickId != -2;
    if (!keepMatchStick) attemptStickId = ChooseStick();
    if (ScoreManager::Instance) ScoreManager::Instance->ResetCounters();
    if (stickHolder) {
        const std::vector<Object*> old = stickHolder->Children();   // the old stick, peer avatars
        for (Object* child : old) object().world().Destroy(child);
    }
    SetLabels();
    playPhase = -1;
    spinSpeed = static_cast<float>(currentLevel) / 200.f + 1.f;
    maxSpinSpeed = baseMaxSpinSpeed;
    SpawnStick(attemptStickId);
    // A build still running from an aborted attempt must not finish into this one.
    if (buildRoutine) StopRoutine(buildRoutine);
    buildRoutine = StartRoutine(BuildLevelRoutine());
    if (endRoutine) StopRoutine(endRoutine);   // a quick restart: the old end must not open its panels
    // A colour change still running on the camera ends on its palette colour, not half-way.
    if (sceneCamera) E().tweens.Kill(sceneCamera->object(), true);
    mc->gameState = MainController::kRunning;
    continuesAllowed = continuesUsed = 0;
    maxContinues = 1;
    continueScoreStep = 10000;
    CountFrontierAttempt();
    SetBannerForStart();
    if (isTwoPlayer == 0) {
        ShowStartHint();
        mc->gameState = MainController::kReady;
    } else {
        mc->gameState = MainController::kRunning;
        mc->ShowPanelObject(11);
    }
}

void PlayerController::SetLabels() {
    const int score = ScoreManager::Instance ? ScoreManager::Instance->score : 0;
    if (currentWorld > 0 && isTwoPlayer == 0) {
        if (levelLabel) levelLabel->SetText(fmt::format("{:02}-{:02}", currentWorld, currentLevel));
        targetCount = currentLevel == kLastLevel ? 0 : currentLevel + 20;
        if (remainingLabel) remainingLabel->SetText(fmt::format("{}", targetCount - score));
        return;
    }
    if (levelLabel) levelLabel->SetText(" ");
    if (remainingLabel) remainingLabel->SetText("0");
    targetCount = 0;
    if (isTwoPlayer == 0) levelDescription = fmt::format("{:.10f}", E().random.Value() * 9.f);   // a fresh arcade layout
}

void PlayerController::CountFrontierAttempt() {
    if (targetCount <= 0 || currentLevel != maxLevel) return;
    frontierAttempts += 1;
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
    if (GlobalHelper::GetPlayCount() < 6 || GlobalHelper::playsSinceInterstitial == -1 || startHintShown) {
        startHintShown = true;
        if (startHintHidden) startHintHidden->SetActive(false);
        if (MainController* mc = Main()) mc->ShowPanelObject(7);
    }
}

// ---- The stick ---------------------------------------------------------------------------------

int PlayerController::ChooseStick() {
    const int chosen = Prefs().GetInt(keys::kStickId.name, keys::kStickId.missing);
    if (chosen != -1) return ValidStickId(chosen);
    if (unlockedText.empty()) return 0;
    const int count = static_cast<int>(unlockedSticks.size());
    if (count < 3) {   // no stick listed
        Prefs().SetInt(keys::kStickId.name, 0);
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
    Prefab prefab = E().resources.LoadPrefab(fmt::format("3rd/Stick/Stick_{}", id));
    if (!prefab) prefab = E().resources.LoadPrefab("3rd/Stick/Stick_0");
    Object* made = object().world().Instantiate(prefab, stickHolder.get());
    if (!made) return;
    spawnedStickId = id;
    stick = made;
    made->transform.SetLocalPosition(stickOffset);
    stickBlock = made->GetInChildren<BlockManager>(true);
    if (auto* particles = made->GetInChildren<ParticleSystem>(true)) particles->startSpeed = kStickParticleSpeed;
    if (stickBlock && stickBlock->role == BlockManager::kTrailStick && trailTemplate) AttachTrail(*made);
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

// ---- Every frame -------------------------------------------------------------------------------

void PlayerController::Update() {
    RetakeInstance(Instance, *this);
    MainController* mc = Main();
    if (!mc || E().scenes.ActiveName() != "MainScene") return;
    // A press that lands on a button (the hint, restart) is that button's, not a tap of the play;
    // a key is a press in the middle of the screen, so an open panel takes it.
    const Input& input = GameInput();
    const bool keyTap = input.KeyDown(Key::Space) || input.KeyDown(Key::Return) || input.KeyDown(Key::GamepadA);
    const bool tapped = (input.PointerDown() && !E().ui.PointerOverUi()) || (keyTap && KeyTapReachesPlay());
    if (tapped && (mc->gameState == MainController::kReady || mc->gameState == MainController::kContinued) &&
        playPhase >= 0)
        BeginRun(*mc);
    Vec3 spin{0, 0, 0};
    if (mc->gameState > 0 || mc->currentPanel == 0) spin = spinVectors[0];
    const bool solo = isTwoPlayer == 0;
    if (mc->gameState == MainController::kRunning && (solo || MatchFlags::matchPhase == 1) && stick)
        spin = RunningSpin(tapped);
    Turn(spin * GameTime().Delta());
}

bool PlayerController::KeyTapReachesPlay() const {
    const Screen& screen = E().screen;
    const Vec2 middle{kCanvasWidth * 0.5f, screen.CanvasHeight() * 0.5f};
    return UiEvents::HitTest(object().world(), middle) == nullptr;
}

// The first tap of an attempt (or after a continue). The same tap is seen again by the running
// step of this frame, so play begins with the direction reversed once.
void PlayerController::BeginRun(MainController& mc) {
    SoundManager* sound = SoundManager::Instance.get();
    if (mc.gameState == MainController::kReady) {
        StartGameMusic();
    } else if (sound && sound->soundSetting == 0 && sound->musicMode > 0) {
        sound->ResumeMusic();
    }
    mc.HidePanelObject(7);
    mc.gameState = MainController::kRunning;
    playPhase = 1;
    if (stickBlock) stickBlock->SetCellState(BlockManager::kRaising);
    for (const Ref<BlockManager>& cell : cells)
        if (cell) cell->SetCellState(BlockManager::kCurrentState);
}

Vec3 PlayerController::RunningSpin(bool tapped) {
    if (spinSpeed < maxSpinSpeed) spinSpeed += (maxSpinSpeed - spinSpeed) * spinAcceleration * GameTime().Delta();
    BlockManager* block = stickBlock.get();
    if (playPhase == 1 && tapped && block) {
        block->direction = -block->direction;
        if (SoundManager* sound = SoundManager::Instance.get()) sound->PlaySound(sound->tapSound, false, true, 1);
    }
    Vec3 spin = spinVectors[1] * spinSpeed;
    if (block) spin.y *= static_cast<float>(block->direction);
    return spin;
}

void PlayerController::Turn(Vec3 eulerStep) {
    if (worldBall) {
        worldBall->transform.Rotate(eulerStep, true);
        if (cellContainer) cellContainer->transform.SetLocalRotation(worldBall->transform.LocalRotation());
    }
    if (follower && stick) follower->transform.SetPosition(stick->transform.Position() + followerOffset);
    if (auto& sky = E().renderSettings.skybox)
        sky->SetFloat("_Rotation", static_cast<float>(GameTime().Elapsed()) * skyboxSpinRate);
}

void PlayerController::StartGameMusic() {
    SoundManager* sound = SoundManager::Instance.get();
    if (!sound || sound->soundSetting != 0 || sound->musicMode <= 0) return;
    if (sound->musicMode == 1) {
        if (!sound->IsMusicPlaying()) sound->PlayMusic(sound->menuMusic, true);
        return;
    }
    sound->StopMusic();
    sound->PlayMusic(sound->gameMusic, true);
}

}  // namespace ts

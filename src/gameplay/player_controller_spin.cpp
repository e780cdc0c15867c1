// The play controller's frame step: the first tap, the running spin and its reversal, turning the
// ball with its cells, the follower and the sky.
#include "gameplay/player_controller.h"

#include "platform/engine/instance_rule.h"

#include "gameplay/block_manager.h"
#include "gameplay/main_screen.h"
#include "services/match_flags.h"
#include "gameplay/motion_rules.h"
#include "gameplay/sound_manager.h"
#include "platform/engine/ui.h"
#include "services/scene_names.h"

namespace ts {

void PlayerController::Update() {
    RetakeInstance(Instance, *this);
    MainScreen* s = Screen();
    if (!s || E().scenes.ActiveName() != scene_names::kMain) return;
    StartDueWatch(*s);
    // A press that lands on a button (the hint, restart) is that button's, not a tap of the play;
    // a key is a press in the middle of the screen, so an open panel takes it.
    const Input& input = GameInput();
    const bool keyTap = input.KeyDown(Key::Space) || input.KeyDown(Key::Return) || input.KeyDown(Key::GamepadA);
    // A press in the bars beside a pillarboxed play area is outside every button: like a key.
    const bool pointerTap = input.PointerDown() && !E().ui.PointerOverUi() &&
                            (E().screen.Contains(input.PointerPosition()) || KeyTapReachesPlay());
    // While time stands still (the pause card, its countdown) a press reaches nothing of the play.
    const bool pressed = !GameTime().Stopped() && (pointerTap || (keyTap && KeyTapReachesPlay()));
    bool tapped = recorder.Frame(*this, *s, SkipWatch(pressed) ? false : pressed);   // a replay's own taps while it plays back
    if (TakeStartTap(tapped, *s)) {
        BeginRun(*s);
        tapped = true;   // a kept tap starts the run as the tap of this frame would
    }
    if (!Solo() && MatchFlags::Running() && s->gameState == GameState::Running && playPhase == PlayPhase::Built)
        BeginMatchRun();
    Vec3 spin{0, 0, 0};
    if (InPlay(s->gameState) || s->currentPanel == PanelFlow::Home) spin = spinVectors[0];
    if (s->gameState == GameState::Running && (Solo() || MatchFlags::Running()) && stick)
        spin = RunningSpin(tapped);
    Turn(spin * GameTime().Delta());
}

// The first tap of a solo attempt may come while the level is still being built (a player who
// knows the game taps at once): it is kept until the level is ready instead of being lost.
bool PlayerController::TakeStartTap(bool tapped, const MainScreen& s) {
    const bool waiting = s.gameState == GameState::Ready || s.gameState == GameState::Continued;
    if (!waiting) {
        startTapKept_ = false;
        return false;
    }
    if (playPhase == PlayPhase::Building) {
        if (tapped && s.gameState == GameState::Ready && GameTime().FrameCount() != attemptStartFrame_) startTapKept_ = true;
        return false;
    }
    const bool start = tapped || startTapKept_;
    startTapKept_ = false;
    return start;
}

bool PlayerController::KeyTapReachesPlay() const {
    const ts::Screen& screen = E().screen;
    const Vec2 middle{kCanvasWidth * 0.5f, screen.CanvasHeight() * 0.5f};
    return UiEvents::HitTest(object().world(), middle) == nullptr;
}

// The first tap of an attempt (or after a continue). The same tap is seen again by the running
// step of this frame, so play begins with the direction reversed once.
void PlayerController::BeginRun(MainScreen& s) {
    SoundManager* sound = SoundManager::Instance.get();
    if (s.gameState == GameState::Ready) {
        StartGameMusic();
    } else if (sound && sound->soundSetting == 0 && sound->musicMode > 0) {
        sound->ResumeMusic();
    }
    s.HidePanelObject(PanelObject::StartHint);
    s.SetGameState(GameState::Running);
    playPhase = PlayPhase::Running;
    if (stickBlock) stickBlock->SetCellState(CellState::Shielded);
    for (const Ref<BlockManager>& cell : cells)
        if (cell) cell->SetCellState(CellState::CurrentState);
}

Vec3 PlayerController::RunningSpin(bool tapped) {
    spinSpeed = motion::AccelerateSpin(spinSpeed, maxSpinSpeed, spinAcceleration, GameTime().Delta());
    BlockManager* block = stickBlock.get();
    if (playPhase == PlayPhase::Running && tapped && block) {
        block->direction = -block->direction;
        if (SoundManager* sound = SoundManager::Instance.get()) sound->PlaySound(sound->tapSound, false, true, 1);
    }
    return motion::PlaySpin(spinVectors[1], spinSpeed, block ? block->direction : 1);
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

// The game clock stops while the window is unfocused; coming back to running play must not cost
// the attempt, so the stick gets the shield of a continue.
void PlayerController::ShieldAfterPause() {
    if (playPhase != PlayPhase::Running || !stickBlock) return;
    stickBlock->SetCellState(CellState::Shielded);
    recorder.Mark(ReplayMark::Shield);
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

/*
 * Plays attempts of the main scene in a headless game and returns the replays that the recorder's
 * finished callback hands over. The bot plays for RecordBot, while RecordTapper and RecordAndWatch
 * share one setup and one play loop around the tapper. Each of the three makes its Keeper and
 * TempDir before the game, so the game is destroyed first, while the callback's target and the
 * save folder still exist. The callback and the controller instances are static, so two recordings
 * must not overlap.
 */
#include "replay/replay_support.h"

#include "content/game_content.h"
#include "content/statics.h"
#include "gameplay/attempt_recorder.h"
#include "gameplay/main_controller.h"
#include "gameplay/pause_card.h"
#include "gameplay/player_controller.h"
#include "platform/headless/headless_game.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"
#include "platform/store/key_value_store.h"

#include <fmt/format.h>
#include "services/scene_names.h"
#include "support/temp_dir.h"

#include <memory>
#include <random>

namespace ts::test {
namespace {

// Keeps what the game hands its keeper while alive; the statics are fresh before and after.
class Keeper {
public:
    // The reset comes first so that the callback is set on fresh statics. It captures this, so the
    // object must stay where it is, hence no copying, and the destructor's reset must come before
    // the list is gone.
    Keeper() {
        ResetGameStatics();
        AttemptRecorder::recorderStatics.value.finished = [this](const Replay& r) { kept.push_back(r); };
    }
    ~Keeper() { ResetGameStatics(); }
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;
    std::vector<Replay> kept;
};

// Plays one attempt with taps at random frames, from a kept object made before the scene (so it
// starts the attempt and taps before the play's frame step, as the bot does).
class Tapper : public Component {
public:
    TapperRun run;
    std::mt19937 random;
    bool done = false;

    // A press lasts one update: the release stands before the early returns, so it still happens
    // when the attempt has just ended or a controller is missing.
    void Update() override {
        if (pressed_) {
            E().input.PointerRelease(E().screen.Size() * 0.5f);
            pressed_ = false;
        }
        MainController* mc = MainController::Instance.get();
        PlayerController* play = PlayerController::Instance.get();
        if (!mc || !play || done) return;
        ++frame_;
        if (!started_) {
            // Only updates with both controllers present are counted, so the attempt starts on the
            // tenth of them at the earliest, and then only from the menu.
            if (frame_ < 10 || mc->gameState != GameState::Menu) return;
            started_ = true;
            mc->gameState = GameState::Over;
            mc->startAllowed = 1;
            play->StartAttempt();
            if (run.quickRetry) play->KeepStartTap();   // as the quick retry's press on the result does
            return;
        }
        if (InPlay(mc->gameState)) {
            // Cleared on every update in play, so the time below runs from the latest crash, also
            // after a continue.
            overFor_ = 0;
            Play(*mc, *play);
            return;
        }
        overFor_ += GameTime().Delta();
        // A continue is used once; after that a crash goes to the second branch, which ends on the
        // result panel or, if none shows, after 6 seconds of game time.
        if (run.continueOnce && !continued_ && overFor_ > 1.2f) {
            continued_ = true;
            play->ContinueAttempt();
        } else if (mc->currentPanel == PanelFlow::Result || overFor_ > 6) {
            done = true;
        }
    }

private:
    void Play(MainController& mc, PlayerController& play) {
        // Building frames are not counted, so pauseAtFrame and the 40-frame rhythm below start
        // from the built level.
        if (play.playPhase == PlayPhase::Building) return;
        ++playFrame_;
        if (playFrame_ == run.pauseAtFrame && mc.pauseCard) mc.pauseCard->Open();
        if (playFrame_ == run.pauseAtFrame + 20 && mc.pauseCard) mc.pauseCard->Resume();
        const bool waiting = mc.gameState != GameState::Running;
        // Outside Running it taps on every 40th frame without drawing a random number, so the tap
        // sequence for a seed advances only on running frames.
        if (waiting ? playFrame_ % 40 == 0 : std::bernoulli_distribution(run.tapChance)(random)) {
            E().input.PointerPress(E().screen.Size() * 0.5f);
            pressed_ = true;
        }
    }

    bool pressed_ = false, started_ = false, continued_ = false;
    int frame_ = 0, playFrame_ = 0;
    float overFor_ = 0;
};

void LoadMain(HeadlessGame& game) {
    RegisterGameContent(game.engine());
    game.engine().scenes.Load(scene_names::kMain);
}

}  // namespace

// The bot is added and set up before the main scene loads. The inner block destroys the game
// before the list is moved out, so whatever is handed over up to then is included.
std::vector<Replay> RecordBot(const BotRun& run, std::vector<AttemptResult>* results) {
    Keeper keeper;
    TempDir dir;
    {
        HeadlessOptions options;
        options.dataDirectory = dir.path();
        options.seed = run.seed;
        HeadlessGame game(options);
        AutoplayBot& bot = AddAutoplayBot(game.engine());
        bot.attempts = run.attempts;
        bot.world = run.world;
        bot.level = run.level;
        bot.giveUpSeconds = 40;
        bot.ChooseWorld();
        game.prefs().Set(keys::kQuickRetry, run.quickRetry ? 1 : 0);
        const Ref<AutoplayBot> ref(&bot);
        LoadMain(game);
        // At most 36,000 frames, ten minutes at 60 a second; a bot that is still not finished then
        // ends the loop without an error.
        for (int i = 0; i < 60 * 60 * 10 && ref && !ref->Finished(); ++i) game.Frame();
        if (results && ref) *results = ref->results;
        game.engine().Quit();
    }
    return std::move(keeper.kept);
}

namespace {

std::string Saves() {
    const WorldRecord r = GlobalHelper::LoadWorldRecord(PlayControl::currentWorld);
    return fmt::format("coins {} plays {} record {},{},{} best {}", GlobalHelper::GetCoins(), GlobalHelper::GetPlayCount(),
                       r.currentLevel, r.maxLevel, r.frontierAttempts, Prefs().Get(keys::kHighScore));
}

// The whole main scene in a headless game, with the tapper on its kept object.
std::unique_ptr<HeadlessGame> TapperGame(const TapperRun& run, const std::string& dir) {
    HeadlessOptions options;
    options.dataDirectory = dir;
    options.seed = run.seed;
    auto game = std::make_unique<HeadlessGame>(options);
    Object& holder = game->engine().world.Create("Tapper");
    // Loading the main scene comes later, and the holder has to survive it for the tapper to play
    // there.
    game->engine().world.KeepOnLoad(holder);
    Tapper& tapper = holder.Add<Tapper>();
    tapper.run = run;
    tapper.random.seed(static_cast<uint32_t>(run.seed));
    game->prefs().Set(keys::kWorld, run.world);
    game->prefs().Set(keys::kWorldMax, run.world);
    game->prefs().Set(keys::kQuickRetry, run.quickRetry ? 1 : 0);
    LoadMain(*game);
    return game;
}

// Until the tapper's attempt is over, on the run's clock.
void PlayTheAttempt(HeadlessGame& game, const TapperRun& run) {
    const Object* holder = game.engine().world.Find("Tapper");
    const Ref<Tapper> tapper(holder ? holder->Get<Tapper>() : nullptr);
    // Its own generator, seeded one higher than the tapper's, so turning jitter on draws nothing
    // from the tap sequence. A 1/60 s frame then lasts between 15 and 18.3 ms.
    std::mt19937 clock(static_cast<uint32_t>(run.seed) + 1);
    std::uniform_real_distribution<float> wobble(0.9f, 1.1f);
    for (int i = 0; i < 60 * 60 * 5 && tapper && !tapper->done; ++i)
        game.engine().Step(run.jitter ? run.frameSeconds * wobble(clock) : run.frameSeconds);
}

}  // namespace

WatchedAgain RecordAndWatch(const TapperRun& run, int presses) {
    Keeper keeper;
    TempDir dir;
    WatchedAgain out;
    // The lambda lets the early return end the game and still reach the move of the kept replays
    // below.
    [&] {
        const auto owned = TapperGame(run, dir.path());
        HeadlessGame& game = *owned;
        PlayTheAttempt(game, run);
        MainController& main = *MainController::Instance;
        PlayerController& play = *PlayerController::Instance;
        // The tapper may also finish on its 6-second limit, so the panel the Watch button belongs
        // to is waited for here, up to 600 frames.
        for (int i = 0; i < 600 && main.currentPanel != PanelFlow::Result; ++i) game.Frame();
        game.Frames(10);
        out.savesBefore = Saves();
        Button* watch = main.watchButton && main.watchButton->ActiveInHierarchy() ? main.watchButton->GetInChildren<Button>(true) : nullptr;
        if (!watch) return;   // no Watch on the result panel: nothing watched
        E().ui.ClickButton(*watch);
        // The first two frames run whether or not playback has begun, since the click may take a
        // moment to start it; without them the loop could end at once.
        for (int i = 0; i < 60 * 60 * 5 && (i < 2 || play.recorder.PlayingBack()) && !play.recorder.PlaybackDone(); ++i) {
            // One press comes at frame 60 and a second at frame 90, so a watching that ends sooner
            // gets none.
            if ((i == 60 && presses >= 1) || (i == 90 && presses >= 2)) game.PressKey(Key::Space);
            game.Frame();
            ++out.watchFrames;
        }
        // Copied before more frames run, so the outcome is the one at the end of playback.
        const AttemptRecorder::Outcome& o = play.recorder.Result();
        out.ended = o.ended;
        out.score = o.score;
        out.endFrame = o.endFrame;
        out.stateHash = o.stateHash;
        for (int i = 0; i < 600 && main.currentPanel != PanelFlow::Result; ++i) game.Frame();
        out.resultShownAfter = main.currentPanel == PanelFlow::Result;
        game.Frames(10);
        out.savesAfter = Saves();
        game.engine().Quit();
    }();
    out.kept = std::move(keeper.kept);
    return out;
}

// Stops as soon as the tapper is done, with no wait for the result panel.
std::vector<Replay> RecordTapper(const TapperRun& run) {
    Keeper keeper;
    TempDir dir;
    {
        const auto game = TapperGame(run, dir.path());
        PlayTheAttempt(*game, run);
        game->engine().Quit();
    }
    return std::move(keeper.kept);
}

}  // namespace ts::test

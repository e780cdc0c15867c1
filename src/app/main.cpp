// The game's entry: flags, the backend (a window, or headless when asked or when there is no
// display), the frame loop.
#include "app/app_options.h"
#include "build_settings/build_settings.h"
#include "twoplayer/wire/wire_keys.h"
#include "app/autoplay_bot.h"
#ifdef TS_HAVE_ROOMS
#include "app/embedded_rooms.h"
#endif
#include "app/replay_runner.h"
#include "app/replay_watcher.h"
#include "app/script_runner.h"
#include "content/game_content.h"
#include "content/statics.h"
#include "platform/engine/log.h"
#include "platform/headless/headless_game.h"
#include "twoplayer/service_address.h"
#include "twoplayer/two_player_events.h"
#include "twoplayer/peer_transport.h"
#ifdef TS_HAVE_SDL
#include "platform/sdl/sdl_app.h"
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace ts {
namespace {

uint64_t SeedFor(const AppOptions& o) {
    if (o.seedGiven) return o.seed;
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

[[maybe_unused]] bool WantsWindow(const AppOptions& o) {
#ifdef TS_HAVE_SDL
    return !o.headless && DisplayAvailable();
#else
    (void)o;
    return false;
#endif
}

// Headless frames run as fast as they can, but the other phones and the room service live on
// the wall clock: while the transport is busy, frames wait for it to catch up.
class NetworkPacing {
public:
    void AfterFrame(const Engine& engine) {
        const PeerTransport* net = PeerTransport::Instance.get();
        if (!net || !net->NeedsRealTime()) {
            paced_ = false;
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!paced_) {
            paced_ = true;
            wallStart_ = now;
            gameStart_ = engine.time.Realtime();
            return;
        }
        const double ahead = engine.time.Realtime() - gameStart_ - std::chrono::duration<double>(now - wallStart_).count();
        if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
    }

private:
    bool paced_ = false;
    std::chrono::steady_clock::time_point wallStart_;
    double gameStart_ = 0;
};

// A run that could not save must not look like a good one to the script or test that started it.
int QuitAndCheckSaved(HeadlessGame& game, int code) {
    game.engine().Quit();
    if (game.SavedEverything()) return code;
    std::fprintf(stderr, "tapsphere: progress could not be saved in %s\n", game.options().dataDirectory.c_str());
    return code != 0 ? code : 1;
}

// With a script the run lasts until the script quits, fails or ends (or --frames run out).
int RunScriptedHeadless(HeadlessGame& game, const AppOptions& o, PlayerSession& session) {
    NetworkPacing pacing;
    for (int i = 0; (o.frames < 0 || i < o.frames) && !session.Done() && !game.engine().QuitRequested(); ++i) {
        game.Frame();
        session.AfterFrame(game.engine());
        pacing.AfterFrame(game.engine());
    }
    return QuitAndCheckSaved(game, session.Failed() ? 1 : 0);
}

// Headless, a replay is checked: run again, compared with what it says.
int CheckReplay(const Replay& replay) {
    const ReplayCheck check = RunReplayHeadless(replay);
    std::printf("%s\n", VerifyLine(replay, check).c_str());
    return check.Agrees(replay) ? 0 : 1;
}

int RunHeadless(const AppOptions& o, PlayerSession& session, const std::optional<Replay>& replay) {
    if (replay) return CheckReplay(*replay);
    if (o.autoplay) {
        AutoplayRun run;
        run.attempts = o.attempts;
        run.world = o.world;
        run.level = o.level;
        run.seed = o.seedGiven ? o.seed : 1;   // the same flags give the same lines
        run.dataDirectory = o.dataDirectory;
        run.developerMode = o.developerMode;
        return RunAutoplayHeadless(run);
    }
    HeadlessOptions h;
    h.dataDirectory = ResolveDataDirectory(o.dataDirectory);
    h.seed = SeedFor(o);
    h.developerMode = o.developerMode;
    HeadlessGame game(h);
    RegisterGameContent(game.engine());
    session.Boot(game.engine());
    StartGame(game.engine());
    if (session.HasScript()) return RunScriptedHeadless(game, o, session);
    const int frames = o.frames >= 0 ? o.frames : 300;
    game.Frames(frames);
    const int code = QuitAndCheckSaved(game, 0);
    if (o.frames < 0) {
        // Without a display a player gets a clear word instead of a window that never comes.
        const char* why = o.headless ? "as asked (--headless)" : "because no display was found";
        std::printf("tapsphere: ran %d frames without a window, %s. Set DISPLAY to play in a window, "
                    "or try --headless --autoplay to watch the bot.\n", frames, why);
    }
    return code;
}

#ifdef TS_HAVE_SDL
// A replay is watched in a scratch folder: nothing it does reaches the player's saves.
int WatchReplay(WindowOptions w, const Replay& replay, int speed) {
    w.dataDirectory = AutoplayScratchDirectory(w.seed);
    return RunWindowed(w, [replay, speed](Engine& engine) {
        engine.framesPerStep = speed;
        AttemptRecorder::recorderStatics.value.recording = false;
        RegisterGameContent(engine);
        AddReplayWatcher(engine, replay);
        engine.scenes.Load("MainScene");
    });
}

int RunInWindow(const AppOptions& o, PlayerSession& session, const std::optional<Replay>& replay) {
    WindowOptions w;
    w.width = o.windowWidth;
    w.height = o.windowHeight;
    w.fullscreen = o.fullscreen;
    w.fps = o.fps;
    w.frames = o.frames;
    w.screenshot = o.screenshot;
    w.seed = SeedFor(o);
    w.dataDirectory = o.autoplay && o.dataDirectory.empty() ? AutoplayScratchDirectory(w.seed)
                                                            : ResolveDataDirectory(o.dataDirectory);
    w.developerMode = o.developerMode;
    if (replay) return WatchReplay(w, *replay, o.replaySpeed);
    if (o.autoplay)   // attract mode: the bot plays in a scratch save
        return RunWindowed(w, [world = o.world, level = o.level](Engine& engine) { StartAttractMode(engine, world, level); });
    const int code = RunWindowed(
        w,
        [&session](Engine& engine) {
            RegisterGameContent(engine);
            session.Boot(engine);
            StartGame(engine);
        },
        [&session](Engine& engine) { session.AfterFrame(engine); });
    return session.Failed() ? 1 : code;
}
#endif

// What the two-player transport takes from the flags: the secret, the room service (ours when
// none is named), the port for the run, and the event lines.
#ifdef TS_HAVE_ROOMS
using LocalRooms = std::unique_ptr<EmbeddedRooms>;
#else
struct LocalRooms {};   // a build without the room service (the browser's) only talks to a named one
#endif

void SetUpTwoPlayer(const AppOptions& o, const WireKeys& keys, [[maybe_unused]] LocalRooms& rooms) {
    TwoPlayerSetup& setup = PeerTransport::setup;
    setup.keys = keys;
    setup.portForRun = o.p2pPort;
    setup.nextFreePort = true;
    if (const auto named = ParseServiceAddress(o.rooms)) {
        setup.serviceHost = named->host;
        setup.servicePort = named->port;
    } else {
#ifdef TS_HAVE_ROOMS
        const BuildSettings& build = DefaultBuildSettings();
        rooms = std::make_unique<EmbeddedRooms>(keys, Endpoint{kLoopbackAddress, static_cast<uint16_t>(build.servicePort)});
        setup.startLocalService = [r = rooms.get()] { r->EnsureStarted(); };
#endif
    }
    if (o.logEvents)
        TwoPlayerEvents::AddListener([](std::string_view, std::string_view line) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);   // scripts and tests read it as it happens
        });
}

}  // namespace
}  // namespace ts

int main(int argc, char** argv) {
    using namespace ts;
    std::string error;
    auto options = ParseAppOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "tapsphere: %s\n%s\n", error.c_str(), UsageLine());
        return 2;
    }
    if (options->help) {
        std::printf("%s\n\n%s", UsageLine(), HelpText());
        return 0;
    }
    if (options->version) {
        std::printf("tapsphere %s\n", TS_VERSION);
        return 0;
    }
    // An unusable secret file would only surface as a silent failure to pair: refuse it now.
    const auto keys = LoadWireKeys(DefaultBuildSettings(), options->secretFile, error);
    if (!keys) {
        std::fprintf(stderr, "tapsphere: %s\n", error.c_str());
        return 2;
    }
    PlayerSession session;
    if (const int code = session.Configure(options->language, options->script, error); code != 0) {
        std::fprintf(stderr, "tapsphere: %s\n", error.c_str());
        return code;
    }
    ResetGameStatics();
    LocalRooms rooms;   // outlives the game: it may serve other copies too
    SetUpTwoPlayer(*options, *keys, rooms);
    std::optional<Replay> replay;
    if (!options->replay.empty()) {   // a file that cannot be read shows nothing
        replay = LoadReplayFile(options->replay, error);
        if (!replay) {
            std::fprintf(stderr, "tapsphere: %s\n", error.c_str());
            return 1;
        }
    }
#ifdef TS_HAVE_SDL
    if (WantsWindow(*options)) return RunInWindow(*options, session, replay);
#endif
    if (!options->screenshot.empty()) {   // a headless frame is never drawn: its image would be blank
        std::fprintf(stderr, "tapsphere: --screenshot needs a window, and no display was found (set DISPLAY)\n");
        return 2;
    }
    return RunHeadless(*options, session, replay);
}

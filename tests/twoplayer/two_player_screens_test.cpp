// The two-player screens as a player meets them, on a recording network: leaving a room as its
// owner, the lobby line and where it stands, the way back into a quick match after leaving one,
// the outcome beside the result panel, the standings of those out, and a port held for a moment.
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"
#include "services/global_game_helper.h"
#include "services/localization_service.h"
#include "services/match_flags.h"
#include "services/msg_window.h"
#include "platform/net/udp_socket.h"
#include "services/persisted_keys.h"
#include "platform/store/key_value_store.h"
#include "support/window/screen_layout.h"
#include "twoplayer/avatar_name_tag.h"
#include "twoplayer/match_session.h"
#include "twoplayer/two_player_fixture.h"
#include "twoplayer/peer_transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <string>
#include <vector>

namespace ts::test {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

constexpr Endpoint kOwnEndpoint{0x0A000005u, 12128};   // this phone as the service sees it

class TwoPlayerScreensTest : public TwoPlayerTest {
protected:
    void SetUp() override {
        TwoPlayerTest::SetUp();
        engine().prefs().SetInt(keys::kHelpP2PRuleReaded.name, 1);   // the lobby, not the rules
        ASSERT_TRUE(ConnectNow());
        EnterTwoPlayer();
        RequestBodies();
    }

    // The room panel as its owner opens it: created by the service, one guest admitted.
    void OpenOwnRoom() {
        ASSERT_TRUE(Click("HomeTwoPlayers"));
        ASSERT_TRUE(Click("JoinRoom"));
        ASSERT_TRUE(Click("CreateRoom"));
        Frames(2);
        FromService(fmt::format("10247.11,{},{}", "10.0.0.5", kOwnEndpoint.port));
        Frames(2);
        ASSERT_EQ(net().roomState, RoomState::Open);
        FromPeer("0100,Ann", kPeerA);
        Frames(3);
        ASSERT_EQ(net().peers.size(), 2u);
        ASSERT_TRUE(PanelShown(10));
        PeerSends();
    }
    bool SentLeaveTo(const Endpoint& to) {
        for (const auto& s : PeerSends())
            if (s.to == to && s.datagram.substr(6) == "-10") return true;
        return false;
    }
    const LocalizedText* WaitingLine() {
        const Object* line = match().waitingPanel ? match().waitingPanel->FindChild("Text") : nullptr;
        return line ? line->Get<LocalizedText>() : nullptr;
    }
};

// Fresh or after a match, the cross and Escape both take the owner out of its room: the guests
// are told, the room admits no one, and the two-player menu is up.
TEST_F(TwoPlayerScreensTest, TheRoomOwnerLeavesItsRoomByTheCrossOrEscapeFreshOrAfterAMatch) {
    struct Case { const char* name; bool afterMatch, escape; };
    const Case cases[] = {{"fresh, cross", false, false}, {"fresh, Escape", false, true},
                          {"after a match, cross", true, false}, {"after a match, Escape", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenOwnRoom();
        if (c.afterMatch) {
            match().StartRoomMatch();
            RunToPlay();
            play().FailAttempt();
            RunUntil([this] { return PanelShown(4); }, 6);
            ASSERT_TRUE(PanelShown(4));
            ASSERT_TRUE(Click("LeaveMatch"));   // from the result: back in the room
            ASSERT_TRUE(PanelShown(10));
            PeerSends();
        }
        if (c.escape) {
            game().PressKey(Key::Escape);
            game().Frame();
        } else {
            ASSERT_TRUE(Click("LeaveRoom"));
        }
        Frames(2);
        EXPECT_FALSE(PanelShown(10));
        EXPECT_TRUE(PanelShown(8));
        EXPECT_TRUE(SentLeaveTo(kPeerA));
        EXPECT_EQ(net().roomState, RoomState::None);
        EXPECT_EQ(net().matchMode, 0);
        FromPeer("0100,Bob", kPeerB);   // a late joiner finds no room
        Frames(3);
        EXPECT_TRUE(net().peers.empty());
        ASSERT_TRUE(Click("LobbyBack"));
        ASSERT_TRUE(PanelShown(1));
    }
}

// A match left by its cross refuses no start: the next quick match shows its search at once.
TEST_F(TwoPlayerScreensTest, AQuickMatchAfterLeavingOneShowsItsSearch) {
    StartDuel();
    ASSERT_TRUE(Click("LeaveMatch"));
    ASSERT_TRUE(PanelShown(8));
    ASSERT_TRUE(Click("QuickMatch"));
    Frames(2);
    EXPECT_FALSE(PanelShown(8));
    EXPECT_TRUE(PanelShown(11));
    EXPECT_TRUE(match().waitingPanel->ActiveInHierarchy());
    EXPECT_EQ(main().gameState, GameState::Running);
}

// A guest in a room waits for the owner to start, not for a search; a quick match searches again.
TEST_F(TwoPlayerScreensTest, TheLobbyLineSaysWhatThisPhoneWaitsFor) {
    net().roomHostEndpoint = "10.0.0.7,12128";
    match().EnterRoom();
    Frames(2);
    ASSERT_TRUE(match().waitingPanel->ActiveInHierarchy());
    ASSERT_NE(WaitingLine(), nullptr);
    EXPECT_EQ(WaitingLine()->Key(), "^waiting_for_owner");
    EXPECT_EQ(WaitingLine()->object().Get<Text>()->GetText(), LocalizationService::Lookup("^waiting_for_owner"));
    EXPECT_EQ(match().searchTimeText->GetText(), "") << "no search clock in a room";
    ASSERT_TRUE(Click("LeaveMatch"));
    ASSERT_TRUE(Click("QuickMatch"));
    Frames(2);
    EXPECT_EQ(WaitingLine()->Key(), "^searching");
}

// Those out are told apart by size and colour, and their names still read over every sky.
TEST_F(TwoPlayerScreensTest, StandingsOfThoseOutStayLegibleAndApart) {
    auto luminance = [](Color c) {
        auto channel = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
    };
    Peers(2);
    net().peers[1].state = PeerState::Out;
    net().peers[1].name = "Out";
    net().peers[2].state = PeerState::Playing;
    net().peers[2].name = "In";
    match().RefreshStandings();
    const TextSpan* out = nullptr;
    const TextSpan* in = nullptr;
    for (const TextSpan& span : match().standingsText->Spans()) {
        if (span.text.find("#Out") != std::string::npos) out = &span;
        if (span.text.find("#In") != std::string::npos) in = &span;
    }
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_LT(out->style.size, in->style.size);
    for (const uint32_t sky : palette::kStandard.skies) {
        const float lighter = luminance(out->style.color) + 0.05f, darker = luminance(Color::Hex(sky)) + 0.05f;
        EXPECT_GE(lighter / darker, 4.5f) << fmt::format("sky {:08x}", sky);
    }
}

// A port some other socket held for a moment is taken once it is let go, with no message; one
// held for good still gets the message (APortInUseIsReported... in the transport tests).
TEST_F(TwoPlayerScreensTest, APortHeldForAMomentIsTakenWithoutTheMessage) {
    net().Shutdown();
    wire().SetPortBusyFor(12128, 3);
    ASSERT_TRUE(ConnectNow());
    EXPECT_THAT(Messages(), IsEmpty());
    EXPECT_EQ(wire().LocalEndpoint()->port, 12128);
    EXPECT_EQ(net().localPort, 12128);
}

// The same on real sockets: another socket holds the chosen port while Connect starts and lets it
// go a few frames later (as a name lookup's socket, or one that picked the port, would).
class RealPortTest : public MainSceneTest {
protected:
    void BeforeStart() override {
        std::string error;
        auto probe = UdpSocket::Bind({0, 0}, error);   // a port the system gives out, as a test harness picks one
        ASSERT_TRUE(probe) << error;
        port_ = probe->LocalEndpoint().port;
        PeerTransport::setup.serviceHost = "127.0.0.1";
        PeerTransport::setup.servicePort = 9;   // nothing answers: the test needs only the socket
        PeerTransport::setup.portForRun = port_;
        PeerTransport::setup.nextFreePort = true;   // a port given for the run is not traded for another
    }
    std::vector<std::string> MessageTexts() {
        std::vector<std::string> texts;
        engine().world.Each<MsgWindow>([&](MsgWindow& w) {
            if (const Text* t = w.object().GetInChildren<Text>()) texts.push_back(t->GetText());
        });
        return texts;
    }
    uint16_t port_ = 0;
};

TEST_F(RealPortTest, APortHeldForAMomentByAnotherSocketIsBoundOnceFree) {
    std::string error;
    auto holder = UdpSocket::Bind({kLoopbackAddress, port_}, error);
    ASSERT_TRUE(holder) << error;
    LogCapture log;
    Log::SetLevel(LogLevel::Info);
    PeerTransport& net = *PeerTransport::Instance;
    net.Connect();
    const std::string refused = fmt::format("two-player port {}: cannot bind 0.0.0.0:{}: address in use", port_, port_);
    auto wasRefused = [&] { return std::find(log.lines.begin(), log.lines.end(), refused) != log.lines.end(); };
    // The first bind meets the holder (and is refused, or told to the player at once).
    for (int i = 0; i < 2000 && !wasRefused() && MessageTexts().empty(); ++i) {
        game().Frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    holder.reset();
    for (int i = 0; i < 2000 && net.NeedsRealTime() && !net.connected; ++i) {
        game().Frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    game().Frames(2);
    EXPECT_TRUE(net.connected);
    EXPECT_TRUE(net.SocketOpen());
    EXPECT_EQ(net.localPort, port_);
    EXPECT_THAT(MessageTexts(), IsEmpty());
}

// ---- The layout, with the real fonts, on a small phone, a tall one and a desktop window ----------

class TwoPlayerLayoutTest : public TwoPlayerScreensTest, public ::testing::WithParamInterface<Vec2> {
protected:
    void BeforeStart() override {
        StartGameOnScreen(GetParam());
        TwoPlayerTest::BeforeStart();
    }
    Vec2 Screen() const { return GetParam(); }
    static bool Overlap(const Rect& a, const Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
    // The stick on the canvas: the box from its feet to above its head.
    Rect StickOnCanvas() {
        const Camera* camera = GlobalGameHelper::MainCamera();
        Object* stick = play().stick.get();
        EXPECT_TRUE(camera && stick);
        if (!camera || !stick) return {};
        const ts::Screen& screen = E().screen;
        const float aspect = static_cast<float>(screen.width) / static_cast<float>(screen.height);
        float lowX = 1e9f, lowY = 1e9f, highX = -1e9f, highY = -1e9f;
        for (const float up : {0.f, AvatarNameTag::kHeadHeight * 0.5f, AvatarNameTag::kHeadHeight}) {
            const Vec3 p = stick->transform.TransformPoint({0, up, 0});
            const Vec4 clip = camera->Projection(aspect) * camera->View() * Vec4(p, 1);
            const float x = (clip.x / clip.w * 0.5f + 0.5f) * kCanvasWidth;
            const float y = (clip.y / clip.w * 0.5f + 0.5f) * screen.CanvasHeight();
            lowX = std::min(lowX, x), highX = std::max(highX, x), lowY = std::min(lowY, y), highY = std::max(highY, y);
        }
        constexpr float kHalfWidth = 60;   // the stick and its ring, in canvas units
        return {lowX - kHalfWidth, lowY, highX - lowX + 2 * kHalfWidth, highY - lowY};
    }
};

TEST_P(TwoPlayerLayoutTest, TheSearchLineStandsClearOfTheStick) {
    StartDuel();   // the level of a match stands, the stick on it
    match().waitingPanel->SetActive(true);
    match().lobbyPanel->SetActive(true);
    match().searchTimeText->SetText("0:07");
    game().Frame();
    const Rect stick = StickOnCanvas();
    const Rect lobby = match().lobbyPanel->rect()->CanvasRect();
    EXPECT_FALSE(Overlap(stick, lobby)) << fmt::format("stick {:.0f},{:.0f} {:.0f}x{:.0f}, lobby {:.0f},{:.0f} {:.0f}x{:.0f}",
                                                       stick.x, stick.y, stick.width, stick.height, lobby.x, lobby.y,
                                                       lobby.width, lobby.height);
    EXPECT_TRUE(Overlap(lobby, {0, 0, kCanvasWidth, E().screen.CanvasHeight()}));
}

// Won or lost, the outcome is drawn beside the result panel's parts, never across them, and no
// record line stands under it.
TEST_P(TwoPlayerLayoutTest, TheOutcomeKeepsClearOfTheResultPanel) {
    FontSet fonts;
    std::string error;
    if (!fonts.Open(error)) GTEST_SKIP() << error;
    ScreenLayout layout(fonts);
    for (const bool won : {false, true}) {
        SCOPED_TRACE(won ? "won" : "lost");
        main().startAllowed = 1;   // the earlier case's result may not have allowed it yet
        StartDuel();
        ScoreManager::Instance->AddScore(2);   // a best beaten in either case
        if (won) FromPeer("0980", kPeerA);
        else play().FailAttempt();
        RunUntil([this] { return PanelShown(4); }, 6);
        ASSERT_TRUE(PanelShown(4));
        game().Frames(5);
        E().tweens.Advance(5);   // the panel's entrance and fades are over
        game().Frame();
        const Text& outcome = *match().resultText;
        ASSERT_TRUE(outcome.object().ActiveInHierarchy());
        const auto ink = layout.Ink(outcome, Screen());
        ASSERT_TRUE(ink);
        EXPECT_EQ(main().recordLabel->GetText(), "");
        ForEachDrawn(*main().panels[4], [&](const Object& o) {
            std::optional<Rect> drawn;
            if (const Text* t = o.Get<Text>()) drawn = layout.Ink(*t, Screen());
            else if (const Image* image = o.Get<Image>(); image && image->color.a > 0.05f && o.rect()) drawn = o.rect()->CanvasRect();
            if (drawn && drawn->width < kCanvasWidth - 1 && Overlap(*ink, *drawn))
                ADD_FAILURE() << "\"" << outcome.GetText() << "\" is drawn over " << PathOf(o);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TwoPlayerLayoutTest, ::testing::Values(Vec2{360, 640}, Vec2{1080, 2340}, Vec2{1280, 720}),
                         [](const ::testing::TestParamInfo<Vec2>& info) {
                             return fmt::format("{}x{}", static_cast<int>(info.param.x), static_cast<int>(info.param.y));
                         });

}  // namespace
}  // namespace ts::test

#pragma once
// The catalogue of peer messages: a three-character code and a body. Builders overwrite `out`
// and return it, so a reused string allocates nothing once grown; parsers read a body (the text
// after the code) and give nullopt for a malformed one, which the receiver then drops.
#include "platform/net/endpoint.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

namespace peer_code {
inline constexpr std::string_view kGreeting = "000";      // carries nothing
inline constexpr std::string_view kClockAsk = "001";      // guest -> host: the guest's clock, F5
inline constexpr std::string_view kClockReply = "002";    // host -> guest: echo "," seconds left, F5
inline constexpr std::string_view kIdentity = "003";      // identity text
inline constexpr std::string_view kIdentityAsk = "004";   // answer with your "003"
inline constexpr std::string_view kLeft = "-10";          // a room guest leaves
inline constexpr std::string_view kJoinIdentity = "010";  // a waiting room guest to the owner
inline constexpr std::string_view kRoomList = "011";      // owner -> guest: endpoints, "|" after each, own ",1"
inline constexpr std::string_view kStick = "100";         // the sender's stick id
inline constexpr std::string_view kStickAsk = "101";      // body "?": answer with "100"
inline constexpr std::string_view kScore = "110";         // score "," n
inline constexpr std::string_view kPosition = "120";      // x_yaw_z_seq_time_
inline constexpr std::string_view kStartSeed = "200";     // the room's level seed
inline constexpr std::string_view kWon = "099";           // body "0"
inline constexpr std::string_view kOut = "098";           // body "0"
inline constexpr std::string_view kRematch = "190";       // body "A" asks, a seed answers
// The receipt of a message its sender repeats until it is got (the kinds below): the body is
// the text got. A copy of the game that does not know it ignores it, as every unknown code.
inline constexpr std::string_view kGot = "097";
}  // namespace peer_code

// The messages a match cannot do without: their sender repeats them until the receipt comes, or
// a few times over at most two seconds (a peer that sends no receipts). Positions are not among
// them: the next one covers a lost one.
bool RepeatedUntilGot(std::string_view text);
// Of those, the ones whose copies are one message: a receiver takes the first copy of a text from
// a sender and drops the others that follow within the repeat window. A rematch ask is not: a
// phone asks again on purpose once the other waits too.
bool CopiesAreOneMessage(std::string_view text);
std::string& BuildGot(std::string& out, std::string_view got);   // "097" + the text got

inline constexpr size_t kMaxRoomMembers = 16;
inline constexpr size_t kShownNameLength = 15;   // longer names are cut and get ".."
inline constexpr int kMaxStickId = 9999;

struct PeerText {
    std::string_view code;   // "000" for a text shorter than three characters
    std::string_view body;
};
PeerText SplitPeerText(std::string_view text);

// Bodyless and fixed messages.
std::string& BuildGreeting(std::string& out);      // "000"
std::string& BuildIdentityAsk(std::string& out);   // "004"
std::string& BuildLeft(std::string& out);          // "-10"
std::string& BuildStickAsk(std::string& out);      // "101?"
std::string& BuildWon(std::string& out);           // "0990"
std::string& BuildOut(std::string& out);           // "0980"
std::string& BuildRematchAsk(std::string& out);    // "190A"
bool IsRematchAsk(std::string_view body);          // the body of "190A"

// "001" + time, "{0:F5}".
std::string& BuildClockAsk(std::string& out, double clock);
std::optional<double> ParseClockAsk(std::string_view body);

// "002" + echo "," remaining, both "{0:F5}".
struct ClockReply {
    double echo = 0, remaining = 0;
};
std::string& BuildClockReply(std::string& out, double echo, double remaining);
std::optional<ClockReply> ParseClockReply(std::string_view body);

// Identity text: signed-in flag "," sanitized name (for "003" and "010").
struct Identity {
    int signedIn = 0;          // 0 or 1
    std::string_view name;     // a view into the body
};
std::string SanitizeName(std::string_view name);   // separators, tab and line ends become spaces
std::string& BuildIdentity(std::string& out, std::string_view code, bool signedIn, std::string_view name);
std::optional<Identity> ParseIdentity(std::string_view identityText);
std::string ShownName(std::string_view name);      // first 15 characters and ".." when longer

// "011" + list: each member's endpoint text followed by "|"; the addressee's entry carries
// ",1" before its bar.
struct RoomList {
    std::vector<Endpoint> members;
    int ownIndex = -1;         // the entry marked ",1"; -1 when none is
};
std::string& BuildRoomList(std::string& out, std::span<const Endpoint> members, int addressee);
std::optional<RoomList> ParseRoomList(std::string_view body);

// "100" + stick id.
std::string& BuildStick(std::string& out, int stickId);
std::optional<int> ParseStick(std::string_view body);   // 0..kMaxStickId

// "110" + score "," n (receivers read only the score).
std::string& BuildScore(std::string& out, int score, int n);
std::optional<int> ParseScore(std::string_view body);   // 0 or more
std::optional<long long> ParseScoreClaim(std::string_view body);   // any whole number that fits an int, negative ones too

// "120" + x "_" yaw "_" z "_" seq "_" time "_": general floats, seq an integer.
struct PeerPosition {
    float x = 0, yaw = 0, z = 0;
    int seq = 0;
    float time = 0;
};
std::string& BuildPosition(std::string& out, const PeerPosition& p);
std::optional<PeerPosition> ParsePosition(std::string_view body);

// "200" + seed and "190" + seed.
std::string& BuildStartSeed(std::string& out, std::string_view seed);
std::string& BuildRematchSeed(std::string& out, std::string_view seed);
std::optional<std::string_view> ParseSeed(std::string_view body);   // IsSeedText

}  // namespace ts

/*
 * Writes and reads the texts two peers exchange. A builder replaces the whole of its output string
 * with a code and body; on the receiving side SplitPeerText cuts off the code, and the parser for
 * that code turns the body into values or refuses it. Nothing is kept between calls. Names and
 * split texts come back as views, so the received buffer must outlive them.
 */
#include "twoplayer/wire/peer_messages.h"

#include "text/utf8.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/wire_fields.h"
#include "twoplayer/wire/wire_numbers.h"

#include <limits>

namespace ts {
namespace {

std::string& Fixed(std::string& out, std::string_view text) { return out.assign(text); }

// Characters that separate fields of some message; a name must never carry one.
bool IsNameSeparator(char c) {
    return c == ',' || c == '<' || c == '>' || c == '#' || c == '&' || c == '|' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

PeerText SplitPeerText(std::string_view text) {
    // A text of one or two characters is treated as an empty greeting and its characters are
    // dropped; this also keeps both substr calls within range.
    if (text.size() < 3) return {peer_code::kGreeting, {}};
    return {text.substr(0, 3), text.substr(3)};
}

std::string& BuildGreeting(std::string& out) { return Fixed(out, "000"); }
std::string& BuildIdentityAsk(std::string& out) { return Fixed(out, "004"); }
std::string& BuildLeft(std::string& out) { return Fixed(out, "-10"); }
std::string& BuildStickAsk(std::string& out) { return Fixed(out, "101?"); }
std::string& BuildWon(std::string& out) { return Fixed(out, "0990"); }
std::string& BuildOut(std::string& out) { return Fixed(out, "0980"); }
std::string& BuildRematchAsk(std::string& out) { return Fixed(out, "190A"); }
bool IsRematchAsk(std::string_view body) { return body == "A"; }

bool RepeatedUntilGot(std::string_view text) {
    const PeerText t = SplitPeerText(text);
    return t.code == peer_code::kStartSeed || t.code == peer_code::kWon || t.code == peer_code::kOut ||
           t.code == peer_code::kRematch || t.code == peer_code::kLeft;
}

bool CopiesAreOneMessage(std::string_view text) {
    // Both rematch texts share the code 190, so the body decides: "190A" gives false here although
    // it is repeated, while 190 with a seed gives true.
    return RepeatedUntilGot(text) && !(SplitPeerText(text).code == peer_code::kRematch && IsRematchAsk(SplitPeerText(text).body));
}

std::string& BuildGot(std::string& out, std::string_view got) {
    // The assign overwrites out before got is read, so got must not be a view into out.
    out.assign(peer_code::kGot);
    out.append(got);
    return out;
}

std::string& BuildClockAsk(std::string& out, double clock) {
    out.assign(peer_code::kClockAsk);
    AppendF5(out, clock);
    return out;
}

std::optional<double> ParseClockAsk(std::string_view body) { return ParseDecimal(body); }

std::string& BuildClockReply(std::string& out, double echo, double remaining) {
    out.assign(peer_code::kClockReply);
    // The echo goes first and the seconds left second, the order in which ParseClockReply reads
    // them.
    AppendF5(out, echo);
    out.push_back(',');
    AppendF5(out, remaining);
    return out;
}

std::optional<ClockReply> ParseClockReply(std::string_view body) {
    const auto fields = SplitExactly<2>(body, ',');
    if (!fields) return std::nullopt;
    const auto echo = ParseDecimal((*fields)[0]);
    const auto remaining = ParseDecimal((*fields)[1]);
    if (!echo || !remaining) return std::nullopt;
    return ClockReply{*echo, *remaining};
}

std::string SanitizeName(std::string_view name) {
    std::string out(name);
    // Each separator is replaced by one space, so the byte length stays the same; "A,B" becomes "A
    // B". The separators are all ASCII, so multi-byte UTF-8 characters are left intact.
    for (char& c : out)
        if (IsNameSeparator(c)) c = ' ';
    return out;
}

std::string& BuildIdentity(std::string& out, std::string_view code, bool signedIn, std::string_view name) {
    out.assign(code);
    out.push_back(signedIn ? '1' : '0');
    out.push_back(',');
    // Applies the same replacement as SanitizeName, character by character, so callers may pass a
    // raw name. As out has already been overwritten, name must not point into it.
    for (char c : name) out.push_back(IsNameSeparator(c) ? ' ' : c);   // no temporary: sent every second
    return out;
}

std::optional<Identity> ParseIdentity(std::string_view identityText) {
    const size_t comma = identityText.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto signedIn = ParseInt(identityText.substr(0, comma), 0, 1);
    if (!signedIn) return std::nullopt;
    std::string_view name = identityText.substr(comma + 1);
    // Without a second comma, find gives npos and substr keeps the whole rest. "1,Ann,x" yields
    // the name Ann, and "1," yields an empty name, which is accepted.
    name = name.substr(0, name.find(','));   // a sanitized name holds no comma; anything after one is not the name
    return Identity{*signedIn, name};
}

std::string ShownName(std::string_view name) {
    size_t i = 0;
    // Steps over whole code points, so i never stops inside a multi-byte character. A name of
    // exactly 15 ends with i at its size and is returned unchanged; one of 16 is cut after the
    // fifteenth.
    for (size_t count = 0; i < name.size() && count < kShownNameLength; ++count) NextCodePoint(name, i);
    if (i >= name.size()) return std::string(name);
    return std::string(name.substr(0, i)) + "..";
}

std::string& BuildRoomList(std::string& out, std::span<const Endpoint> members, int addressee) {
    out.assign(peer_code::kRoomList);
    for (size_t i = 0; i < members.size(); ++i) {
        AppendEndpointText(out, members[i]);
        if (static_cast<int>(i) == addressee) out.append(",1");
        out.push_back('|');
    }
    return out;
}

std::optional<RoomList> ParseRoomList(std::string_view body) {
    RoomList list;
    const bool ok = ForEachTerminated(body, '|', kMaxRoomMembers, [&](std::string_view entry) {
        bool own = false;
        if (entry.size() > 2 && entry.substr(entry.size() - 2) == ",1" &&
            entry.find(',') != entry.size() - 2) {   // "a.b.c.d,port,1", not the port 1 alone
            own = true;
            entry.remove_suffix(2);
        }
        const auto endpoint = ParseEndpointText(entry);
        if (!endpoint || (own && list.ownIndex >= 0)) return false;   // two own entries: not ours
        // Taken before the push_back, the size is the index this entry is about to get.
        if (own) list.ownIndex = static_cast<int>(list.members.size());
        list.members.push_back(*endpoint);
        return true;
    });
    if (!ok) return std::nullopt;
    return list;
}

std::string& BuildStick(std::string& out, int stickId) {
    out.assign(peer_code::kStick);
    AppendInt(out, stickId);
    return out;
}

std::optional<int> ParseStick(std::string_view body) { return ParseInt(body, 0, kMaxStickId); }

std::string& BuildScore(std::string& out, int score, int n) {
    out.assign(peer_code::kScore);
    AppendInt(out, score);
    out.push_back(',');
    AppendInt(out, n);
    return out;
}

std::optional<int> ParseScore(std::string_view body) {
    const size_t comma = body.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    // The comma must be present, but what follows it is not examined: "120,3" and "120," both give
    // 120. A negative score is refused here, unlike in ParseScoreClaim.
    return ParseInt(body.substr(0, comma), 0, std::numeric_limits<int>::max());
}

std::optional<long long> ParseScoreClaim(std::string_view body) {
    const size_t comma = body.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    // The full int range lets a negative claim through as a value, so the caller can tell it from
    // a malformed body, which gives nullopt.
    const auto score = ParseInt(body.substr(0, comma), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!score) return std::nullopt;
    return *score;
}

std::string& BuildPosition(std::string& out, const PeerPosition& p) {
    out.assign(peer_code::kPosition);
    AppendGeneral(out, p.x);
    out.push_back('_');
    AppendGeneral(out, p.yaw);
    out.push_back('_');
    AppendGeneral(out, p.z);
    out.push_back('_');
    AppendInt(out, p.seq);
    out.push_back('_');
    AppendGeneral(out, p.time);
    // The closing underscore is part of the format: ParsePosition expects it.
    out.push_back('_');
    return out;
}

std::optional<PeerPosition> ParsePosition(std::string_view body) {
    // Five values, each followed by an underscore, split into six fields with the last one empty.
    // "1.5_90_2_7_3.25_" is accepted; without its final underscore it has only five fields and is
    // refused.
    const auto f = SplitExactly<6>(body, '_');
    if (!f || !(*f)[5].empty()) return std::nullopt;
    const auto x = ParseFloat((*f)[0]), yaw = ParseFloat((*f)[1]), z = ParseFloat((*f)[2]);
    const auto seq = ParseInt((*f)[3], 0, std::numeric_limits<int>::max());
    const auto time = ParseFloat((*f)[4]);
    if (!x || !yaw || !z || !seq || !time) return std::nullopt;
    return PeerPosition{*x, *yaw, *z, *seq, *time};
}

std::string& BuildStartSeed(std::string& out, std::string_view seed) {
    out.assign(peer_code::kStartSeed);
    // The seed is appended unchecked; the form is tested on the receiving side, by ParseSeed.
    return out.append(seed);
}

std::string& BuildRematchSeed(std::string& out, std::string_view seed) {
    out.assign(peer_code::kRematch);
    return out.append(seed);
}

std::optional<std::string_view> ParseSeed(std::string_view body) {
    if (!IsSeedText(body)) return std::nullopt;
    return body;
}

}  // namespace ts

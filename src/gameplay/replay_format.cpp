// The replay file: a header of plain fields, the frames' steps as runs, the events as frame
// deltas, all in LEB128 varints, and an XXH32 of everything before it (docs/REPLAY_FORMAT.md).
#include "gameplay/replay_format.h"

#include "build_settings/build_settings.h"
#include "checksums/xx_hash32.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstring>

namespace ts {
namespace {

// Compared before anything is decoded, so a foreign file is called just that and not a damaged
// replay.
constexpr char kMagic[4] = {'T', 'S', 'R', 'P'};
// Limits of the reader alone: WriteHeader applies none of them, so content with higher world,
// level or stick numbers needs them raised here, or its replays are refused when read.
constexpr int kMaxWorld = 1000;
constexpr int kMaxLevel = 100000;
constexpr int kMaxStickId = 1000;
// Bits of the header's single flags byte. A new one must also join the mask in ReadHeader, which
// refuses any bit outside it.
constexpr uint8_t kFlagRebuild = 1, kFlagSuccess = 2, kFlagQuickBuild = 4;

// The seed comes from the build settings, so a file made with another seed is refused at the
// checksum, before its build id is looked at.
uint32_t Checksum(std::string_view bytes) {
    return XxHash32(DefaultBuildSettings().hashSeed).Hash(bytes);
}

class Writer {
public:
    // Seven bits a byte, lowest first, with the high bit set on all but the last byte: 300 is
    // written as AC 02.
    void Varint(uint64_t v) {
        while (v >= 0x80) {
            out.push_back(static_cast<char>((v & 0x7F) | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<char>(v));
    }
    // Lowest byte first, by shifts, so the file does not depend on the machine's byte order.
    void Fixed(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void Text(std::string_view t) {
        Varint(t.size());
        out.append(t);
    }
    std::string out;
};

// Reads until the first fault; every later read then yields zero, so a caller checks once.
class Reader {
public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}
    bool Failed() const { return !why_.empty(); }
    const std::string& Why() const { return why_; }
    size_t Left() const { return in_.size() - at_; }
    void Fail(std::string why) {
        // The first reason stays, so the refusal names the cause and not what followed from it.
        if (why_.empty()) why_ = std::move(why);
    }
    uint64_t Varint() {
        uint64_t v = 0;
        // Ten bytes at most, at shifts 0 to 63; if the tenth still asks for more, the number is
        // refused.
        for (int shift = 0; shift < 64; shift += 7) {
            if (Failed()) return 0;
            if (at_ >= in_.size()) {
                Fail("the file ends inside a number (truncated)");
                return 0;
            }
            const auto b = static_cast<uint8_t>(in_[at_++]);
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return v;
        }
        Fail("a number runs past 64 bits");
        return 0;
    }
    // A count or value no larger than `limit`, named for the refusal.
    uint64_t Bounded(uint64_t limit, std::string_view what) {
        // A refused value comes back as zero, so the callers' casts to narrower types never meet
        // one above their limit.
        const uint64_t v = Varint();
        if (v > limit) Fail(fmt::format("{} {} is above {}", what, v, limit));
        return Failed() ? 0 : v;
    }
    uint64_t Fixed(int bytes) {
        if (Failed()) return 0;
        if (Left() < static_cast<size_t>(bytes)) {
            Fail("the file ends inside the header (truncated)");
            return 0;
        }
        uint64_t v = 0;
        // The cast to uint8_t comes first because char may be signed: a byte of 80 or more would
        // otherwise spread ones over the higher bytes.
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(in_[at_++])) << (8 * i);
        return v;
    }
    std::string Text(std::string_view what) {
        const uint64_t n = Bounded(kMaxReplayText, what);
        if (Failed()) return {};
        // Checked before substr, which would quietly shorten the text while at_ moved past the end
        // and made Left() wrap to a huge number.
        if (n > Left()) {
            Fail(fmt::format("the {} runs past the end (truncated)", what));
            return {};
        }
        std::string t(in_.substr(at_, n));
        at_ += n;
        // ReplayHeaderText prints these texts one field a line, so a line break inside one would
        // look like a further field. Bytes from 0x80 up pass, which lets UTF-8 through.
        for (char c : t)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) Fail(fmt::format("a control character in the {}", what));
        return t;
    }

private:
    std::string_view in_;
    size_t at_ = 0;
    std::string why_;
};

// Moves the sign into the lowest bit, so that small differences either way stay short as varints:
// 0, -1, 1, -2 become 0, 1, 2, 3.
uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
// Undoes ZigZag: for 3 the half is 1 and the odd bit gives a mask of all ones, which turns 1 into
// -2.
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// The fields carry no tags: ReadHeader must take them in the same order and widths, and a change
// to either needs a new kReplayVersion.
void WriteHeader(Writer& w, const Replay& r) {
    w.Text(r.buildId);
    w.Varint(static_cast<uint64_t>(r.world));
    w.Varint(static_cast<uint64_t>(r.level));
    w.Text(r.levelDescription);
    w.Varint(static_cast<uint64_t>(r.stickId));
    w.Fixed((r.rebuild ? kFlagRebuild : 0) | (r.success ? kFlagSuccess : 0) | (r.quickBuild ? kFlagQuickBuild : 0), 1);
    // The double's own bits, so the remainder comes back exactly and not rounded through text.
    w.Fixed(std::bit_cast<uint64_t>(r.fixedClock), 8);
    w.Varint(static_cast<uint64_t>(r.score));
    w.Varint(r.endFrame);
    w.Fixed(r.stateHash, 8);
}

bool ReadHeader(Reader& in, Replay& r) {
    r.buildId = in.Text("build id");
    r.world = static_cast<int>(in.Bounded(kMaxWorld, "world"));
    r.level = static_cast<int>(in.Bounded(kMaxLevel, "level"));
    r.levelDescription = in.Text("level description");
    r.stickId = static_cast<int>(in.Bounded(kMaxStickId, "stick"));
    const auto flags = static_cast<uint8_t>(in.Fixed(1));
    r.rebuild = (flags & kFlagRebuild) != 0;
    r.success = (flags & kFlagSuccess) != 0;
    r.quickBuild = (flags & kFlagQuickBuild) != 0;
    if (flags & ~(kFlagRebuild | kFlagSuccess | kFlagQuickBuild)) in.Fail("unknown flags in the header");
    r.fixedClock = std::bit_cast<double>(in.Fixed(8));
    r.score = static_cast<int>(in.Bounded(kMaxReplayFrames, "score"));
    // One below the frame limit because it is an index: ReadSteps expects endFrame + 1 frames,
    // which then still fits.
    r.endFrame = static_cast<uint32_t>(in.Bounded(kMaxReplayFrames - 1, "end frame"));
    r.stateHash = in.Fixed(8);
    if (in.Failed()) return false;
    // Values within their limits can still describe no attempt, so these are asked once all fields
    // have been read.
    if (r.level < 1) in.Fail("level 0");
    else if (r.levelDescription.empty()) in.Fail("no level description");
    else if (!std::isfinite(r.fixedClock) || r.fixedClock < 0 || r.fixedClock > 1) in.Fail("physics clock out of range");
    return !in.Failed();
}

bool ReadSteps(Reader& in, Replay& r) {
    const auto frames = static_cast<uint32_t>(in.Bounded(kMaxReplayFrames, "frame count"));
    // A run takes two bytes at least: a count above that cannot be real, and is never reserved.
    const uint64_t runs = in.Bounded(frames, "step run count");
    if (in.Failed()) return false;
    if (runs > in.Left() / 2) {
        in.Fail("more step runs than the file holds (truncated)");
        return false;
    }
    // Frames count from 0: an attempt that ends at frame 99 has 100 of them.
    if (frames != r.endFrame + 1u) {
        in.Fail(fmt::format("{} frames for an attempt that ends at frame {}", frames, r.endFrame));
        return false;
    }
    r.steps.reserve(runs);
    // bits holds the previous run's float pattern, from 0 at the start just as in EncodeReplay; a
    // run stores only its difference from that.
    uint32_t covered = 0, bits = 0;
    for (uint64_t i = 0; i < runs && !in.Failed(); ++i) {
        // Limited to the frames not yet covered, so the total can fall short of the frame count
        // but never pass it.
        const auto count = static_cast<uint32_t>(in.Bounded(frames - covered, "step run"));
        bits = static_cast<uint32_t>(static_cast<int64_t>(bits) + UnZigZag(in.Varint()));
        const float step = std::bit_cast<float>(bits);
        if (in.Failed()) break;
        // NaN has its own test because it would pass both comparisons with a limit; signbit also
        // catches -0, which is not below zero. A plain zero is allowed, as paused frames step by
        // 0.
        if (count == 0) in.Fail("an empty step run");
        else if (std::isnan(step)) in.Fail("a step is not a number");
        else if (step < 0 || std::signbit(step)) in.Fail("a negative step");
        else if (step > kMaxReplayStep) in.Fail(fmt::format("a step of {} s, above the game's {} s", step, kMaxReplayStep));
        covered += count;
        r.steps.push_back({step, count});
    }
    if (!in.Failed() && covered != frames) in.Fail(fmt::format("steps cover {} of {} frames", covered, frames));
    return !in.Failed();
}

bool ReadEvents(Reader& in, Replay& r) {
    // The ceiling is one event of each kind a frame: 100 frames allow 500. It needs the steps, so
    // ReadSteps must have run before.
    const uint64_t count = in.Bounded(static_cast<uint64_t>(r.FrameCount()) * kReplayMarkKinds, "event count");
    if (in.Failed()) return false;
    // An event takes at least one byte, so a count above the bytes left is refused before any
    // memory is reserved.
    if (count > in.Left()) {
        in.Fail("more events than the file holds (truncated)");
        return false;
    }
    r.events.reserve(count);
    // 64 bits wide, so a huge delta is caught by the endFrame test and does not wrap back into
    // range.
    uint64_t frame = 0;
    for (uint64_t i = 0; i < count && !in.Failed(); ++i) {
        // The low three bits are the kind, the rest the frames since the previous event: a shield
        // 12 frames later is 12 * 8 + 2 = 98.
        const uint64_t v = in.Varint();
        frame += v >> 3;
        const auto kind = static_cast<uint8_t>(v & 7);
        if (in.Failed()) break;
        if (kind >= kReplayMarkKinds) in.Fail(fmt::format("an event of unknown kind {}", kind));
        else if (frame > r.endFrame) in.Fail(fmt::format("an event at frame {}, after the last frame {}", frame, r.endFrame));
        else r.events.push_back({static_cast<uint32_t>(frame), static_cast<ReplayMark>(kind)});
    }
    return !in.Failed();
}

}  // namespace

// In a decoded replay this equals endFrame + 1, as ReadSteps accepts nothing else.
uint32_t Replay::FrameCount() const {
    uint64_t n = 0;
    for (const StepRun& run : steps) n += run.frames;
    return static_cast<uint32_t>(n);
}

// Multiplied in double, since BetterAttempt settles ties by these totals and a float product would
// round on long runs.
double Replay::Seconds() const {
    double s = 0;
    for (const StepRun& run : steps) s += static_cast<double>(run.seconds) * run.frames;
    return s;
}

int Replay::Taps() const {
    int n = 0;
    for (const ReplayEvent& e : events) n += e.mark == ReplayMark::Tap ? 1 : 0;
    return n;
}

// DecodeReplay compares the whole text, so a new version or level pack makes earlier replays
// unreadable.
std::string ReplayBuildId() { return fmt::format("tapsphere {} {}", TS_VERSION, DefaultBuildSettings().packId); }

std::string EncodeReplay(const Replay& r) {
    Writer w;
    w.out.append(kMagic, sizeof kMagic);
    w.Varint(kReplayVersion);
    WriteHeader(w, r);
    w.Varint(r.FrameCount());
    w.Varint(r.steps.size());
    uint32_t bits = 0;
    for (const StepRun& run : r.steps) {
        const uint32_t now = std::bit_cast<uint32_t>(run.seconds);
        w.Varint(run.frames);
        // Widened to signed 64 bits because the difference can be negative, as when a pause drops
        // the step to 0.
        w.Varint(ZigZag(static_cast<int64_t>(now) - static_cast<int64_t>(bits)));
        bits = now;
    }
    w.Varint(r.events.size());
    uint32_t frame = 0;
    for (const ReplayEvent& e : r.events) {
        // Needs the events in frame order: the subtraction is unsigned, and an earlier frame would
        // wrap to a huge delta.
        w.Varint((static_cast<uint64_t>(e.frame - frame) << 3) | static_cast<uint8_t>(e.mark));
        frame = e.frame;
    }
    // Covers the magic and version too, so it must come after everything else is written.
    w.Fixed(Checksum(w.out), 4);
    // A plain return of a member would copy the buffer.
    return std::move(w.out);
}

std::optional<Replay> DecodeReplay(std::string_view bytes, std::string& why) {
    if (bytes.empty()) {
        why = "the file is empty";
        return std::nullopt;
    }
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        why = "not a replay file";
        return std::nullopt;
    }
    // The version is judged before the checksum, so a file of another version is named as such
    // even if its layout differs. A version that cannot be read falls through to the checks below.
    Reader head(bytes.substr(sizeof kMagic));
    if (const uint64_t version = head.Varint(); !head.Failed() && version != kReplayVersion) {
        why = fmt::format("replay version {}, this build reads version {}", version, kReplayVersion);
        return std::nullopt;
    }
    // One byte of version and four of checksum are the least that can follow the magic; this also
    // keeps the cut below from reaching into it.
    if (bytes.size() < sizeof kMagic + 5) {
        why = "the file is truncated";
        return std::nullopt;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    Reader tail(bytes.substr(bytes.size() - 4));
    if (tail.Fixed(4) != Checksum(body)) {
        why = "the checksum does not match: the file is truncated or was changed";
        return std::nullopt;
    }
    // Reads the body alone, so the checksum's bytes can never be taken for events.
    Reader in(body.substr(sizeof kMagic));
    in.Varint();   // the version, read above
    Replay r;
    if (ReadHeader(in, r) && ReadSteps(in, r) && ReadEvents(in, r) && in.Left() != 0)
        in.Fail("bytes after the events");
    if (!in.Failed() && r.buildId != ReplayBuildId())
        in.Fail(fmt::format("recorded by \"{}\", this is \"{}\"", r.buildId, ReplayBuildId()));
    if (in.Failed()) {
        why = in.Why();
        return std::nullopt;
    }
    return r;
}

std::string StateHashText(uint64_t hash) { return fmt::format("{:016x}", hash); }

std::string ReplayHeaderText(const Replay& r) {
    // StartKept events are in the file but get no line in this text.
    int continues = 0, shields = 0, pauses = 0;
    for (const ReplayEvent& e : r.events) {
        continues += e.mark == ReplayMark::Continue ? 1 : 0;
        shields += e.mark == ReplayMark::Shield ? 1 : 0;
        pauses += e.mark == ReplayMark::Pause ? 1 : 0;
    }
    return fmt::format(
        "version {}\nbuild {}\nworld {}\nlevel {}\ndescription {}\nstick {}\nrebuild {}\nquick_build {}\nframes {}\nseconds {:.3f}\n"
        "taps {}\ncontinues {}\nshields {}\npauses {}\nscore {}\nresult {}\nend_frame {}\nstate {}\n",
        kReplayVersion, r.buildId, r.world, r.level, r.levelDescription, r.stickId, r.rebuild ? 1 : 0, r.quickBuild ? 1 : 0, r.FrameCount(),
        r.Seconds(), r.Taps(), continues, shields, pauses, r.score, r.success ? "success" : "crash", r.endFrame,
        StateHashText(r.stateHash));
}

}  // namespace ts

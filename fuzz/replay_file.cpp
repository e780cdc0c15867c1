// The replay reader on hostile bytes: whatever it accepts is a replay the writer could have
// written (its steps and events inside the frames it claims), and writing it again reads back
// as the same replay. Refusals say why in one line.
#include "check.h"
#include "gameplay/replay_format.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

using namespace ts;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto replay = DecodeReplay(bytes, why);
    if (!replay) {
        TS_FUZZ_CHECK(!why.empty() && why.find('\n') == std::string::npos, "a refusal is one line");
        return 0;
    }
    TS_FUZZ_CHECK(replay->FrameCount() == replay->endFrame + 1, "the steps cover the attempt to its end");
    for (const StepRun& run : replay->steps)
        TS_FUZZ_CHECK(run.frames > 0 && std::isfinite(run.seconds) && run.seconds >= 0 && run.seconds <= kMaxReplayStep,
                      "every step is a step the game clock could take");
    for (const ReplayEvent& e : replay->events) TS_FUZZ_CHECK(e.frame <= replay->endFrame, "no event after the end");
    const auto again = DecodeReplay(EncodeReplay(*replay), why);
    TS_FUZZ_CHECK(again.has_value(), "what was read is written readably");
    TS_FUZZ_CHECK(again->steps == replay->steps && again->events == replay->events && again->score == replay->score &&
                      again->stateHash == replay->stateHash && again->levelDescription == replay->levelDescription,
                  "writing it again keeps it");
    return 0;
}

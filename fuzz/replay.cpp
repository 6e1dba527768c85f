// The replay reader on any text; whatever it reads must write back as lines
// that read to the same events.
#include "engine/input/replay.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    engine::Replay replay;
    std::string error;
    if (!engine::parseReplay(fuzz::text(data, size), replay, error)) {
        FUZZ_CHECK(replay.empty());
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    std::string written;
    for (const engine::ReplayEntry& e : replay) {
        if (engine::replayable(e.event)) {
            written += engine::formatReplayLine(e.frame, e.event) + "\n";
        }
    }
    engine::Replay again;
    FUZZ_CHECK(engine::parseReplay(written, again, error));
    std::string rewritten;
    for (const engine::ReplayEntry& e : again) {
        rewritten += engine::formatReplayLine(e.frame, e.event) + "\n";
    }
    FUZZ_CHECK(rewritten == written);
    // Playing it hands out every event once, polled at the frames that have any.
    std::vector<long long> frames;
    for (const engine::ReplayEntry& e : again) {
        frames.push_back(e.frame);
    }
    engine::ReplayInput input(std::move(again));
    engine::InputEvents events;
    std::size_t handed = 0;
    for (long long frame : frames) {
        events.clear();
        input.poll(events, frame);
        handed += events.size();
    }
    FUZZ_CHECK(input.finished());
    FUZZ_CHECK(handed == frames.size());
    return 0;
}

// Tables of a chosen size for decoding runs of blocks straight into them, without an
// Animation around them.
#pragma once

#include "src/cast/cast_member.h"
#include "src/player/frame.h"
#include "src/stream/block_decoder.h"
#include "tests/src/player/stream_builder.h"

#include <memory>

class DecodeTables {
public:
    // The entries start out null, and a count of 0 gives a valid empty array. The decoder's view
    // of the tables is filled in here, once both arrays exist.
    DecodeTables(int16_t frameCount, int16_t castCount, testing_stream::Form form)
        : frames(new std::unique_ptr<Frame>[static_cast<size_t>(frameCount)]),
          casts(new std::unique_ptr<CastMember>[static_cast<size_t>(castCount)]) {
        target.frames = frames.get();
        target.frameCount = frameCount;
        target.casts = casts.get();
        target.castCount = castCount;
        target.longForm = form == testing_stream::Form::Long;
    }

    // The decoder is new for each call but the tables stay, so a later run can copy placements
    // from a frame decoded earlier.
    RunResult Decode(const testing_stream::Bytes& run) {
        return BlockDecoder(target).DecodeRun(run.data(), static_cast<int32_t>(run.size()));
    }

    int16_t FrameCount() const { return target.frameCount; }
    int16_t CastCount() const { return target.castCount; }
    // Numbers start at 1, so frame 1 is entry 0. Null means either a number outside the table or
    // an empty entry.
    const Frame* FrameAt(int n) const {
        return n >= 1 && n <= target.frameCount ? frames[n - 1].get() : nullptr;
    }
    const CastMember* CastAt(int n) const {
        return n >= 1 && n <= target.castCount ? casts[n - 1].get() : nullptr;
    }
    // The number is not checked here, so it must lie between 1 and the frame count.
    void ReleaseFrame(int n) { frames[n - 1].reset(); }

    // Holds plain pointers into the arrays owned below, so it must not be used after this object
    // is gone.
    DecodeTarget target;

private:
    std::unique_ptr<std::unique_ptr<Frame>[]> frames;
    std::unique_ptr<std::unique_ptr<CastMember>[]> casts;
};

// Decodes runs of blocks into the frame table and the cast table of an animation. A run
// starts at a block boundary; every complete block of it is decoded, and the caller keeps
// what remains of an incomplete last block for the next chunk.
//
// Each block's body is read through a BodyReader of exactly its length: the length word
// alone decides where the next block starts, and nothing is read outside the body. A
// record that does not fit in its body is dropped whole, and the rest of that body with
// it (nothing behind it can be found); the records before it stay. A record is put into
// its table only once it is complete, replacing the one of the same number, so the tables
// hold only whole records at every moment, also while a memory message is open.
#pragma once

#include "platform/windows.h"

#include <cstdint>
#include <memory>

class BodyReader;
class CastMember;
class CastObject;
class OffscreenMap;
struct Frame;

// The tables and drawing resources a run is decoded into; they belong to the Animation.
struct DecodeTarget {
    std::unique_ptr<Frame>* frames = nullptr;
    int16_t frameCount = 0;
    std::unique_ptr<CastMember>* casts = nullptr;
    int16_t castCount = 0;
    OffscreenMap* map = nullptr;
    win::HPALETTE palette;
    // The long form of the header: wider fields in the records (version 10000 and up).
    bool longForm = false;
};

enum class RunEnd {
    // Every byte of the run was decoded.
    Complete,
    // The run ends inside the block whose length word is at the returned position.
    IncompleteBlock,
    // An allocation failed: decoding stopped at once, the rest of the run is not decoded.
    MemoryShortage,
    // The block at the returned position has a length above 32767, which no block can
    // have: the stream is damaged from there on.
    DamagedLength,
};

struct RunResult {
    RunEnd end = RunEnd::Complete;
    // Where the undecoded rest of the run starts.
    int32_t position = 0;
};

class BlockDecoder {
public:
    explicit BlockDecoder(const DecodeTarget& target) : target(target) {}

    RunResult DecodeRun(const uint8_t* bytes, int32_t length);

private:
    enum class RecordEnd { Done, Overrun, MemoryShortage };

    RecordEnd DecodeBody(BodyReader& body);
    RecordEnd DecodeFrameRecord(BodyReader& body);
    RecordEnd DecodeCastGroup(BodyReader& body);
    RecordEnd DecodeCastMember(BodyReader& body);

    DecodeTarget target;
};

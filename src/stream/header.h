// The byte encoding of the animation stream and its header.
//
// Every word of the stream is 16 bits, high byte first, read unsigned and compared as a
// signed value wherever the decoder compares it. The header comes in two forms, told apart
// by its first word compared, as a signed value, with 10000:
//
//   long form, 20 bytes: version (10000..32767), loop flag, hold flag, two reserved bytes,
//     two reserved words, width, height, background colour byte, frame rate byte, cast
//     count, frame count;
//   short form, 10 bytes: width (the first word itself: 0..9999, or 32768..65535, which
//     compare as negative), height, background colour byte, frame rate byte, cast count,
//     frame count. It decodes as version 0 with both flags clear.
//
// The header is not validated: every value is kept as read. The accessors give the values
// in the forms the player can use safely (table sizes never negative, a frame interval for
// every rate).
#pragma once

#include <cstdint>
#include <optional>

// The word at bytes[0] (high byte) and bytes[1]. It advances nothing: every caller moves
// its read position on by 2.
constexpr uint16_t ReadWordBE(const uint8_t* bytes) {
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

enum class HeaderForm { Short, Long };

// The smallest first word, as a signed value, that selects the long form.
constexpr int16_t LongFormFirstWord = 10000;
constexpr int32_t ShortHeaderLength = 10;
constexpr int32_t LongHeaderLength = 20;

// The largest table the player makes for a cast or frame count: the largest signed count.
constexpr int32_t MaximumTableSize = 32767;

// The interval used for a frame rate of 0, which has none of its own: such a stream plays
// at one frame per second, the slowest rate a stream can ask for.
constexpr uint32_t IntervalForRateZero = 1000;

HeaderForm FormOfFirstWord(uint16_t firstWord);
int32_t HeaderLength(HeaderForm form);

// Whole milliseconds between frames: 1000 divided by the rate, IntervalForRateZero for 0.
uint32_t FrameIntervalForRate(uint8_t frameRate);

// A cast or frame count as a table size: negative counts (stored words of 32768 and more)
// give an empty table.
int32_t TableSizeForCount(int16_t count);

// The colour index of a stored colour byte, which holds the index plus one: 1 is index 0,
// 0 is index 255.
constexpr uint8_t ColourIndexFromByte(uint8_t stored) {
    return static_cast<uint8_t>(stored - 1);
}

// The colour byte that stores an index, of which it keeps the low 8 bits.
constexpr uint8_t ColourByteFromIndex(uint32_t index) {
    return static_cast<uint8_t>(index + 1);
}

struct StreamHeader {
    HeaderForm form = HeaderForm::Short;
    // The first word in the long form, 0 in the short form.
    int16_t version = 0;
    uint8_t loopFlag = 0;
    uint8_t holdFlag = 0;
    int16_t width = 0;
    int16_t height = 0;
    // As stored: the colour index plus one.
    uint8_t backgroundByte = 0;
    uint8_t frameRate = 0;
    int16_t castCount = 0;
    int16_t frameCount = 0;

    int32_t Length() const { return HeaderLength(form); }
    bool Loops() const { return loopFlag != 0; }
    bool Holds() const { return holdFlag != 0; }
    uint8_t BackgroundIndex() const { return ColourIndexFromByte(backgroundByte); }
    uint32_t FrameInterval() const { return FrameIntervalForRate(frameRate); }
    int32_t CastTableSize() const { return TableSizeForCount(castCount); }
    int32_t FrameTableSize() const { return TableSizeForCount(frameCount); }

    friend bool operator==(const StreamHeader&, const StreamHeader&) = default;
};

struct HeaderDecodeResult {
    // The header, once all of its bytes are there.
    std::optional<StreamHeader> header;
    // How many bytes from the start of the stream the header occupies: 10 or 20 once the
    // first word is there, and 10, the least any header takes, before.
    int32_t neededLength = ShortHeaderLength;
};

// Decodes the header at the start of the stream from the length bytes given (a null
// pointer or a length of 0 or less gives none). It never reads past the length: when the
// bytes end inside the header the result holds no header, and the caller keeps the bytes
// until it has neededLength of them.
HeaderDecodeResult DecodeStreamHeader(const uint8_t* bytes, int32_t length);

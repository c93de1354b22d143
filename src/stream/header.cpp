/*
 * Turns the first bytes of a stream into a StreamHeader, or into the number of bytes needed for
 * one. The first word settles the form, the form settles the length, and no further field is read
 * until that length is there. Decoding keeps the raw values; the accessors of StreamHeader apply
 * the count and rate conversions.
 */
#include "src/stream/header.h"

HeaderForm FormOfFirstWord(uint16_t firstWord) {
    // A stored 40000 becomes -25536 here and so selects the short form.
    return static_cast<int16_t>(firstWord) >= LongFormFirstWord ? HeaderForm::Long
                                                                : HeaderForm::Short;
}

int32_t HeaderLength(HeaderForm form) {
    return form == HeaderForm::Long ? LongHeaderLength : ShortHeaderLength;
}

uint32_t FrameIntervalForRate(uint8_t frameRate) {
    // Integer division: rate 30 gives 33 ms, and the highest rate, 255, still gives 3.
    return frameRate == 0 ? IntervalForRateZero : 1000u / frameRate;
}

int32_t TableSizeForCount(int16_t count) {
    return count < 0 ? 0 : count;
}

HeaderDecodeResult DecodeStreamHeader(const uint8_t* bytes, int32_t length) {
    HeaderDecodeResult result;
    if (!bytes || length < 2) {
        return result;
    }
    uint16_t firstWord = ReadWordBE(bytes);
    HeaderForm form = FormOfFirstWord(firstWord);
    result.neededLength = HeaderLength(form);
    if (length < result.neededLength) {
        return result;
    }

    StreamHeader header;
    header.form = form;
    // The short form has already used the first word as its width, so both forms go on behind it.
    const uint8_t* position = bytes + 2;
    if (form == HeaderForm::Long) {
        header.version = static_cast<int16_t>(firstWord);
        header.loopFlag = position[0];
        header.holdFlag = position[1];
        // Two reserved bytes and two reserved words.
        position += 2 + 2 + 4;
        header.width = static_cast<int16_t>(ReadWordBE(position));
        position += 2;
    } else {
        header.width = static_cast<int16_t>(firstWord);
    }
    header.height = static_cast<int16_t>(ReadWordBE(position));
    position += 2;
    header.backgroundByte = position[0];
    header.frameRate = position[1];
    position += 2;
    header.castCount = static_cast<int16_t>(ReadWordBE(position));
    position += 2;
    header.frameCount = static_cast<int16_t>(ReadWordBE(position));
    result.header = header;
    return result;
}

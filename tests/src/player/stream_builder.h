// Byte builders for qvn streams in tests: a header in either form and blocks that hold a
// frame record and cast member records, with every count and length filled in from what
// was added. Colours are given as colour indices and stored as index plus one, as the
// stream stores them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_stream {

enum class Form { Short, Long };

using Bytes = std::vector<uint8_t>;

inline void PutByte(Bytes& out, int value) {
    out.push_back(static_cast<uint8_t>(value));
}
inline void PutWord(Bytes& out, int value) {
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}
inline void PutString(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}
inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

struct HeaderFields {
    int width = 64;
    int height = 48;
    int backgroundIndex = 0;
    int frameRate = 10;
    int castCount = 1;
    int frameCount = 1;
    int loop = 0;
    int hold = 0;
    int version = 10000;
};

inline Bytes Header(Form form, const HeaderFields& h) {
    Bytes out;
    if (form == Form::Long) {
        PutWord(out, h.version);
        PutByte(out, h.loop);
        PutByte(out, h.hold);
        PutByte(out, 0);
        PutByte(out, 0);
        PutWord(out, 0);
        PutWord(out, 0);
    }
    PutWord(out, h.width);
    PutWord(out, h.height);
    PutByte(out, h.backgroundIndex + 1);
    PutByte(out, h.frameRate);
    PutWord(out, h.castCount);
    PutWord(out, h.frameCount);
    return out;
}

// The common block of a cast object record, with colour indices.
struct ObjectFields {
    int left = 0;
    int top = 0;
    int right = 15;
    int bottom = 15;
    int fillFore = 0;
    int fillBack = 1;
    int penFore = 2;
    int penBack = 3;
    int fillPattern = 12;
    int penPattern = 255;
    int penSize = 1;
};

class BlockBuilder {
public:
    explicit BlockBuilder(Form form) : form(form) {}

    // The frame record; without a call the block carries no frame (frame number 0).
    BlockBuilder& Frame(int number, int sound = 0) {
        frameNumber = number;
        soundNumber = sound;
        return *this;
    }
    BlockBuilder& Place(int cast, int x, int y, int mode = 0) {
        ++placementCount;
        PutByte(placements, 1);
        PutByte(placements, 0);
        PutWord(placements, cast);
        PutWord(placements, x);
        PutWord(placements, y);
        PutByte(placements, mode);
        if (form == Form::Long) {
            PutWord(placements, 0);
        }
        return *this;
    }
    BlockBuilder& Repeat() {
        ++placementCount;
        PutByte(placements, 0);
        return *this;
    }
    // Starts a cast member record; the objects added next belong to it.
    BlockBuilder& Member(int number, int width = 16, int height = 16, int colourIndex = 0) {
        members.push_back({number, colourIndex, width, height, 0, {}});
        return *this;
    }
    BlockBuilder& Line(const ObjectFields& f) { return Object(1, f, {}); }
    BlockBuilder& Oval(const ObjectFields& f) { return Object(2, f, {}); }
    BlockBuilder& Rect(const ObjectFields& f) { return Object(3, f, {}); }
    BlockBuilder& RoundRect(const ObjectFields& f, int cornerWidth, int cornerHeight) {
        return Object(4, f,
                      {static_cast<uint8_t>(cornerWidth), static_cast<uint8_t>(cornerHeight)});
    }
    // In stream order: the angle extent first, then the start angle.
    BlockBuilder& Arc(const ObjectFields& f, int arcAngle, int startAngle) {
        Bytes extra;
        PutWord(extra, arcAngle);
        PutWord(extra, startAngle);
        return Object(5, f, extra);
    }
    BlockBuilder& Polygon(const ObjectFields& f,
                          std::initializer_list<std::pair<int, int>> points) {
        Bytes extra;
        PutWord(extra, static_cast<int>(points.size()));
        for (auto [x, y] : points) {
            PutByte(extra, x);
            PutByte(extra, y);
        }
        return Object(0, f, extra);
    }
    BlockBuilder& Text(const ObjectFields& f, int textColourIndex, int style, int pointSize,
                       int alignment, std::string_view font, std::string_view text) {
        Bytes extra;
        PutByte(extra, textColourIndex + 1);
        PutByte(extra, style);
        PutByte(extra, pointSize);
        PutByte(extra, alignment);
        PutString(extra, font);
        PutString(extra, text);
        return Object(6, f, extra);
    }
    // A record of type 7 (a string, no object) or of any type above it (nothing follows).
    BlockBuilder& Skipped(int type, std::string_view text = {}) {
        Bytes extra;
        if (type == 7) {
            PutString(extra, text);
        }
        return Object(type, ObjectFields{}, extra);
    }
    // Any object record, type byte included, as raw bytes.
    BlockBuilder& RawObject(const Bytes& record) {
        members.back().objectCount++;
        members.back().objects.insert(members.back().objects.end(), record.begin(), record.end());
        return *this;
    }

    Bytes Body() const {
        Bytes out;
        PutWord(out, frameNumber);
        PutByte(out, frameNumber == 0 ? 0 : placementCount);
        if (frameNumber != 0) {
            if (form == Form::Long) {
                PutWord(out, soundNumber);
                PutByte(out, 0);
            }
            out.insert(out.end(), placements.begin(), placements.end());
        }
        Count(out, static_cast<int>(members.size()));
        for (const MemberRecord& m : members) {
            PutWord(out, m.number);
            PutByte(out, m.colourIndex + 1);
            Count(out, m.objectCount);
            PutByte(out, m.width - 1);
            PutByte(out, m.height - 1);
            out.insert(out.end(), m.objects.begin(), m.objects.end());
        }
        return out;
    }
    // The block: body length word and body.
    Bytes Build() const {
        Bytes body = Body();
        Bytes out;
        PutWord(out, static_cast<int>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

private:
    struct MemberRecord {
        int number;
        int colourIndex;
        int width;
        int height;
        int objectCount;
        Bytes objects;
    };

    BlockBuilder& Object(int type, const ObjectFields& f, const Bytes& extra) {
        Bytes record;
        PutByte(record, type);
        for (int v : {f.left, f.top, f.right, f.bottom}) {
            PutByte(record, v);
        }
        for (int v : {f.fillFore, f.fillBack, f.penFore, f.penBack}) {
            PutByte(record, v + 1);
        }
        PutByte(record, f.fillPattern);
        PutByte(record, f.penPattern);
        PutByte(record, f.penSize);
        PutByte(record, 0);
        record.insert(record.end(), extra.begin(), extra.end());
        return RawObject(record);
    }
    void Count(Bytes& out, int count) const {
        if (form == Form::Long) {
            PutWord(out, count);
        } else {
            PutByte(out, count);
        }
    }

    Form form;
    int frameNumber = 0;
    int soundNumber = 0;
    int placementCount = 0;
    Bytes placements;
    std::vector<MemberRecord> members;
};

// The 44-byte short-form stream: one frame placing one 16 x 16 member holding one
// rectangle at (8, 4) on a 64 x 48 animation.
inline Bytes SmallShortStream() {
    return {0x00, 0x40, 0x00, 0x30, 0x01, 0x0A, 0x00, 0x01, 0x00, 0x01, 0x00,
            0x20, 0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00,
            0x04, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x0F, 0x0F, 0x03, 0x00,
            0x00, 0x0F, 0x0F, 0x01, 0x02, 0x03, 0x04, 0x0C, 0xFF, 0x01, 0x00};
}

} // namespace testing_stream

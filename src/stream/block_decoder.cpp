#include "src/stream/block_decoder.h"

#include "src/cast/arc_cast.h"
#include "src/cast/cast_member.h"
#include "src/cast/line_cast.h"
#include "src/cast/oval_cast.h"
#include "src/cast/polygon_cast.h"
#include "src/cast/rect_cast.h"
#include "src/cast/round_rect_cast.h"
#include "src/cast/text_cast.h"
#include "src/player/allocation.h"
#include "src/player/frame.h"
#include "src/stream/body_reader.h"
#include "src/stream/header.h"

#include <cstring>
#include <string_view>

namespace {

// The smallest cast object record: the type byte and the common block.
constexpr int32_t SmallestObjectRecord = 13;

// Counts are compared as signed 16-bit values, so a stored count from 32768 up is
// negative and counts nothing.
int32_t CountOf(uint16_t stored) {
    return static_cast<int16_t>(stored) < 0 ? 0 : stored;
}

// The common block of a cast object record, its 12 bytes at block.
CastFields CommonBlock(const uint8_t* block) {
    CastFields fields;
    fields.left = block[0];
    fields.top = block[1];
    fields.right = block[2];
    fields.bottom = block[3];
    fields.fillFore = ColourIndexFromByte(block[4]);
    fields.fillBack = ColourIndexFromByte(block[5]);
    fields.penFore = ColourIndexFromByte(block[6]);
    fields.penBack = ColourIndexFromByte(block[7]);
    fields.fillPattern = block[8];
    fields.penPattern = block[9];
    fields.penSize = block[10];
    return fields;
}

// The decoder's own copy of a string of the body, as the text cast's constructor takes
// it; null when memory is short.
std::unique_ptr<char[]> CopyString(std::string_view text) {
    std::unique_ptr<char[]> copy(TryNewArray<char>(text.size() + 1));
    if (copy) {
        std::memcpy(copy.get(), text.data(), text.size());
    }
    return copy;
}

} // namespace

RunResult BlockDecoder::DecodeRun(const uint8_t* bytes, int32_t length) {
    int32_t position = 0;
    while (length - position >= 2) {
        auto bodyLength = static_cast<int16_t>(ReadWordBE(bytes + position));
        if (bodyLength < 0) {
            return {RunEnd::DamagedLength, position};
        }
        if (bodyLength > length - position - 2) {
            return {RunEnd::IncompleteBlock, position};
        }
        BodyReader body(bytes + position + 2, bodyLength);
        position += 2 + bodyLength;
        if (DecodeBody(body) == RecordEnd::MemoryShortage) {
            return {RunEnd::MemoryShortage, position};
        }
    }
    return {position == length ? RunEnd::Complete : RunEnd::IncompleteBlock, position};
}

BlockDecoder::RecordEnd BlockDecoder::DecodeBody(BodyReader& body) {
    RecordEnd end = DecodeFrameRecord(body);
    if (end != RecordEnd::Done) {
        return end;
    }
    return DecodeCastGroup(body);
}

BlockDecoder::RecordEnd BlockDecoder::DecodeFrameRecord(BodyReader& body) {
    auto number = static_cast<int16_t>(body.ReadWord());
    if (number == 0) {
        body.Skip(1);
        return body.Overran() ? RecordEnd::Overrun : RecordEnd::Done;
    }
    uint8_t count = body.ReadByte();
    int16_t sound = 0;
    if (target.longForm) {
        sound = static_cast<int16_t>(body.ReadWord());
        body.Skip(1);
    }
    // Every entry takes at least its flag byte.
    if (body.Overran() || count > body.Remaining()) {
        return RecordEnd::Overrun;
    }
    const int32_t explicitRest = target.longForm ? 10 : 8;

    // A frame numbered outside the table is read over and dropped.
    if (number < 1 || number > target.frameCount) {
        for (int i = 0; i < count; ++i) {
            if (body.ReadByte() != 0) {
                body.Skip(explicitRest);
            }
        }
        return body.Overran() ? RecordEnd::Overrun : RecordEnd::Done;
    }

    std::unique_ptr<Frame> frame(TryNew<Frame>());
    if (!frame) {
        return RecordEnd::MemoryShortage;
    }
    frame->placementCount = count;
    frame->soundNumber = sound;
    if (count > 0) {
        frame->placements = TryNewRecords<Placement>(count);
        if (!frame->placements) {
            return RecordEnd::MemoryShortage;
        }
    }
    // A repeating entry copies the entry at the same position of the frame before, as it
    // is in the table now; without one to copy it stays the empty placement.
    const Frame* previous = number >= 2 ? target.frames[number - 2].get() : nullptr;
    // The entries are read in place, each checked against the end of the body.
    const uint8_t* const first = body.Here();
    const uint8_t* at = first;
    const uint8_t* const end = first + body.Remaining();
    for (int i = 0; i < count; ++i) {
        Placement& placement = frame->placements[i];
        if (at == end) {
            return RecordEnd::Overrun;
        }
        if (*at++ != 0) {
            if (end - at < explicitRest) {
                return RecordEnd::Overrun;
            }
            placement.castNumber = static_cast<int16_t>(ReadWordBE(at + 1));
            placement.x = static_cast<int16_t>(ReadWordBE(at + 3));
            placement.y = static_cast<int16_t>(ReadWordBE(at + 5));
            at += explicitRest;
        } else if (previous && previous->placementCount > i) {
            placement = previous->placements[i];
        }
    }
    body.Skip(static_cast<int32_t>(at - first));
    target.frames[number - 1] = std::move(frame);
    return RecordEnd::Done;
}

BlockDecoder::RecordEnd BlockDecoder::DecodeCastGroup(BodyReader& body) {
    int32_t members = target.longForm ? CountOf(body.ReadWord()) : body.ReadByte();
    if (body.Overran()) {
        return RecordEnd::Overrun;
    }
    for (int32_t i = 0; i < members; ++i) {
        RecordEnd end = DecodeCastMember(body);
        if (end != RecordEnd::Done) {
            return end;
        }
    }
    return RecordEnd::Done;
}

BlockDecoder::RecordEnd BlockDecoder::DecodeCastMember(BodyReader& body) {
    auto number = static_cast<int16_t>(body.ReadWord());
    body.Skip(1); // the member colour takes no part in drawing
    int32_t count = target.longForm ? CountOf(body.ReadWord()) : body.ReadByte();
    int16_t width = static_cast<int16_t>(body.ReadByte() + 1);
    int16_t height = static_cast<int16_t>(body.ReadByte() + 1);
    if (body.Overran() || count > body.Remaining() / SmallestObjectRecord) {
        return RecordEnd::Overrun;
    }

    // A member numbered outside the table is read over and dropped, its objects unmade.
    const bool build = number >= 1 && number <= target.castCount;
    CastMember::ObjectArray objects;
    if (build && count > 0) {
        objects = CastMember::TryNewObjectArray(static_cast<size_t>(count));
        if (!objects) {
            return RecordEnd::MemoryShortage;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        CastObject* object = nullptr;
        RecordEnd end = DecodeCastObject(body, build, object);
        if (end != RecordEnd::Done) {
            return end;
        }
        if (build) {
            objects[i].reset(object);
        }
    }
    if (!build) {
        return RecordEnd::Done;
    }

    // The old member of the number goes only once the new one is whole.
    CastMember* member = TryNew<CastMember>(width, height, static_cast<int16_t>(count),
                                            std::move(objects), target.map, target.palette);
    if (!member) {
        return RecordEnd::MemoryShortage;
    }
    target.casts[number - 1].reset(member);
    return RecordEnd::Done;
}

BlockDecoder::RecordEnd BlockDecoder::DecodeCastObject(BodyReader& body, bool build,
                                                       CastObject*& object) {
    // The type byte and the common block, read in one piece.
    const uint8_t* head = body.ReadBytes(SmallestObjectRecord);
    if (!head) {
        return RecordEnd::Overrun;
    }
    // The type byte is signed: from 128 up it falls with every type above 7.
    const auto type = static_cast<int8_t>(head[0]);
    const auto kind = static_cast<CastKind>(type);
    const CastFields fields = CommonBlock(head + 1);

    switch (type) {
    case 0: {
        int32_t pointCount = CountOf(body.ReadWord());
        if (body.Overran() || pointCount > body.Remaining() / 2) {
            return RecordEnd::Overrun;
        }
        const uint8_t* stored = body.ReadBytes(pointCount * 2);
        if (!build) {
            return RecordEnd::Done;
        }
        // The constructor copies the points: a small list is built in the decoder's own
        // list, a larger one in memory of its own.
        std::unique_ptr<win::POINT[]> large;
        win::POINT* points = smallPoints.data();
        if (pointCount > SmallPointList) {
            large.reset(TryNewArray<win::POINT>(static_cast<size_t>(pointCount)));
            if (!large) {
                return RecordEnd::MemoryShortage;
            }
            points = large.get();
        }
        for (int32_t i = 0; i < pointCount; ++i) {
            points[i] = win::POINT{stored[2 * i], stored[2 * i + 1]};
        }
        object = TryNew<PolygonCast>(kind, fields, static_cast<int16_t>(pointCount),
                                     pointCount > 0 ? points : nullptr);
        break;
    }
    case 1:
    case 2:
    case 3:
        if (!build) {
            return RecordEnd::Done;
        }
        if (type == 1) {
            object = TryNew<LineCast>(kind, fields);
        } else if (type == 2) {
            object = TryNew<OvalCast>(kind, fields);
        } else {
            object = TryNew<RectCast>(kind, fields);
        }
        break;
    case 4: {
        uint8_t cornerWidth = body.ReadByte();
        uint8_t cornerHeight = body.ReadByte();
        if (body.Overran()) {
            return RecordEnd::Overrun;
        }
        if (!build) {
            return RecordEnd::Done;
        }
        object = TryNew<RoundRectCast>(kind, fields, cornerWidth, cornerHeight);
        break;
    }
    case 5: {
        auto arcAngle = static_cast<int16_t>(body.ReadWord());
        auto startAngle = static_cast<int16_t>(body.ReadWord());
        if (body.Overran()) {
            return RecordEnd::Overrun;
        }
        if (!build) {
            return RecordEnd::Done;
        }
        object = TryNew<ArcCast>(kind, fields, startAngle, arcAngle);
        break;
    }
    case 6: {
        uint32_t textColour = ColourIndexFromByte(body.ReadByte());
        uint8_t style = body.ReadByte();
        uint8_t pointSize = body.ReadByte();
        auto alignment = static_cast<int8_t>(body.ReadByte());
        std::string_view font = body.ReadString();
        std::string_view text = body.ReadString();
        if (body.Overran()) {
            return RecordEnd::Overrun;
        }
        if (!build) {
            return RecordEnd::Done;
        }
        std::unique_ptr<char[]> fontCopy = CopyString(font);
        if (!fontCopy) {
            return RecordEnd::MemoryShortage;
        }
        std::unique_ptr<char[]> textCopy = CopyString(text);
        if (!textCopy) {
            return RecordEnd::MemoryShortage;
        }
        object = TryNew<TextCast>(kind, fields, static_cast<uint16_t>(textColour), style, pointSize,
                                  alignment, fontCopy.get(), textCopy.get());
        break;
    }
    case 7:
        // A string that no object takes.
        body.ReadString();
        return body.Overran() ? RecordEnd::Overrun : RecordEnd::Done;
    default:
        return RecordEnd::Done;
    }
    return object ? RecordEnd::Done : RecordEnd::MemoryShortage;
}

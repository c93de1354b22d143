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

// A polygon of up to this many points goes from its record straight into its object; the
// points of a longer one are first listed in memory of the decoder's own.
constexpr int32_t SmallPointList = 64;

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
    // The record is read in place, each field checked against the end of the body.
    const uint8_t* const first = body.Here();
    const uint8_t* const end = first + body.Remaining();
    if (end - first < 3) {
        return RecordEnd::Overrun;
    }
    const auto number = static_cast<int16_t>(ReadWordBE(first));
    if (number == 0) {
        body.Skip(3);
        return RecordEnd::Done;
    }
    const int32_t fieldsLength = target.longForm ? 6 : 3;
    if (end - first < fieldsLength) {
        return RecordEnd::Overrun;
    }
    const uint8_t count = first[2];
    const int16_t sound = target.longForm ? static_cast<int16_t>(ReadWordBE(first + 3)) : 0;
    const uint8_t* at = first + fieldsLength;
    // Every entry takes at least its flag byte.
    if (count > end - at) {
        return RecordEnd::Overrun;
    }
    const int32_t explicitRest = target.longForm ? 10 : 8;

    // A frame numbered outside the table is read over and dropped.
    if (number < 1 || number > target.frameCount) {
        for (int i = 0; i < count; ++i) {
            if (at == end) {
                return RecordEnd::Overrun;
            }
            if (*at++ != 0) {
                if (end - at < explicitRest) {
                    return RecordEnd::Overrun;
                }
                at += explicitRest;
            }
        }
        body.Skip(static_cast<int32_t>(at - first));
        return RecordEnd::Done;
    }

    std::unique_ptr<Frame> frame(TryNew<Frame>());
    if (!frame) {
        return RecordEnd::MemoryShortage;
    }
    frame->placementCount = count;
    frame->soundNumber = sound;
    if (count > 0) {
        // Each placement is made below, as its entry is read.
        frame->placements = TryNewRecordStorage<Placement>(count);
        if (!frame->placements) {
            return RecordEnd::MemoryShortage;
        }
    }
    // A repeating entry copies the entry at the same position of the frame before, as it
    // is in the table now; without one to copy it is the empty placement.
    const Frame* previous = number >= 2 ? target.frames[number - 2].get() : nullptr;
    const Placement* copied = previous ? previous->placements : nullptr;
    const int copyable = previous ? previous->placementCount : 0;
    // When the entries would fit even if all were explicit, none needs a check of its own.
    const bool fits = end - at >= count * (1 + explicitRest);
    for (int i = 0; i < count; ++i) {
        Placement* placement = frame->placements + i;
        if (!fits && at == end) {
            return RecordEnd::Overrun;
        }
        if (*at++ != 0) {
            if (!fits && end - at < explicitRest) {
                return RecordEnd::Overrun;
            }
            new (placement) Placement{static_cast<int16_t>(ReadWordBE(at + 1)),
                                      static_cast<int16_t>(ReadWordBE(at + 3)),
                                      static_cast<int16_t>(ReadWordBE(at + 5))};
            at += explicitRest;
        } else {
            new (placement) Placement(i < copyable ? copied[i] : Placement{});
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

namespace {

// How one cast object record was read.
struct ObjectRead {
    // Where the next record starts; null when this one does not end inside the body.
    const uint8_t* next = nullptr;
    // The memory for its object could not be had.
    bool memoryShort = false;
};

constexpr ObjectRead ObjectOverrun{};
constexpr ObjectRead ObjectMemoryShort{nullptr, true};

// Past the terminator of the string at string, or null when it has none before end.
const uint8_t* StringEnd(const uint8_t* string, const uint8_t* end) {
    const void* terminator = std::memchr(string, 0, static_cast<size_t>(end - string));
    return terminator ? static_cast<const uint8_t*>(terminator) + 1 : nullptr;
}

// Makes an object of a kind drawn from the common block at common and the further values
// extra into an empty slot; false when memory is short.
template <class T, class... Extra>
bool MakeInto(std::unique_ptr<CastObject>& slot, CastKind kind, const uint8_t* common,
              Extra... extra) {
    T* object = TryMake<T>([&] { return T(kind, CommonBlock(common), extra...); });
    slot.reset(object);
    return object != nullptr;
}

// Makes the text cast of a type 6 record read whole into slot; false when memory is short.
bool MakeTextCast(std::unique_ptr<CastObject>& slot, const uint8_t* record) {
    const uint8_t* rest = record + SmallestObjectRecord;
    const uint32_t textColour = ColourIndexFromByte(rest[0]);
    const uint8_t style = rest[1];
    const uint8_t pointSize = rest[2];
    const auto alignment = static_cast<int8_t>(rest[3]);
    // Both strings end inside the body.
    const auto* font = reinterpret_cast<const char*>(rest + 4);
    const std::string_view fontName(font);
    const std::string_view text(font + fontName.size() + 1);
    std::unique_ptr<char[]> fontCopy = CopyString(fontName);
    if (!fontCopy) {
        return false;
    }
    std::unique_ptr<char[]> textCopy = CopyString(text);
    if (!textCopy) {
        return false;
    }
    TextCast* object =
        TryNew<TextCast>(CastKind::Text, CommonBlock(record + 1), static_cast<uint16_t>(textColour),
                         style, pointSize, alignment, fontCopy.get(), textCopy.get());
    slot.reset(object);
    return object != nullptr;
}

// Reads the cast object record at record, which must end at or before end to be read at
// all, and, when a slot is given, makes its object into it; records of type 7 and above
// make none and leave the slot empty.
ObjectRead DecodeCastObject(const uint8_t* record, const uint8_t* end,
                            std::unique_ptr<CastObject>* slot) {
    if (end - record < SmallestObjectRecord) {
        return ObjectOverrun;
    }
    // The type byte is signed: from 128 up it falls with every type above 7.
    const auto type = static_cast<int8_t>(record[0]);
    const auto kind = static_cast<CastKind>(type);
    const uint8_t* common = record + 1;
    const uint8_t* rest = record + SmallestObjectRecord;

    ObjectRead read;
    bool made = true;
    switch (type) {
    case 0: {
        if (end - rest < 2) {
            return ObjectOverrun;
        }
        const int32_t pointCount = CountOf(ReadWordBE(rest));
        const uint8_t* stored = rest + 2;
        if (pointCount > (end - stored) / 2) {
            return ObjectOverrun;
        }
        read.next = stored + 2 * pointCount;
        if (!slot) {
            break;
        }
        const auto storedPoint = [stored](int16_t i) {
            return win::POINT{stored[2 * i], stored[2 * i + 1]};
        };
        if (pointCount <= SmallPointList) {
            made = MakeInto<PolygonCast>(*slot, kind, common, static_cast<int16_t>(pointCount),
                                         storedPoint);
            break;
        }
        // A long list is first built in memory of the decoder's own, which the constructor
        // copies.
        std::unique_ptr<win::POINT[]> points(
            TryNewArray<win::POINT>(static_cast<size_t>(pointCount)));
        if (!points) {
            return ObjectMemoryShort;
        }
        for (int16_t i = 0; i < pointCount; ++i) {
            points[i] = storedPoint(i);
        }
        made = MakeInto<PolygonCast>(*slot, kind, common, static_cast<int16_t>(pointCount),
                                     points.get());
        break;
    }
    case 1:
        read.next = rest;
        made = !slot || MakeInto<LineCast>(*slot, kind, common);
        break;
    case 2:
        read.next = rest;
        made = !slot || MakeInto<OvalCast>(*slot, kind, common);
        break;
    case 3:
        read.next = rest;
        made = !slot || MakeInto<RectCast>(*slot, kind, common);
        break;
    case 4:
        if (end - rest < 2) {
            return ObjectOverrun;
        }
        read.next = rest + 2;
        made = !slot ||
               MakeInto<RoundRectCast>(*slot, kind, common, uint16_t{rest[0]}, uint16_t{rest[1]});
        break;
    case 5:
        if (end - rest < 4) {
            return ObjectOverrun;
        }
        read.next = rest + 4;
        // The arc's extent comes first, then its start.
        made = !slot ||
               MakeInto<ArcCast>(*slot, kind, common, static_cast<int16_t>(ReadWordBE(rest + 2)),
                                 static_cast<int16_t>(ReadWordBE(rest)));
        break;
    case 6: {
        if (end - rest < 4) {
            return ObjectOverrun;
        }
        const uint8_t* text = StringEnd(rest + 4, end);
        read.next = text ? StringEnd(text, end) : nullptr;
        if (!read.next) {
            return ObjectOverrun;
        }
        made = !slot || MakeTextCast(*slot, record);
        break;
    }
    case 7:
        // A string that no object takes.
        read.next = StringEnd(rest, end);
        break;
    default:
        // No object either, and nothing behind the common block.
        read.next = rest;
        break;
    }
    return made ? read : ObjectMemoryShort;
}

} // namespace

BlockDecoder::RecordEnd BlockDecoder::DecodeCastMember(BodyReader& body) {
    // The member's fields are read in place, as are its object records after them.
    const uint8_t* const first = body.Here();
    const uint8_t* const end = first + body.Remaining();
    const int32_t fieldsLength = target.longForm ? 7 : 6;
    if (end - first < fieldsLength) {
        return RecordEnd::Overrun;
    }
    const auto number = static_cast<int16_t>(ReadWordBE(first));
    // The member colour, first[2], takes no part in drawing.
    const int32_t count = target.longForm ? CountOf(ReadWordBE(first + 3)) : first[3];
    const auto width = static_cast<int16_t>(first[fieldsLength - 2] + 1);
    const auto height = static_cast<int16_t>(first[fieldsLength - 1] + 1);
    const uint8_t* at = first + fieldsLength;
    if (count > (end - at) / SmallestObjectRecord) {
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
        const ObjectRead read = DecodeCastObject(at, end, build ? &objects[i] : nullptr);
        if (read.memoryShort) {
            return RecordEnd::MemoryShortage;
        }
        if (!read.next) {
            return RecordEnd::Overrun;
        }
        at = read.next;
    }
    body.Skip(static_cast<int32_t>(at - first));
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

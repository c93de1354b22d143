// The base of the drawable objects of a cast member: shapes and text boxes. An object is
// built once from its decoded record and never changes; every time its member is placed
// in a frame it draws itself into the offscreen map, in member-local coordinates (the
// member has moved the map's window origin). The pens and brushes an object makes while
// drawing are handed to the map, which deletes each one when the next replaces it, so a
// map never holds more than one handed pen and one handed brush.
#pragma once

#include "platform/windows.h"
#include "src/cast/cast_fields.h"
#include "src/cast/cast_kind.h"
#include "src/player/record_storage.h"
#include "src/stream/header.h"

#include <cstdint>

class OffscreenMap;

class CastObject : public InRecordStorage {
public:
    // Which pattern and colour pair a brush is made from.
    enum class BrushSource { Fill, PenPattern };

    // Every field keeps its low 8 bits, all that a record holds.
    CastObject(CastKind kind, const CastFields& fields)
        : type(static_cast<int8_t>(kind)), left(static_cast<uint8_t>(fields.left)),
          top(static_cast<uint8_t>(fields.top)), right(static_cast<uint8_t>(fields.right)),
          bottom(static_cast<uint8_t>(fields.bottom)),
          fillForeByte(ColourByteFromIndex(fields.fillFore)),
          fillBackByte(ColourByteFromIndex(fields.fillBack)),
          penForeByte(ColourByteFromIndex(fields.penFore)),
          penBackByte(ColourByteFromIndex(fields.penBack)),
          fillPattern(static_cast<uint8_t>(fields.fillPattern)),
          penPattern(static_cast<uint8_t>(fields.penPattern)),
          penSize(static_cast<uint8_t>(fields.penSize)) {}
    virtual ~CastObject() = default;
    CastObject(const CastObject&) = delete;
    CastObject& operator=(const CastObject&) = delete;

    // Draws the object into the map. A map without a device context gets nothing.
    virtual void Draw(OffscreenMap& map) const = 0;

    CastKind Kind() const { return static_cast<CastKind>(type); }
    win::RECT Bounds() const { return {left, top, right, bottom}; }
    uint32_t FillFore() const { return ColourIndexFromByte(fillForeByte); }
    uint32_t FillBack() const { return ColourIndexFromByte(fillBackByte); }
    uint32_t PenFore() const { return ColourIndexFromByte(penForeByte); }
    uint32_t PenBack() const { return ColourIndexFromByte(penBackByte); }
    uint16_t FillPattern() const { return fillPattern; }
    uint16_t PenPattern() const { return penPattern; }
    uint16_t PenSize() const { return penSize; }
    // bounds shrunk by penSize on every side, as computed even when it turns inside out.
    win::RECT InnerBounds() const {
        win::RECT inner = Bounds();
        win::InflateRect(&inner, -penSize, -penSize);
        return inner;
    }

    // Hands the object's pen to the map: the stock null pen for pen pattern 255, otherwise
    // an inside-frame pen of width penSize in penBack for pattern 0 and in penFore for every
    // other pattern (a true pattern thus draws solid where a pen is used).
    void SelectPen(OffscreenMap& map) const;

    // Hands the brush of the fill or of the pen pattern to the map: the stock null brush
    // for pattern 255, otherwise the one MakePatternBrush makes.
    void SelectBrush(OffscreenMap& map, BrushSource source) const;

    // Makes the brush of a pattern number in the colours of two colour indices and stores
    // it in brush; false, with brush left alone, when it makes none (pattern 255, or a
    // sheet pattern on a map without a pattern sheet). A sheet pattern is cut from the
    // map's pattern sheet into an 8 x 8 bitmap of the screen's format, set bits in the fore
    // colour and clear bits in the back colour, and made a pattern brush.
    static bool MakePatternBrush(OffscreenMap& map, uint16_t pattern, uint32_t foreIndex,
                                 uint32_t backIndex, win::HBRUSH& brush);

    // Selects a pen or brush into the map and takes care of the one it replaces: the first
    // one the map's device context held is kept in the map's saved slot, any later one was
    // handed over before and is deleted. A handle the map cannot take is deleted at once.
    static void SelectOwnedPen(OffscreenMap& map, win::HPEN pen);
    static void SelectOwnedBrush(OffscreenMap& map, win::HBRUSH brush);

protected:
    // The fields as the record stores them, a byte each and in its order, the colours as
    // their indices plus one: objects are many, and so they stay small and are made from
    // their records in a few moves.
    int8_t type;
    uint8_t left;
    uint8_t top;
    uint8_t right;
    uint8_t bottom;
    uint8_t fillForeByte;
    uint8_t fillBackByte;
    uint8_t penForeByte;
    uint8_t penBackByte;
    uint8_t fillPattern;
    uint8_t penPattern;
    uint8_t penSize;
};

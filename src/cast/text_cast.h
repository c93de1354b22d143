// A cast object of kind 6: a rectangle box, drawn exactly as a RectCast, with a block of
// word-wrapped text over it in its own font, colour and horizontal alignment. The text is
// laid out and clipped in textBounds, the bounds grown by the pen size, so it may reach
// over the box's outline. The stream ends lines with a lone carriage return; the text
// cast stores each as carriage return and line feed, which is where the platform breaks.
#pragma once

#include "src/cast/rect_cast.h"
#include "src/text/cast_font.h"

#include <cstdint>
#include <memory>

class TextCast : public RectCast {
public:
    // Style bits of the record; any other bit is ignored.
    static constexpr uint8_t StyleBold = 1;
    static constexpr uint8_t StyleItalic = 2;
    static constexpr uint8_t StyleUnderline = 4;

    // The longest text kept, in characters before the line ends are expanded; a text
    // record inside a block cannot be longer.
    static constexpr size_t MaximumTextLength = 32767;

    // fontName and text are copied; a null text is an empty one. When the text buffer
    // cannot be allocated the text cast keeps no text and draws only its box.
    TextCast(CastKind kind, const CastFields& fields, uint16_t textColour, uint8_t style,
             uint16_t pointSize, int16_t alignment, const char* fontName, const char* text);
    ~TextCast() override;

    // The box, then the text in the text colour and the font. The map's background mode is
    // transparent afterwards; its text colour and font are put back.
    void Draw(OffscreenMap& map) const override;

    const win::RECT& TextBounds() const { return textBounds; }
    uint16_t TextColour() const { return textColour; }
    int16_t Alignment() const { return alignment; }
    // The expanded text, zero-terminated, or null when there is none.
    const char* Text() const { return text.get(); }
    uint16_t TextLength() const { return textLength; }
    const CastFont* Font() const { return font.get(); }

    // The DrawText format of an alignment code: 1 centres, -1 aligns right, any other
    // value (0 and -2 among them) aligns left; words always wrap, and an ampersand is
    // drawn like any other character.
    static win::UINT FormatForAlignment(int16_t alignment);

private:
    win::RECT textBounds;
    uint16_t textColour;
    int16_t alignment;
    std::unique_ptr<CastFont> font;
    uint16_t textLength = 0;
    std::unique_ptr<char[]> text;
};

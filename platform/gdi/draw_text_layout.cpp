#include "platform/gdi/draw_text_layout.h"

#include "platform/gdi/gdi.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

namespace win::gdi {

namespace {

constexpr UINT HorizontalMask = DT_CENTER | DT_RIGHT;

int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN / 2, INT_MAX / 2));
}

// Widths along a line, tabs expanded from the line's start. Each character's width is
// asked for once.
class LineMeasure {
public:
    LineMeasure(UINT format, int tabWidth, const CharWidthFunction& charWidth)
        : expandTabs((format & DT_EXPANDTABS) != 0 && tabWidth > 0), tabWidth(tabWidth),
          charWidth(charWidth) {
        widths.fill(-1);
    }

    int64_t Advance(int64_t position, unsigned char character) const {
        if (expandTabs && character == '\t') {
            return (position / tabWidth + 1) * tabWidth;
        }
        int& width = widths[character];
        if (width < 0) {
            width = std::max(0, charWidth(character));
        }
        return position + width;
    }

    bool ExpandsTabs() const { return expandTabs; }

    int64_t Width(std::string_view line) const {
        int64_t position = 0;
        for (char character : line) {
            position = Advance(position, static_cast<unsigned char>(character));
        }
        return position;
    }

private:
    bool expandTabs;
    int tabWidth;
    const CharWidthFunction& charWidth;
    mutable std::array<int, 256> widths;
};

bool IsLineEnd(char character) {
    return character == '\r' || character == '\n';
}

// The characters as drawn and the positions of the underlined ones.
std::string RemovePrefixes(std::string_view text, std::vector<int>* prefixed) {
    std::string drawn;
    drawn.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            drawn += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '&') {
            drawn += '&';
            ++i;
        } else if (i + 1 < text.size()) {
            prefixed->push_back(static_cast<int>(drawn.size()));
        }
    }
    return drawn;
}

// Line breaking classes of the characters (code page 1252), after the Unicode line
// breaking algorithm, which decides where the reference platform's DrawText may end a line.
enum class BreakClass {
    Alphabetic, // letters and most symbols
    Numeric,
    Space,
    After,    // a break may follow: tab, bar, soft hyphen, en dash
    BothDash, // em dash
    Hyphen,
    Exclamation,      // ! ?
    Solidus,          // /
    InfixSeparator,   // , . : ;
    Open,             // ( [ {
    ClosePunctuation, // ) ]
    Close,            // }
    Quote,
    Prefix,      // $ + \ and currency signs
    Postfix,     // % and similar
    Glue,        // no-break space
    Inseparable, // ellipsis
    Before,      // acute accent: a break may come before it, not after
    LineEnd,
};

BreakClass ClassOf(unsigned char character) {
    if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')) {
        return BreakClass::Alphabetic;
    }
    if (character >= '0' && character <= '9') {
        return BreakClass::Numeric;
    }
    switch (character) {
    case ' ':
        return BreakClass::Space;
    case '\r':
    case '\n':
        return BreakClass::LineEnd;
    case '\t':
    case '|':
    case 0xAD:
    case 0x96:
        return BreakClass::After;
    case 0x97:
        return BreakClass::BothDash;
    case '-':
        return BreakClass::Hyphen;
    case '!':
    case '?':
        return BreakClass::Exclamation;
    case '/':
        return BreakClass::Solidus;
    case ',':
    case '.':
    case ':':
    case ';':
        return BreakClass::InfixSeparator;
    case '(':
    case '[':
    case '{':
    case 0x82:
    case 0x84:
    case 0xA1:
    case 0xBF:
        return BreakClass::Open;
    case ')':
    case ']':
        return BreakClass::ClosePunctuation;
    case '}':
        return BreakClass::Close;
    case '"':
    case '\'':
    case 0x8B:
    case 0x91:
    case 0x92:
    case 0x93:
    case 0x94:
    case 0x9B:
    case 0xAB:
    case 0xBB:
        return BreakClass::Quote;
    case '$':
    case '+':
    case '\\':
    case 0x80:
    case 0xA3:
    case 0xA4:
    case 0xA5:
    case 0xB1:
        return BreakClass::Prefix;
    case '%':
    case 0x89:
    case 0xA2:
    case 0xB0:
        return BreakClass::Postfix;
    case 0xA0:
        return BreakClass::Glue;
    case 0x85:
        return BreakClass::Inseparable;
    case 0xB4:
        return BreakClass::Before;
    default:
        return BreakClass::Alphabetic;
    }
}

// Whether a line may end before text[index] (index > 0) and the next begin there.
bool MayBreakBefore(std::string_view text, size_t index) {
    using C = BreakClass;
    const C after = ClassOf(static_cast<unsigned char>(text[index]));
    if (after == C::Space || after == C::LineEnd) {
        return false;
    }
    C before = ClassOf(static_cast<unsigned char>(text[index - 1]));
    if (before == C::Space) {
        // A break follows spaces, except after an opening bracket and its spaces, between
        // a quotation mark and an opening bracket, and between two em dashes.
        size_t look = index - 1;
        while (look > 0 && ClassOf(static_cast<unsigned char>(text[look - 1])) == C::Space) {
            --look;
        }
        if (look == 0) {
            return true;
        }
        const C beforeSpaces = ClassOf(static_cast<unsigned char>(text[look - 1]));
        return beforeSpaces != C::Open && !(beforeSpaces == C::Quote && after == C::Open) &&
               !(beforeSpaces == C::BothDash && after == C::BothDash);
    }
    switch (after) {
    case C::ClosePunctuation:
    case C::Close:
    case C::Exclamation:
    case C::InfixSeparator:
    case C::Solidus:
    case C::Quote:
    case C::After:
    case C::Hyphen:
    case C::Inseparable:
        return false;
    case C::Glue:
        return before == C::After || before == C::Hyphen;
    default:
        break;
    }
    switch (before) {
    case C::Glue:
    case C::Open:
    case C::Quote:
    case C::Before:
        return false;
    case C::BothDash:
        return after != C::BothDash;
    case C::Hyphen:
        return after != C::Numeric;
    case C::Prefix:
    case C::Postfix:
        return after != C::Alphabetic && after != C::Numeric;
    case C::Alphabetic:
        return after != C::Alphabetic && after != C::Numeric && after != C::Open;
    case C::Numeric:
        return after != C::Alphabetic && after != C::Numeric && after != C::Open &&
               after != C::Prefix && after != C::Postfix;
    case C::InfixSeparator:
        return after != C::Alphabetic && after != C::Numeric;
    case C::Solidus:
        return after != C::Numeric;
    case C::ClosePunctuation:
        return after != C::Alphabetic && after != C::Numeric;
    default:
        return true;
    }
}

struct Break {
    size_t lineEnd = 0;   // one past the last drawn character
    size_t extentEnd = 0; // one past the last character DT_CALCRECT counts
    size_t next = 0;      // where the following line starts
    bool wrapped = false; // broken for width rather than ending at a line end
};

// Where a line from start breaks in text up to end (a line end or the text's end) when it
// must fit in width.
Break WrapLine(std::string_view text, size_t start, size_t end, int64_t width,
               const LineMeasure& measure) {
    size_t fit = 0;
    int64_t position = 0;
    while (start + fit < end) {
        int64_t after = measure.Advance(position, static_cast<unsigned char>(text[start + fit]));
        if (after > width) {
            break;
        }
        position = after;
        ++fit;
    }
    Break result;
    if (start + fit == end) {
        result.lineEnd = result.extentEnd = result.next = end;
        return result;
    }
    result.wrapped = true;
    // The last break opportunity within the part that fits; a space just before it is
    // the one dropped.
    for (size_t at = start + fit; at > start; --at) {
        // A tab that moves to a tab stop is no break.
        const bool expandedTab = measure.ExpandsTabs() && text[at - 1] == '\t';
        if (!expandedTab && MayBreakBefore(text, at)) {
            result.lineEnd = text[at - 1] == ' ' ? at - 1 : at;
            result.extentEnd = result.next = at;
            return result;
        }
    }
    // No opportunity fits. In a run of spaces the line ends where the fit ends, dropping
    // one space; otherwise the word runs on to the next space.
    size_t wordEnd = start + fit;
    if (text[wordEnd] != ' ') {
        while (wordEnd < end && text[wordEnd] != ' ') {
            ++wordEnd;
        }
    }
    result.lineEnd = result.extentEnd = wordEnd;
    result.next = (wordEnd < end && text[wordEnd] == ' ') ? wordEnd + 1 : wordEnd;
    return result;
}

} // namespace

int LineWidth(std::string_view line, UINT format, int tabWidth,
              const CharWidthFunction& charWidth) {
    return ClampToInt(LineMeasure(format, tabWidth, charWidth).Width(line));
}

LaidOutText LayoutText(std::string_view text, const RECT& rect, UINT format,
                       const LayoutRules& rules, const CharWidthFunction& charWidth) {
    LaidOutText out;
    std::vector<int> prefixed;
    if (format & DT_NOPREFIX) {
        out.text = std::string(text);
    } else {
        out.text = RemovePrefixes(text, &prefixed);
    }
    out.bounds = rect;
    const std::string_view drawn = out.text;
    if (drawn.empty()) {
        return out;
    }
    const LineMeasure measure(format, rules.tabWidth, charWidth);
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    const bool wordBreak = (format & DT_WORDBREAK) != 0 && !singleLine;
    const bool stopAtBottom = (format & (DT_NOCLIP | DT_CALCRECT)) == 0;
    const int64_t lineHeight = std::max(0, rules.lineHeight);
    const int64_t width = static_cast<int64_t>(rect.right) - rect.left;

    int64_t y = rect.top;
    if (singleLine && (format & DT_BOTTOM)) {
        y = static_cast<int64_t>(rect.bottom) - lineHeight;
    } else if (singleLine && (format & DT_VCENTER)) {
        // Half the height less half the line, each halved on its own.
        y = rect.top + (static_cast<int64_t>(rect.bottom) - rect.top) / 2 - lineHeight / 2;
    }
    int64_t widest = 0;
    size_t position = 0;
    while (position < drawn.size()) {
        size_t end = drawn.size();
        if (!singleLine) {
            end = position;
            while (end < drawn.size() && !IsLineEnd(drawn[end])) {
                ++end;
            }
        }
        Break lineBreak{end, end, end};
        if (wordBreak) {
            lineBreak = WrapLine(drawn, position, end, width, measure);
        }
        LaidOutLine line;
        line.start = static_cast<int>(position);
        line.length = static_cast<int>(lineBreak.lineEnd - position);
        // A left-aligned line draws the space it broke at, a centred or right-aligned
        // one does not.
        line.drawnLength = (format & HorizontalMask)
                               ? line.length
                               : static_cast<int>(lineBreak.extentEnd - position);
        const int64_t lineWidth = measure.Width(drawn.substr(position, line.length));
        line.width = ClampToInt(lineWidth);
        // DT_CALCRECT counts the space a left-aligned line broke at, not that of a centred
        // or right-aligned one.
        line.extentWidth =
            (format & HorizontalMask)
                ? line.width
                : ClampToInt(measure.Width(drawn.substr(position, lineBreak.extentEnd - position)));
        switch (format & HorizontalMask) {
        case DT_CENTER:
            // Halved as a whole, truncating toward zero: lines wider than the rectangle
            // then sit as the reference platform puts them, on either side of 0.
            line.x = ClampToInt((static_cast<int64_t>(rect.left) + rect.right - lineWidth) / 2);
            break;
        case DT_RIGHT:
            line.x = ClampToInt(rect.right - lineWidth);
            break;
        default:
            line.x = rect.left;
            break;
        }
        line.y = ClampToInt(y);
        for (int index : prefixed) {
            if (index >= line.start && index < line.start + line.length) {
                line.prefixIndex = index - line.start;
                break;
            }
        }
        out.lines.push_back(line);
        widest = std::max<int64_t>(widest, line.extentWidth);
        y += lineHeight;

        // A line broken for width leaves a line end right after it to start a line of
        // its own, which is then empty.
        size_t next = lineBreak.next;
        if (!lineBreak.wrapped && next == end && end < drawn.size()) {
            const char first = drawn[end];
            next = end + 1;
            if (next < drawn.size() && IsLineEnd(drawn[next]) && drawn[next] != first) {
                ++next;
            }
        }
        position = std::max(next, position + 1);
        if (stopAtBottom && y > rect.bottom) {
            break;
        }
    }
    out.height = ClampToInt(y - rect.top);
    out.bounds.right = ClampToInt(rect.left + widest);
    out.bounds.bottom = ClampToInt(y);
    return out;
}

} // namespace win::gdi

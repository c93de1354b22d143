/*
 * Re-encodes Windows-1252 text as UTF-8, turning each byte into one to three bytes by way of its
 * Unicode code point.
 */
#include "platform/gdi/ansi_text.h"

#include "platform/gdi/font_realized.h"

namespace win::gdi {

std::string Utf8FromAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const char32_t code = UnicodeOfWindows1252(static_cast<unsigned char>(c));
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // Three bytes: 0x80, the euro sign, is U+20AC and becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

} // namespace win::gdi

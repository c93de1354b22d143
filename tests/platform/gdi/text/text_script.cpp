/*
 * Runs a small line-based drawing script on the GDI's layout and paint functions directly, without
 * a device context. RunTextScript reads one command per line and keeps two things between lines,
 * the image and the current font: size has to come before clear and text, since it creates the
 * pixels they write, and font holds for the text lines after it. Each text is laid out, then
 * painted through ImageSink into the image. Compare measures the result against a reference,
 * WithinTextTolerance judges the counts and Describe prints them. ReadPng and WritePng convert
 * between files and images.
 */
#include "text_script.h"

#include "platform/gdi/draw_text.h"
#include "platform/gdi/font_realized.h"
#include "platform/gdi/gdi.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <png.h>
#include <sstream>

namespace textcheck {

namespace {

// Receives the spans of ink that painting produces and writes them in one colour. It keeps a
// reference to the image, so it must not outlive it; RunTextScript makes one for each text
// command.
class ImageSink final : public win::gdi::SpanSink {
public:
    ImageSink(Image& image, uint32_t colour) : image(image), colour(colour) {}
    void FillSpan(int y, int left, int right) override {
        if (y < 0 || y >= image.height) {
            return;
        }
        // Spans are half open and clipped here: in an image 64 wide, -3 to 70 writes x 0 to 63. A
        // span wholly outside leaves the loop empty.
        for (int x = std::max(left, 0); x < std::min(right, image.width); ++x) {
            image.pixels[static_cast<size_t>(y) * image.width + x] = colour;
        }
    }

private:
    Image& image;
    uint32_t colour;
};

// The words of a line and, for commands that end in free text, the text after a number of
// words (one separating blank removed, as the reference probe does).
struct ScriptLine {
    std::vector<std::string> words;
    std::string raw;

    std::string After(size_t count, bool trim) const {
        size_t i = 0;
        for (size_t k = 0; k < count; ++k) {
            while (i < raw.size() && isspace(static_cast<unsigned char>(raw[i]))) {
                ++i;
            }
            while (i < raw.size() && !isspace(static_cast<unsigned char>(raw[i]))) {
                ++i;
            }
        }
        if (trim) {
            while (i < raw.size() && isspace(static_cast<unsigned char>(raw[i]))) {
                ++i;
            }
            size_t end = raw.size();
            while (end > i && isspace(static_cast<unsigned char>(raw[end - 1]))) {
                --end;
            }
            return raw.substr(i, end - i);
        }
        // One separator goes and further blanks belong to the text: two blanks before "Hi" give "
        // Hi". At the end of the line i is the size, for which substr returns an empty string.
        if (i < raw.size()) {
            ++i;
        }
        return raw.substr(i);
    }
    // A missing word gives 0, and so does one that does not begin with a number, so short lines
    // are read without an error.
    long Number(size_t index) const {
        return index < words.size() ? std::strtol(words[index].c_str(), nullptr, 10) : 0;
    }
    // Takes three words as red, green and blue and packs them as 0xRRGGBB: 0 0 204 gives 0x0000CC.
    // Each is cut to 8 bits, so 256 becomes 0.
    uint32_t Colour(size_t index) const {
        return static_cast<uint32_t>(((Number(index) & 0xFF) << 16) |
                                     ((Number(index + 1) & 0xFF) << 8) |
                                     (Number(index + 2) & 0xFF));
    }
};

// Turns \r into a line break of two characters and a doubled backslash into one. A backslash
// before anything else, or at the end, is kept.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'r') {
            out += "\r\n";
            ++i;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            // Skips the second character of the pair, so that after a doubled backslash a
            // following r stays a letter.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

Image RunTextScript(const std::string& script, std::string* error) {
    Image image;
    win::LOGFONT system{};
    std::strcpy(system.lfFaceName, "System");
    std::shared_ptr<const win::gdi::RealizedFont> font = win::gdi::RealizedFont::For(system);
    std::istringstream lines(script);
    std::string raw;
    while (std::getline(lines, raw)) {
        // getline removes the \n but leaves the \r of a Windows line ending, which would otherwise
        // end up in untrimmed text.
        while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) {
            raw.pop_back();
        }
        ScriptLine line;
        line.raw = raw;
        std::istringstream words(raw);
        for (std::string word; words >> word;) {
            line.words.push_back(word);
        }
        if (line.words.empty() || line.words[0][0] == '#') {
            continue;
        }
        const std::string& command = line.words[0];
        if (command == "size") {
            image.width = static_cast<int>(line.Number(1));
            image.height = static_cast<int>(line.Number(2));
            image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0xFFFFFF);
        } else if (command == "clear") {
            std::fill(image.pixels.begin(), image.pixels.end(), line.Colour(1));
        } else if (command == "font") {
            win::LOGFONT request{};
            request.lfHeight = line.Number(1);
            request.lfWeight = line.Number(2);
            request.lfItalic = line.Number(3) != 0;
            request.lfUnderline = line.Number(4) != 0;
            request.lfCharSet = win::DEFAULT_CHARSET;
            request.lfOutPrecision = win::OUT_TT_PRECIS;
            request.lfPitchAndFamily = win::FF_ROMAN;
            // The face is the rest of the line after the command and four numbers, so it may
            // contain blanks.
            std::string face = line.After(5, true);
            // The request is zeroed, so after at most 31 copied characters the last byte is still
            // the terminator.
            std::strncpy(request.lfFaceName, face.c_str(), win::LF_FACESIZE - 1);
            font = win::gdi::RealizedFont::For(request);
        } else if (command == "text") {
            win::RECT rect{
                static_cast<win::LONG>(line.Number(1)), static_cast<win::LONG>(line.Number(2)),
                static_cast<win::LONG>(line.Number(3)), static_cast<win::LONG>(line.Number(4))};
            win::UINT format = win::DT_WORDBREAK | win::DT_NOPREFIX;
            const std::string align = line.words.size() > 5 ? line.words[5] : "";
            if (align == "center") {
                format |= win::DT_CENTER;
            } else if (align == "right") {
                format |= win::DT_RIGHT;
            }
            // Nine words go before the text: the command, four sides, the alignment and three
            // colour values.
            const std::string text = Unescape(line.After(9, false));
            ImageSink ink(image, line.Colour(6));
            win::gdi::DrawTextTarget target;
            target.deviceClip = win::RECT{0, 0, image.width, image.height};
            target.ink = &ink;
            win::gdi::LaidOutText laid = win::gdi::LayoutWithFont(*font, text, rect, format);
            win::gdi::PaintLaidOutText(*font, laid, rect, format, target);
        } else {
            if (error) {
                *error = "unsupported command: " + command;
            }
            return Image{};
        }
    }
    return image;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

bool ReadPng(const std::string& path, Image* image) {
    png_image png;
    // libpng's simplified interface needs the structure zeroed and the version set before the
    // first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return false;
    }
    // Set between the two calls: it makes libpng convert the file to 8-bit RGB, and PNG_IMAGE_SIZE
    // depends on it.
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> buffer(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, buffer.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->pixels.resize(static_cast<size_t>(image->width) * image->height);
    for (size_t i = 0; i < image->pixels.size(); ++i) {
        image->pixels[i] = (uint32_t{buffer[i * 3]} << 16) | (uint32_t{buffer[i * 3 + 1]} << 8) |
                           buffer[i * 3 + 2];
    }
    return true;
}

bool WritePng(const std::string& path, const Image& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> buffer(static_cast<size_t>(image.width) * image.height * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        buffer[i * 3] = static_cast<unsigned char>(image.pixels[i] >> 16);
        buffer[i * 3 + 1] = static_cast<unsigned char>(image.pixels[i] >> 8);
        buffer[i * 3 + 2] = static_cast<unsigned char>(image.pixels[i]);
    }
    // The stride of 0 stands for tightly packed rows, which is how the buffer was filled.
    return png_image_write_to_file(&png, path.c_str(), 0, buffer.data(), 0, nullptr) != 0;
}

namespace {

// A corner pixel has four places to match, as neighbours outside the image are left out.
bool ColourNear(const Image& image, int x, int y, uint32_t colour) {
    if (colour == 0xFFFFFF) {
        return true;
    }
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < image.width && ny < image.height &&
                image.At(nx, ny) == colour) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool WithinTextTolerance(const Comparison& comparison) {
    // The first test is needed for images of different sizes: -1 * 100 would pass the last one.
    return comparison.differing >= 0 && comparison.unmatched == 0 &&
           comparison.differing * 100 <= comparison.referenceInk;
}

Comparison Compare(const Image& reference, const Image& actual) {
    Comparison comparison;
    if (reference.width != actual.width || reference.height != actual.height) {
        comparison.differing = -1;
        return comparison;
    }
    for (int y = 0; y < reference.height; ++y) {
        bool rowDiffers = false;
        for (int x = 0; x < reference.width; ++x) {
            if (reference.At(x, y) != 0xFFFFFF) {
                ++comparison.referenceInk;
            }
            if (reference.At(x, y) != actual.At(x, y)) {
                ++comparison.differing;
                rowDiffers = true;
                if (!ColourNear(actual, x, y, reference.At(x, y)) ||
                    !ColourNear(reference, x, y, actual.At(x, y))) {
                    ++comparison.unmatched;
                }
            }
        }
        if (rowDiffers) {
            // Rows are added from top to bottom, once each, so front and back are the range
            // Describe prints.
            comparison.rows.push_back(y);
        }
    }
    return comparison;
}

std::string Comparison::Describe(const Image& reference, const Image& actual) const {
    std::ostringstream out;
    if (differing < 0) {
        out << "sizes differ: reference " << reference.width << "x" << reference.height
            << ", drawn " << actual.width << "x" << actual.height << "\n";
        return out.str();
    }
    out << differing << " pixels differ (" << unmatched << " not shape jitter), against "
        << referenceInk << " pixels of reference ink";
    if (rows.empty()) {
        return out.str();
    }
    out << "; rows " << rows.front() << " to " << rows.back() << "\n";
    // Reference and drawn rows side by side: '#' ink, '.' white, 'x' where they differ.
    for (int y : rows) {
        std::string left, right;
        for (int x = 0; x < reference.width; ++x) {
            const bool a = reference.At(x, y) != 0xFFFFFF;
            const bool b = actual.At(x, y) != 0xFFFFFF;
            left += reference.At(x, y) == actual.At(x, y) ? (a ? '#' : '.') : 'x';
            right += b ? '#' : '.';
        }
        char label[16];
        // The label of four digits and a blank is five characters wide, which the five blanks on
        // the second line match, so both pictures start in the same column.
        std::snprintf(label, sizeof label, "%4d ", y);
        out << label << left << "\n     " << right << "\n";
    }
    return out.str();
}

} // namespace textcheck

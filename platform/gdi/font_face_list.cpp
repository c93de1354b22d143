/*
 * Turns a list of installed faces into tab-separated text and back, so that a catalogue gathered
 * in one place can be rebuilt in another. FacesForWebFolder has to run before WriteFaceList,
 * because it replaces full paths by bare file names and ReadFaceList refuses a file field that
 * contains a slash. ReadFaceList splits each line, converts the numbers with Read and puts the
 * folder in front of the file name. Writer and reader must agree on the field order and on
 * kFieldCount, so they change together.
 */
#include "platform/gdi/font_face_list.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace win::gdi {
namespace {

constexpr size_t kFieldCount = 22;

// Empty parts are kept, so a line without aliases still has its full count of fields, and an empty
// text yields one empty part. The views point into the characters of text and last only as long as
// those do.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// Parses into a long long, narrows and compares back, so a value that does not fit is refused: 300
// for a BYTE would become 44, and 2 for a bool would become 1. The whole field must be a number;
// an empty field, "12x" or a trailing carriage return fails.
template <class Number> bool Read(std::string_view field, Number* value) {
    long long parsed = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), parsed);
    if (error != std::errc() || end != field.data() + field.size()) {
        return false;
    }
    *value = static_cast<Number>(parsed);
    return static_cast<long long>(*value) == parsed;
}

bool Printable(std::string_view text) {
    for (char c : text) {
        if (c == '\t' || c == '\n' || c == '\r' || c == '|') {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<InstalledFace>
FacesForWebFolder(const std::vector<InstalledFace>& faces,
                  std::vector<std::pair<std::string, std::string>>* files) {
    // The map holds one entry per path and iterates in path order, so the faces of one collection
    // file share a served name and the ranks follow the original paths.
    std::map<std::string, std::string> served;
    for (const InstalledFace& face : faces) {
        served.emplace(face.path, std::string());
    }
    int rank = 0;
    for (auto& [path, name] : served) {
        char prefix[16];
        // Zero padding makes text order match number order for ranks up to 999: "002-" sorts
        // before "010-".
        std::snprintf(prefix, sizeof prefix, "%03d-", rank++);
        name = prefix + std::filesystem::path(path).filename().string();
        if (files) {
            files->emplace_back(path, name);
        }
    }
    std::vector<InstalledFace> renamed = faces;
    for (InstalledFace& face : renamed) {
        face.path = served[face.path];
    }
    return renamed;
}

void WriteFaceList(const std::vector<InstalledFace>& faces, std::ostream& out) {
    for (const InstalledFace& face : faces) {
        if (!Printable(face.family) || !Printable(face.path) || face.family.empty()) {
            continue;
        }
        std::string aliases;
        for (const std::string& alias : face.aliases) {
            if (Printable(alias)) {
                aliases += (aliases.empty() ? "" : "|") + alias;
            }
        }
        const RasterHeader& r = face.raster;
        // The BYTE members are widened to int because a stream would print them as characters,
        // which Read could not parse.
        out << face.family << '\t' << aliases << '\t' << face.path << '\t' << face.index << '\t'
            << (face.format == FaceFormat::Raster ? "raster" : "outline") << '\t' << face.weight
            << '\t' << face.italic << '\t' << face.fixedPitch << '\t' << int{face.charSet} << '\t'
            << face.revision << '\t' << r.pixelHeight << '\t' << r.ascent << '\t'
            << r.internalLeading << '\t' << r.externalLeading << '\t' << r.averageWidth << '\t'
            << r.maxWidth << '\t' << r.weight << '\t' << int{r.firstChar} << '\t' << int{r.lastChar}
            << '\t' << int{r.defaultChar} << '\t' << int{r.breakChar} << '\t'
            << int{r.pitchAndFamily} << '\n';
    }
}

std::vector<InstalledFace> ReadFaceList(std::istream& in, const std::string& folder) {
    std::vector<InstalledFace> faces;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string_view> fields = Split(line, '\t');
        // Without a slash, "." or ".." in the file field, the joined path names an entry directly
        // under folder.
        if (fields.size() != kFieldCount || fields[0].empty() || fields[2].empty() ||
            fields[2].find('/') != std::string_view::npos || fields[2] == "." ||
            fields[2] == "..") {
            continue;
        }
        InstalledFace face;
        face.family = std::string(fields[0]);
        // Split returns one empty part for an empty field, which would become an alias that
        // answers to the empty name.
        if (!fields[1].empty()) {
            for (std::string_view alias : Split(fields[1], '|')) {
                face.aliases.emplace_back(alias);
            }
        }
        face.path = folder + "/" + std::string(fields[2]);
        if (fields[4] != "outline" && fields[4] != "raster") {
            continue;
        }
        face.format = fields[4] == "raster" ? FaceFormat::Raster : FaceFormat::Outline;
        RasterHeader& r = face.raster;
        bool read = Read(fields[3], &face.index) && Read(fields[5], &face.weight) &&
                    Read(fields[6], &face.italic) && Read(fields[7], &face.fixedPitch) &&
                    Read(fields[8], &face.charSet) && Read(fields[9], &face.revision) &&
                    Read(fields[10], &r.pixelHeight) && Read(fields[11], &r.ascent) &&
                    Read(fields[12], &r.internalLeading) && Read(fields[13], &r.externalLeading) &&
                    Read(fields[14], &r.averageWidth) && Read(fields[15], &r.maxWidth) &&
                    Read(fields[16], &r.weight) && Read(fields[17], &r.firstChar) &&
                    Read(fields[18], &r.lastChar) && Read(fields[19], &r.defaultChar) &&
                    Read(fields[20], &r.breakChar) && Read(fields[21], &r.pitchAndFamily);
        if (read && face.index >= 0 && face.weight >= 1 && face.weight <= 1000) {
            faces.push_back(std::move(face));
        }
    }
    return faces;
}

} // namespace win::gdi

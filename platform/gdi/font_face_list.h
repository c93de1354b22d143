// A list of installed faces in a file of its own, for a platform that cannot look at its
// fonts itself: the web player, whose font files lie on a web server and are fetched only
// when a font needs one. A native tool (qvnwebfonts) writes the list of the faces the
// native build finds, and copies their files beside it; the web build's catalogue is the
// list read back, so that the font mapper chooses the same faces on both.
//
// The list is text, one face a line, its fields separated by tabs: family, aliases
// (separated by '|'), file, face index, "outline" or "raster", weight, italic, fixed pitch,
// character set, revision, then a raster face's header (pixel height, ascent, internal and
// external leading, average and maximum width, weight, first, last, default and break
// characters, pitch and family). Lines that do not read are skipped.
#pragma once

#include "platform/gdi/font_library.h"

#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace win::gdi {

// Where the web player's file system shows the font folder of its web server.
constexpr const char* kWebFontFolder = "/qvn/fonts";

void WriteFaceList(const std::vector<InstalledFace>& faces, std::ostream& out);

// The faces with their files named as the web folder serves them: each file once, named
// by its place in the order of the original paths and its own name ("003-Symbol.ttf"),
// so that the catalogue sorts the list as it sorted the originals. files gets the pairs
// (original path, served name).
std::vector<InstalledFace>
FacesForWebFolder(const std::vector<InstalledFace>& faces,
                  std::vector<std::pair<std::string, std::string>>* files);
// The faces of the list; the file of each is its file field under folder.
std::vector<InstalledFace> ReadFaceList(std::istream& in, const std::string& folder);

} // namespace win::gdi

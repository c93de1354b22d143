// gdiscript SCRIPT OUT.png: draws a GDI reference script with this platform's GDI and
// writes the pixels as PNG. gdiscript --compare SCRIPT REFERENCE.png [...]: draws each
// script and says how many of its pixels differ from the reference picture.
#include "tools/gdiscript/png_io.h"
#include "tools/gdiscript/script.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// The caller picks the stream: standard output when help was asked for, standard error when the
// arguments were wrong.
void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: gdiscript SCRIPT OUT.png\n"
                 "       gdiscript --compare SCRIPT REFERENCE.png [SCRIPT REFERENCE.png ...]\n"
                 "Runs a GDI drawing script (the language of the GDI references: size, clear,\n"
                 "pen, brush, rect, ellipse, roundrect, arc, polygon, polyline, line, fillrgn,\n"
                 "framergn, fillrect, origin, stretch, font, text) on the platform's GDI and\n"
                 "writes the surface as a PNG image. With --compare, each script's surface is\n"
                 "compared with a reference picture instead: one line a script, 'SCRIPT: N\n"
                 "pixels differ' (N = -1 for a different size); the status is 0 when every\n"
                 "script matches, 1 otherwise.\n");
}

// Runs a script; false (and a message) when it cannot be read or run.
bool Draw(const char* path, gdiscript::Image* image) {
    // Binary mode hands over the line endings as they are; RunScript strips carriage returns
    // itself.
    std::ifstream script(path, std::ios::binary);
    if (!script) {
        std::fprintf(stderr, "gdiscript: %s: cannot be opened\n", path);
        return false;
    }
    gdiscript::ScriptResult result = gdiscript::RunScript(script);
    if (!result.ok) {
        std::fprintf(stderr, "gdiscript: %s: %s\n", path, result.error.c_str());
        return false;
    }
    *image = std::move(result.image);
    return true;
}

int Compare(int count, char** pairs) {
    bool allMatch = true;
    // Steps over script and picture pairs. For two pairs main passes count 4, so i takes the
    // values 0 and 2.
    for (int i = 0; i + 1 < count; i += 2) {
        gdiscript::Image ours;
        gdiscript::Image reference;
        std::string error;
        // A script or picture that cannot be read ends the whole run here, whereas a mere
        // difference lets the remaining pairs go on.
        if (!Draw(pairs[i], &ours)) {
            return 1;
        }
        if (!gdiscript::ReadPng(pairs[i + 1], &reference, &error)) {
            std::fprintf(stderr, "gdiscript: %s\n", error.c_str());
            return 1;
        }
        long differing = 0;
        if (ours.width != reference.width || ours.height != reference.height) {
            // Pixels are matched by index, which only means the same place when both sizes agree.
            // The -1 is not 0, so it counts as a mismatch below.
            differing = -1;
        } else {
            for (size_t p = 0; p < ours.pixels.size(); ++p) {
                differing += ours.pixels[p] != reference.pixels[p];
            }
        }
        allMatch = allMatch && differing == 0;
        std::printf("%s: %ld pixels differ\n", pairs[i], differing);
    }
    return allMatch ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Usage(stdout);
        return 0;
    }
    // An even argc means complete pairs: the program name and the option make two. An odd one,
    // such as 5, falls through to the usage message.
    if (argc >= 4 && argc % 2 == 0 && std::strcmp(argv[1], "--compare") == 0) {
        return Compare(argc - 2, argv + 2);
    }
    // Refusing a leading dash keeps "--compare SCRIPT", which also has three arguments, from being
    // taken as a script name and an output path.
    if (argc != 3 || argv[1][0] == '-') {
        Usage(stderr);
        return 2;
    }
    gdiscript::Image image;
    // The output file is not touched unless the whole script ran.
    if (!Draw(argv[1], &image)) {
        return 1;
    }
    std::string error;
    if (!gdiscript::WritePng(image, argv[2], &error)) {
        std::fprintf(stderr, "gdiscript: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

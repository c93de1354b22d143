// gdiscript SCRIPT OUT.png: draws a GDI reference script with this platform's GDI and
// writes the pixels as PNG.
#include "tools/gdiscript/png_io.h"
#include "tools/gdiscript/script.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: gdiscript SCRIPT OUT.png\n"
                 "Runs a GDI drawing script (the language of the GDI references: size, clear,\n"
                 "pen, brush, rect, ellipse, roundrect, arc, polygon, polyline, line, fillrgn,\n"
                 "framergn, fillrect, origin, stretch, font, text) on the platform's GDI and\n"
                 "writes the surface as a PNG image.\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Usage(stdout);
        return 0;
    }
    if (argc != 3) {
        Usage(stderr);
        return 2;
    }
    std::ifstream script(argv[1], std::ios::binary);
    if (!script) {
        std::fprintf(stderr, "gdiscript: cannot open %s\n", argv[1]);
        return 2;
    }
    gdiscript::ScriptResult result = gdiscript::RunScript(script);
    if (!result.ok) {
        std::fprintf(stderr, "gdiscript: %s: %s\n", argv[1], result.error.c_str());
        return 1;
    }
    std::string error;
    if (!gdiscript::WritePng(result.image, argv[2], &error)) {
        std::fprintf(stderr, "gdiscript: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

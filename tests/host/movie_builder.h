// Small movies for tests, packed from their JSON form by the project's format library.
#pragma once

#include "apps/format/stream_json.h"
#include "apps/format/stream_model.h"

#include <gtest/gtest.h>
#include <map>
#include <variant>
#include <vector>

namespace qvn::test {

struct MovieRecipe {
    int frames = 8;
    int rate = 10;
    bool loop = false;
    bool hold = false;
    int width = 40;
    int height = 30;
    int background = 1;        // colour index
    std::map<int, int> sounds; // frame number to sound number
};

// Frame n places cast member 1, a filled 8 x 8 square, at (n, 2); each frame has a block
// of its own, the first one with the member.
inline nlohmann::ordered_json MovieJson(const MovieRecipe& recipe) {
    nlohmann::ordered_json frames = nlohmann::ordered_json::array();
    for (int n = 1; n <= recipe.frames; ++n) {
        auto found = recipe.sounds.find(n);
        frames.push_back({{"number", n},
                          {"sound", found == recipe.sounds.end() ? 0 : found->second},
                          {"placements", {{{"cast", 1}, {"x", n}, {"y", 2}}}}});
    }
    nlohmann::ordered_json square = {
        {"kind", "rect"},    {"bounds", {0, 0, 8, 8}}, {"fillFore", 6},
        {"fillBack", 0},     {"penFore", 255},         {"penBack", 255},
        {"fillPattern", 12}, {"penPattern", 255},      {"penSize", 1}};
    return {{"form", "long"},
            {"version", 10000},
            {"loop", recipe.loop},
            {"hold", recipe.hold},
            {"width", recipe.width},
            {"height", recipe.height},
            {"background", recipe.background},
            {"frameRate", recipe.rate},
            {"frames", frames},
            {"cast", {{{"number", 1}, {"width", 8}, {"height", 8}, {"objects", {square}}}}}};
}

inline std::vector<uint8_t> MakeMovie(const MovieRecipe& recipe) {
    auto built = qvn::format::FromJson(MovieJson(recipe));
    if (auto* error = std::get_if<qvn::format::JsonError>(&built)) {
        ADD_FAILURE() << error->path << ": " << error->message;
        return {};
    }
    return qvn::format::Serialize(std::get<qvn::format::Stream>(built));
}

// Where each block ends, in bytes from the start of the stream: frame n's data are all
// there once BlockEnds(bytes)[n - 1] bytes have arrived.
inline std::vector<size_t> BlockEnds(const std::vector<uint8_t>& bytes) {
    std::vector<size_t> ends;
    for (const qvn::format::Block& block : qvn::format::Parse(bytes).blocks) {
        ends.push_back(block.offset + 2 + block.bodyLength);
    }
    return ends;
}

} // namespace qvn::test

// The words an animation shows: every text of its text casts, with the frames that show
// it, for people who search a collection by what its animations say.
#pragma once

#include "apps/format/stream_model.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

struct StreamText {
    std::string text; // UTF-8; each line end of the stream as "\n"
    // Ascending frame numbers of the frames that place a member showing the text.
    std::vector<int> frames;
    std::string font; // UTF-8, as the stream names it
    int pointSize = 0;
};

// Each distinct non-empty text once, in the order the file first holds it; the font and
// size are those of that first text cast. The frames are worked out as the player sees
// the file once it has all arrived: for every number the last frame and the last member
// recorded under it, frames 1 to the frame count, members 1 to the cast count.
std::vector<StreamText> CollectTexts(const qvn::format::Stream& stream);

// "1-5, 8, 10-11", or "none".
std::string FrameRanges(const std::vector<int>& frames);

// One line each: the text with its line ends as spaces, a tab, "frames " and the ranges.
void WriteTexts(const std::vector<StreamText>& texts, std::ostream& out);

// [{"text", "frames", "font", "pointSize"}, ...]
nlohmann::ordered_json TextsJson(const std::vector<StreamText>& texts);

// The texts with their line ends as spaces, joined by " | ", cut to at most limit
// characters (never inside a character).
std::string JoinedTexts(const std::vector<StreamText>& texts, size_t limit);

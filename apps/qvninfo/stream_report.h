// The two ways the tool answers: lines for a person, one JSON object for programs.
#pragma once

#include "stream_info.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

void WriteStreamText(const std::string& name, const StreamInfo& info, std::ostream& out);

// The stream's JSON form (apps/format/stream_json.h: version, form, loop, hold, width,
// height, background, frameRate, castCount, frameCount, frames, cast, warnings), which
// qvnpack compiles back into the same bytes, followed by "player": what the plug-in makes
// of the header (headerLength, frameInterval in milliseconds, backgroundColour as
// "#RRGGBB", castTableSize and frameTableSize) and the file's fileSize and blockBytes.
// qvnpack passes "player" over.
nlohmann::ordered_json StreamJson(const StreamInfo& info);

// "#RRGGBB" of a colour table entry.
std::string ColourText(uint8_t index);

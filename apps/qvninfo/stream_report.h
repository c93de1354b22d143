// The two ways the tool answers: lines for a person, one JSON object for programs.
#pragma once

#include "stream_info.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

void WriteStreamText(const std::string& name, const StreamInfo& info, std::ostream& out);

// Keys: version, form ("short" or "long"), headerLength, loop, hold, width, height,
// background (colour index), backgroundColour ("#RRGGBB"), frameRate, frameInterval
// (milliseconds), castCount, frameCount (as stored, signed), castTableSize, frameTableSize
// (what the player allocates), fileSize, blockBytes.
nlohmann::ordered_json StreamJson(const StreamInfo& info);

// "#RRGGBB" of a colour table entry.
std::string ColourText(uint8_t index);

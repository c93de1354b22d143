/*
 * Formats an inspected stream in two independent ways, as indented text lines and as one JSON
 * object. Both take the header length, frame interval, table sizes and background index from
 * StreamHeader's own methods, so the two forms agree on them. The records and warnings come from
 * info.structure, which the text form sums up and the JSON form converts whole. Nothing is kept
 * between calls.
 */
#include "stream_report.h"

#include "apps/format/stream_json.h"
#include "src/imaging/colour_table.h"

#include <cstdio>

std::string ColourText(uint8_t index) {
    win::COLORREF colour = ColourFromIndex(index);
    char text[8];
    // A COLORREF holds red in its lowest byte, so the channels are taken out singly: 0x000000FF
    // gives "#FF0000". Seven characters and the closing zero fill the buffer exactly.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", win::GetRValue(colour),
                  win::GetGValue(colour), win::GetBValue(colour));
    return text;
}

namespace {

const char* FormName(HeaderForm form) {
    return form == HeaderForm::Long ? "long" : "short";
}

std::string YesNo(bool value) {
    return value ? "yes" : "no";
}

std::string Counted(std::size_t count, const std::string& thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string CountText(int16_t count, int32_t tableSize) {
    // The sign itself is not tested; the wording relies on count and table size differing just for
    // a negative count. A count of -3 with a table of 0 gets the note, a count of 0 with a table
    // of 0 prints plainly.
    if (count == tableSize) {
        return std::to_string(count);
    }
    return std::to_string(count) + " (negative: no table)";
}

std::string RateText(const StreamHeader& header) {
    std::string text = std::to_string(header.frameRate) + " frames per second, " +
                       std::to_string(header.FrameInterval()) + " ms per frame";
    if (header.frameRate == 0) {
        text += " (a rate of 0 plays at one frame per second)";
    }
    return text;
}

} // namespace

void WriteStreamText(const std::string& name, const StreamInfo& info, std::ostream& out) {
    const StreamHeader& header = info.header;
    out << name << ": qvn stream, " << FormName(header.form) << " header of " << header.Length()
        << " bytes, " << info.blockBytes << " bytes of blocks\n";
    out << "  version      " << header.version << "\n";
    out << "  loop         " << YesNo(header.Loops()) << "\n";
    out << "  hold         " << YesNo(header.Holds()) << "\n";
    out << "  size         " << header.width << " x " << header.height << "\n";
    // The unary plus promotes the index to int; a uint8_t would be written as a character, not as
    // a number.
    out << "  background   colour " << +header.BackgroundIndex() << " ("
        << ColourText(header.BackgroundIndex()) << ")\n";
    out << "  frame rate   " << RateText(header) << "\n";
    out << "  casts        " << CountText(header.castCount, header.CastTableSize()) << "\n";
    out << "  frames       " << CountText(header.frameCount, header.FrameTableSize()) << "\n";

    const qvn::format::Stream& structure = info.structure;
    std::size_t frameRecords = 0;
    std::size_t memberRecords = 0;
    for (const qvn::format::Block& block : structure.blocks) {
        // The comparison adds 1 or 0: a frame number of 0 marks a block without a frame record.
        frameRecords += block.frame.number != 0;
        memberRecords += block.members.size();
    }
    out << "  blocks       " << structure.blocks.size() << ": "
        << Counted(frameRecords, "frame record") << ", "
        << Counted(memberRecords, "cast member record") << "\n";
    for (const qvn::format::Warning& warning : structure.warnings) {
        out << "  warning      at byte " << warning.offset << ": " << warning.message << "\n";
    }
}

nlohmann::ordered_json StreamJson(const StreamInfo& info) {
    const StreamHeader& header = info.header;
    nlohmann::ordered_json json = qvn::format::ToJson(info.structure);
    nlohmann::ordered_json player;
    player["headerLength"] = header.Length();
    player["frameInterval"] = header.FrameInterval();
    player["backgroundColour"] = ColourText(header.BackgroundIndex());
    player["castTableSize"] = header.CastTableSize();
    player["frameTableSize"] = header.FrameTableSize();
    player["fileSize"] = info.fileSize;
    player["blockBytes"] = info.blockBytes;
    // Assigned last, because ordered_json keeps insertion order and "player" is to follow the
    // stream's own keys.
    json["player"] = player;
    return json;
}

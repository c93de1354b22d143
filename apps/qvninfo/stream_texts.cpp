/*
 * Gathers the distinct texts of a stream together with the frames that show them, then renders
 * that list as lines, as JSON or as one shortened string. CollectTexts does the analysis, and the
 * writers work from its result alone without going back to the stream. Texts are converted to
 * UTF-8 with "\n" line ends on collection, which is what OnOneLine and the character count in
 * JoinedTexts rely on.
 */
#include "stream_texts.h"

#include "platform/gdi/ansi_text.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using qvn::format::Block;
using qvn::format::CastMemberRecord;
using qvn::format::ObjectKind;
using qvn::format::ObjectRecord;

// The stream ends lines with a carriage return (a line feed after it is drawn as nothing).
std::string WithLineFeeds(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // A carriage return and line feed pair counts as one line end, so "a\r\nb" becomes
            // "a\nb" and not two breaks.
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string OnOneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

bool IsText(const ObjectRecord& object) {
    return object.type == static_cast<uint8_t>(ObjectKind::Text) && !object.text.empty();
}

} // namespace

std::vector<StreamText> CollectTexts(const qvn::format::Stream& stream) {
    std::vector<StreamText> texts;
    // Keyed by the raw bytes of the stream, before conversion; the value is the index into texts,
    // which stays valid while the vector grows.
    std::map<std::string, size_t> byText;
    // Both maps point into the caller's stream, which must not change while they are in use.
    std::map<int, const CastMemberRecord*> members;
    std::map<int, const qvn::format::FrameRecord*> frames;
    for (const Block& block : stream.blocks) {
        if (block.frame.number >= 1 && block.frame.number <= stream.header.frameCount) {
            // Assignment, not insertion, lets a later record with the same number replace an
            // earlier one.
            frames[block.frame.number] = &block.frame;
        }
        for (const CastMemberRecord& member : block.members) {
            if (member.number >= 1 && member.number <= stream.header.castCount) {
                members[member.number] = &member;
            }
            for (const ObjectRecord& object : member.objects) {
                // Texts are taken from every member record, even one out of range or replaced
                // later, so a text can end up with no frames and be reported as "none".
                if (IsText(object) && !byText.contains(object.text)) {
                    byText[object.text] = texts.size();
                    texts.push_back({WithLineFeeds(win::gdi::Utf8FromAnsi(object.text)),
                                     {},
                                     win::gdi::Utf8FromAnsi(object.font),
                                     object.pointSize});
                }
            }
        }
    }
    // The map runs in ascending order of number, which gives each text's frames in the ascending
    // order FrameRanges needs.
    for (const auto& [number, frame] : frames) {
        // A set, so that a frame placing the same text several times is listed once for it.
        std::set<size_t> shown;
        for (const qvn::format::Placement& placement : frame->placements) {
            auto member = members.find(placement.cast);
            if (member == members.end()) {
                continue;
            }
            for (const ObjectRecord& object : member->second->objects) {
                if (IsText(object)) {
                    // The lookup cannot fail: the first pass entered every object that passes
                    // IsText, and these members come from the same blocks.
                    shown.insert(byText.at(object.text));
                }
            }
        }
        for (size_t index : shown) {
            texts[index].frames.push_back(number);
        }
    }
    return texts;
}

std::string FrameRanges(const std::vector<int>& frames) {
    if (frames.empty()) {
        return "none";
    }
    std::string out;
    for (size_t i = 0; i < frames.size();) {
        size_t last = i;
        // Extends the run while the numbers rise by exactly one. For 1, 2, 3, 5 the first run ends
        // at index 2 and gives "1-3", then i moves to 3 and adds ", 5".
        while (last + 1 < frames.size() && frames[last + 1] == frames[last] + 1) {
            ++last;
        }
        out += (out.empty() ? "" : ", ") + std::to_string(frames[i]);
        if (last > i) {
            out += "-" + std::to_string(frames[last]);
        }
        i = last + 1;
    }
    return out;
}

void WriteTexts(const std::vector<StreamText>& texts, std::ostream& out) {
    for (const StreamText& text : texts) {
        out << OnOneLine(text.text) << "\tframes " << FrameRanges(text.frames) << "\n";
    }
}

nlohmann::ordered_json TextsJson(const std::vector<StreamText>& texts) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const StreamText& text : texts) {
        array.push_back({{"text", text.text},
                         {"frames", text.frames},
                         {"font", text.font},
                         {"pointSize", text.pointSize}});
    }
    return array;
}

std::string JoinedTexts(const std::vector<StreamText>& texts, size_t limit) {
    std::string joined;
    for (const StreamText& text : texts) {
        joined += (joined.empty() ? "" : " | ") + OnOneLine(text.text);
    }
    // Characters begun so far, separators included. With limit 2, "aéb" is four bytes; the byte at
    // index 3 would start a third character, so the string is cut to three bytes, "aé".
    size_t characters = 0;
    for (size_t i = 0; i < joined.size(); ++i) {
        // A byte that does not continue a UTF-8 sequence starts a character.
        if ((static_cast<unsigned char>(joined[i]) & 0xC0) != 0x80 && characters++ == limit) {
            joined.resize(i);
            break;
        }
    }
    return joined;
}

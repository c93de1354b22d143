/*
 * Turns the current frame of an animation into one UTF-8 string. It walks the frame's placements,
 * looks up each cast member, gathers the words of its text objects without repeats, and joins them
 * at the end.
 */
#include "web/player/screen_text.h"

#include "platform/gdi/ansi_text.h"
#include "src/cast/cast_member.h"
#include "src/cast/text_cast.h"
#include "src/player/animation.h"
#include "src/player/frame.h"

#include <algorithm>
#include <vector>

namespace qvn::web {

std::string TextOnScreen(const Animation& animation) {
    const Frame* frame = animation.FrameAt(animation.CurrentFrame());
    if (!frame) {
        return {};
    }
    std::vector<std::string> texts;
    for (int p = 0; p < frame->placementCount; ++p) {
        const CastMember* member = animation.CastAt(frame->placements[p].castNumber);
        // Testing the member inside the condition lets a placement without a cast member pass with
        // no rounds.
        for (int o = 0; member && o < member->ObjectCount(); ++o) {
            const CastObject* object = member->Object(o);
            if (!object || object->Kind() != CastKind::Text) {
                continue;
            }
            const auto& text = static_cast<const TextCast&>(*object);
            if (!text.Text() || text.TextLength() == 0) {
                continue;
            }
            // The text cast keeps each line end as a carriage return and a line feed.
            std::string words;
            // Copying stops at the first zero byte, so "Hi\r\nyou" becomes "Hi\nyou".
            for (const char* c = text.Text(); *c; ++c) {
                if (*c != '\r') {
                    words += *c;
                }
            }
            // A linear search keeps the drawing order, which a sorted set would lose.
            if (std::find(texts.begin(), texts.end(), words) == texts.end()) {
                texts.push_back(std::move(words));
            }
        }
    }
    std::string joined;
    for (const std::string& words : texts) {
        joined += (joined.empty() ? "" : "\n") + win::gdi::Utf8FromAnsi(words);
    }
    return joined;
}

} // namespace qvn::web

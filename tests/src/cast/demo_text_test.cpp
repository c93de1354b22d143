// Every text of the bundled demo fits the box it is drawn in: laid out as the text cast
// lays it out (its font, its alignment, words wrapped), its lines are no wider and no
// taller than the text bounds, so no line is cut off.
#include "platform/gdi/gdi.h"
#include "src/cast/text_cast.h"
#include "tests/src/cast/cast_canvas.h"
#include "tests/src/cast/cast_fields_builder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(DemoTexts, EveryLineFitsItsBox) {
    std::ifstream file(QVN_DEMO_JSON);
    ASSERT_TRUE(file) << QVN_DEMO_JSON;
    nlohmann::json demo = nlohmann::json::parse(file);
    CastCanvas canvas(320, 200);
    int texts = 0;
    for (const nlohmann::json& member : demo["cast"]) {
        for (const nlohmann::json& object : member["objects"]) {
            if (object["kind"] != "text") {
                continue;
            }
            ++texts;
            const nlohmann::json& bounds = object["bounds"];
            TextCast text(CastKind::Text,
                          Fields({bounds[0], bounds[1], bounds[2], bounds[3]}, object["penPattern"],
                                 object["penSize"], object["penFore"], object["penBack"],
                                 object["fillPattern"], object["fillFore"], object["fillBack"]),
                          object["textColour"], object["style"], object["pointSize"],
                          object["alignment"], object["font"].get<std::string>().c_str(),
                          object["text"].get<std::string>().c_str());
            ASSERT_NE(text.Font(), nullptr);
            win::HGDIOBJ previous = win::SelectObject(canvas.Dc(), text.Font()->Handle());
            win::RECT needed = text.TextBounds();
            win::DrawText(canvas.Dc(), text.Text(), text.TextLength(), &needed,
                          TextCast::FormatForAlignment(text.Alignment()) | win::DT_CALCRECT);
            win::SelectObject(canvas.Dc(), previous);
            const win::RECT& box = text.TextBounds();
            SCOPED_TRACE("member " + member["number"].dump() + ": " + object["text"].dump());
            EXPECT_LE(needed.bottom, box.bottom) << "the last line is cut off";
            EXPECT_LE(needed.right - needed.left, box.right - box.left) << "a line is too wide";
            // The box lies within the member, whose size the stream gives.
            EXPECT_GE(box.left, -static_cast<int>(object["penSize"]));
            EXPECT_LE(static_cast<int>(bounds[2]), static_cast<int>(member["width"]) - 1);
            EXPECT_LE(static_cast<int>(bounds[3]), static_cast<int>(member["height"]) - 1);
        }
    }
    EXPECT_GE(texts, 4);
}

} // namespace

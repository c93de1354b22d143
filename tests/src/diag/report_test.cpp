/*
 * Checks the report functions by replacing the two places where they would touch the system: the
 * presenter that shows a message box and the handler that ends the process. The fixture installs a
 * recording presenter and a handler that throws, so a test makes one report and then reads back
 * the box it recorded. The tests cover captions, the limits on format and result length, null
 * input, fatal reports and plain messages. Title extraction is tested without the fixture, and the
 * nested report test installs its own presenter because it must act while a box is open.
 */
#include "platform/windows.h"
#include "src/diag/report.h"

#include <cstdarg>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Thrown where the process would end, so control returns to the test. It carries the number of
// boxes recorded at that moment, which shows whether the box came before the end.
struct FatalStop {
    std::size_t boxesShownBefore;
};

class Reporting : public testing::Test {
protected:
    void SetUp() override {
        previousPresenter = win::SetMessageBoxPresenter(&presenter);
        // The handler captures this fixture, so TearDown must put the previous one back before the
        // fixture is destroyed.
        previousHandler =
            win::SetAbnormalTerminationHandler([this] { throw FatalStop{presenter.shown.size()}; });
    }
    void TearDown() override {
        win::SetMessageBoxPresenter(previousPresenter);
        win::SetAbnormalTerminationHandler(previousHandler);
    }
    // EXPECT_EQ records a wrong count but does not stop the function, so an empty record falls
    // back to a static blank request and the returned reference is still valid. Otherwise the
    // reference points into presenter.shown and must not be used after a clear().
    const win::MessageBoxRequest& OnlyBox() {
        EXPECT_EQ(presenter.shown.size(), 1u);
        static const win::MessageBoxRequest none;
        return presenter.shown.empty() ? none : presenter.shown.back();
    }

    win::RecordingPresenter presenter;
    win::MessageBoxPresenter* previousPresenter = nullptr;
    win::AbnormalTerminationHandler previousHandler;
};

using ReportCall = int (*)(const char*, ...);

struct SeverityCase {
    ReportCall report;
    const char* caption;
};

class Severity : public Reporting, public testing::WithParamInterface<SeverityCase> {};

TEST_P(Severity, ShowsFormattedTextCaptionedWithTheSeverity) {
    // An int16_t passed through the ellipsis is promoted to int, which is what %d reads.
    EXPECT_EQ(GetParam().report("%s has %d frames.", "hello.qvn", int16_t{12}), win::IDOK);
    const win::MessageBoxRequest& box = OnlyBox();
    EXPECT_EQ(box.text, "hello.qvn has 12 frames.");
    EXPECT_EQ(box.caption, GetParam().caption);
    EXPECT_EQ(box.type, win::MB_OK | win::MB_ICONEXCLAMATION);
    EXPECT_FALSE(box.owner);
}

INSTANTIATE_TEST_SUITE_P(Reports, Severity,
                         testing::Values(SeverityCase{ReportDebugNote, "Debug Note"},
                                         SeverityCase{ReportWarning, "Warning"},
                                         SeverityCase{ReportError, "Error"}));

TEST_F(Reporting, MemoryMessageIsAnError) {
    ReportError("Not enough memory to run this animation. Quit and increase Netscape's memory.");
    EXPECT_EQ(OnlyBox().text,
              "Not enough memory to run this animation. Quit and increase Netscape's memory.");
    EXPECT_EQ(OnlyBox().caption, "Error");
}

// The limit applies to the format before expansion: 150 letters plus the five characters of
// "%d..." make 155. The expanded text has 154 characters, so the separate cut at 254 plays no
// part.
TEST_F(Reporting, FormatOfExactly155CharactersIsUsed) {
    std::string format(150, 'x');
    format += "%d...";
    ASSERT_EQ(format.size(), 155u);
    ReportWarning(format.c_str(), 7);
    EXPECT_EQ(OnlyBox().text, std::string(150, 'x') + "7...");
}

TEST_F(Reporting, FormatOf156CharactersGivesTheWhoopsText) {
    std::string format(156, 'y');
    ReportError(format.c_str(), 0);
    EXPECT_EQ(OnlyBox().text, "whoops, string too long to display!");
    EXPECT_EQ(OnlyBox().caption, "Error");
    // The replacement text must not be written into the caller's buffer.
    EXPECT_EQ(format, std::string(156, 'y'));
}

TEST_F(Reporting, FormatOfAHundredThousandCharactersGivesTheWhoopsText) {
    // Expanding this would give 50000 percent signs, one for each pair, so the expected text shows
    // that the length is judged on the format itself.
    std::string format(100000, '%');
    ReportDebugNote(format.c_str(), 0);
    EXPECT_EQ(OnlyBox().text, "whoops, string too long to display!");
}

// Pairs the length of the fully expanded text with the length that should reach the box.
struct LengthCase {
    std::size_t formattedLength;
    std::size_t shownLength;
};

class FormattedLength : public Reporting, public testing::WithParamInterface<LengthCase> {};

TEST_P(FormattedLength, IsCutTo254Characters) {
    // The two angle brackets take up the other two characters, so a formattedLength of 2 gives an
    // empty argument. A smaller value would wrap around, because the type is unsigned.
    std::string argument(GetParam().formattedLength - 2, 'z');
    ReportError("<%s>", argument.c_str());
    std::string expected = ("<" + argument + ">").substr(0, GetParam().shownLength);
    EXPECT_EQ(OnlyBox().text, expected);
}

// The cases sit on both sides of the cut. At 255 the text is "<", 253 letters and ">", so just the
// closing bracket is lost.
INSTANTIATE_TEST_SUITE_P(Lengths, FormattedLength,
                         testing::Values(LengthCase{2, 2}, LengthCase{253, 253},
                                         LengthCase{254, 254}, LengthCase{255, 254},
                                         LengthCase{256, 254}, LengthCase{5000, 254}));

TEST_F(Reporting, FatalShowsTheBoxThenEndsTheProcess) {
    try {
        ReportFatal("MCI ERROR. %d.", int16_t{4});
        // Reached only if ReportFatal comes back, which the throwing handler should prevent.
        ADD_FAILURE() << "ReportFatal returned";
    } catch (const FatalStop& stop) {
        EXPECT_EQ(stop.boxesShownBefore, 1u);
    }
    EXPECT_EQ(OnlyBox().text, "MCI ERROR. 4.");
    EXPECT_EQ(OnlyBox().caption, "Fatal");
    EXPECT_EQ(OnlyBox().type, win::MB_OK | win::MB_ICONEXCLAMATION);
}

TEST_F(Reporting, FatalFontMessage) {
    EXPECT_THROW(ReportFatal("Can't create font : %s, size : %d", "Arial", int16_t{12}), FatalStop);
    EXPECT_EQ(OnlyBox().text, "Can't create font : Arial, size : 12");
    EXPECT_EQ(OnlyBox().caption, "Fatal");
}

// The first call has a two-character format and a 200-character argument, so it is formatted
// normally and stays under 254. The second uses the 200 characters as the format, which is over
// 155 and brings up the replacement text. Both must still reach the termination handler.
TEST_F(Reporting, FatalWithOverlongFormatStillEnds) {
    std::string format(200, 'f');
    EXPECT_THROW(ReportFatal("%s", format.c_str()), FatalStop);
    EXPECT_EQ(OnlyBox().text, std::string(200, 'f').substr(0, 254));
    // OnlyBox() expects exactly one box, so the first has to be removed before the second report.
    presenter.shown.clear();
    EXPECT_THROW(ReportFatal(format.c_str(), 0), FatalStop);
    EXPECT_EQ(OnlyBox().text, "whoops, string too long to display!");
}

// Builds the va_list that ShowMessage takes. The caption is the last named parameter, so va_start
// must name it, and the values for the format follow it in the call.
int ShowWithCaption(const char* format, const char* caption, ...) {
    va_list arguments;
    va_start(arguments, caption);
    int result = ShowMessage(format, arguments, caption);
    va_end(arguments);
    return result;
}

TEST_F(Reporting, ShowMessageUsesTheCaptionItIsGiven) {
    EXPECT_EQ(ShowWithCaption("%d-%d", "Plug-in-qvn", 3, 4), win::IDOK);
    EXPECT_EQ(OnlyBox().text, "3-4");
    EXPECT_EQ(OnlyBox().caption, "Plug-in-qvn");
}

TEST_F(Reporting, NullFormatShowsAnEmptyBox) {
    ShowWithCaption(nullptr, "Warning");
    EXPECT_EQ(OnlyBox().text, "");
    EXPECT_EQ(OnlyBox().caption, "Warning");
}

TEST_F(Reporting, PlainMessageIsShownUnformattedUnderTheModulesName) {
    // The percent sequences have no arguments behind them; they must come through as ordinary
    // characters.
    EXPECT_EQ(ShowPlainMessage("play sound1 notify:\n%d %s not formatted"), win::IDOK);
    EXPECT_EQ(OnlyBox().text, "play sound1 notify:\n%d %s not formatted");
    EXPECT_EQ(OnlyBox().caption, "NPQVN16");
    EXPECT_EQ(OnlyBox().type, win::MB_OK | win::MB_ICONEXCLAMATION);
    EXPECT_FALSE(OnlyBox().owner);
}

// 600 characters is well past the 254 at which formatted reports are cut, so plain text must not
// go through that path. Null gives an empty box.
TEST_F(Reporting, PlainMessageKeepsLongTextWhole) {
    std::string text(600, 'p');
    ShowPlainMessage(text.c_str());
    EXPECT_EQ(OnlyBox().text, text);
    presenter.shown.clear();
    ShowPlainMessage(nullptr);
    EXPECT_EQ(OnlyBox().text, "");
}

struct TitleCase {
    const char* fileName;
    const char* title;
};

class Title : public testing::TestWithParam<TitleCase> {};

TEST_P(Title, IsTheFileNameWithoutFolderAndExtension) {
    EXPECT_EQ(TitleFromFileName(GetParam().fileName), GetParam().title);
}

// The cases fix the parsing rules: a drive colon ends the folder part just as a backslash does, a
// dot inside a folder name is not an extension, and only the last dot of the name is cut, so
// "B.C.DLL" gives "B.C".
INSTANTIATE_TEST_SUITE_P(FileNames, Title,
                         testing::Values(TitleCase{"C:\\NETSCAPE\\PLUGINS\\NPQVN16.DLL", "NPQVN16"},
                                         TitleCase{"NPQVN16.DLL", "NPQVN16"},
                                         TitleCase{"C:NPQVN16.DLL", "NPQVN16"},
                                         TitleCase{"C:\\PLUG.INS\\NPQVN16", "NPQVN16"},
                                         TitleCase{"C:\\A\\B.C.DLL", "B.C"}, TitleCase{"", ""}));

TEST(ModuleTitle, IsTheLoadedModulesName) {
    EXPECT_EQ(ModuleTitle(), "NPQVN16");
}

// A box that, while open, lets another report run, as a timer tick inside the modal loop
// may.
class NestingPresenter final : public win::MessageBoxPresenter {
public:
    int Present(const win::MessageBoxRequest& request, win::ModalLoop&) override {
        shown.push_back(request.text);
        // Only the first box starts another report; without this test each nested box would open
        // one more without end.
        if (shown.size() == 1) {
            ReportWarning("inner %d", 2);
        }
        // The text is read again after the inner report has finished. If both reports shared one
        // text buffer, the outer box would now show the inner text.
        shown.push_back(request.text + " closed");
        return win::IDOK;
    }
    std::vector<std::string> shown;
};

TEST(NestedReports, EachBoxKeepsItsOwnText) {
    NestingPresenter nesting;
    win::MessageBoxPresenter* previous = win::SetMessageBoxPresenter(&nesting);
    ReportError("outer %d", 1);
    win::SetMessageBoxPresenter(previous);
    // The outer box opens first and closes last, with the whole life of the inner box between its
    // two entries.
    std::vector<std::string> expected{"outer 1", "inner 2", "inner 2 closed", "outer 1 closed"};
    EXPECT_EQ(nesting.shown, expected);
}

} // namespace

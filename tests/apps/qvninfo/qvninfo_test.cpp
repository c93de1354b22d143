// Runs the built qvninfo on small stream files written by each test, and on the bundled
// example.
#include "tests/apps/tool_run.h"

#include <nlohmann/json.hpp>

namespace {

using namespace qvn::testing;

// Each test puts bytes into a file below the fixture's folder, passes its path to the tool and
// checks the exit status, standard output and standard error of the run that comes back. The
// statuses form a scale: 0 for a stream that could be read, even a damaged one, 1 for input that
// is no stream at all, and 2 for wrong arguments. Some tests first build their stream with qvnpack
// or turn qvninfo's JSON back into one, so they depend on both programs agreeing. The numbers in
// the handwritten streams are big-endian, 0x27 0x10 being 10000.
class Qvninfo : public ToolTest {
protected:
    // The name may contain subfolders, as in the scan test, which creates them before it calls
    // this. The full path comes back, ready to be an argument and to be compared with the path in
    // the tool's messages.
    fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        fs::path path = folder / name;
        WriteBytes(path, bytes);
        return path;
    }

    ToolRun Tool(const std::vector<std::string>& arguments) {
        return Run(QVNINFO_PROGRAM, arguments);
    }
};

// A whole short header with nothing behind it: 0x0040 by 0x0030 is 64 by 48, byte 5 is the frame
// rate of 10, and bytes 6 to 7 and 8 to 9 announce one cast member and one frame. Tests change
// bytes by these positions, so the layout must stay.
const std::vector<uint8_t> ShortHeader = {0x00, 0x40, 0x00, 0x30, 0x01,
                                          0x0A, 0x00, 0x01, 0x00, 0x01};

TEST_F(Qvninfo, ShowsTheBundledExampleReadably) {
    std::string example = QVN_EXAMPLES_DIR "/hello.qvn";
    ToolRun run = Tool({example});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The whole text is compared, so a change of a label or of the column spacing fails here. Two
    // values are derived: 34 bytes of blocks are the 44 of the file less the 10 of the header, and
    // 100 ms is 1000 divided by 10 frames.
    std::string expected = example + ": qvn stream, short header of 10 bytes, 34 bytes of blocks\n"
                                     "  version      0\n"
                                     "  loop         no\n"
                                     "  hold         no\n"
                                     "  size         64 x 48\n"
                                     "  background   colour 0 (#FFFFFF)\n"
                                     "  frame rate   10 frames per second, 100 ms per frame\n"
                                     "  casts        1\n"
                                     "  frames       1\n"
                                     "  blocks       1: 1 frame record, 1 cast member record\n";
    EXPECT_EQ(run.out, expected);
}

TEST_F(Qvninfo, JsonOfTheBundledExample) {
    ToolRun run = Tool({"--json", QVN_EXAMPLES_DIR "/hello.qvn"});
    // These two are assertions because parsing the empty output of a failed run would throw and
    // hide the error text.
    ASSERT_EQ(run.status, 0) << run.err;
    // One newline means that the whole document stands on one line, ended properly.
    ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
    nlohmann::json json = nlohmann::json::parse(run.out);
    // Indexing a json object that is not const adds a missing key as null, so an absent number
    // fails its comparison instead of throwing.
    EXPECT_EQ(json["version"], 0);
    EXPECT_EQ(json["form"], "short");
    EXPECT_EQ(json["loop"], false);
    EXPECT_EQ(json["hold"], false);
    EXPECT_EQ(json["width"], 64);
    EXPECT_EQ(json["height"], 48);
    EXPECT_EQ(json["background"], 0);
    EXPECT_EQ(json["frameRate"], 10);
    EXPECT_EQ(json["castCount"], 1);
    EXPECT_EQ(json["frameCount"], 1);
    ASSERT_EQ(json["frames"].size(), 1u);
    EXPECT_EQ(json["frames"][0]["placements"][0]["x"], 8);
    EXPECT_EQ(json["frames"][0]["placements"][0]["y"], 4);
    ASSERT_EQ(json["cast"].size(), 1u);
    EXPECT_EQ(json["cast"][0]["objects"][0]["kind"], "rect");
    EXPECT_TRUE(json["warnings"].empty());
    // The values above are the header's own fields. Those under "player" are worked out from them
    // or from the file, such as the interval of 1000 / 10 = 100 ms and the block bytes of 44 - 10
    // = 34.
    const nlohmann::json& player = json["player"];
    EXPECT_EQ(player["headerLength"], 10);
    EXPECT_EQ(player["frameInterval"], 100);
    EXPECT_EQ(player["backgroundColour"], "#FFFFFF");
    EXPECT_EQ(player["castTableSize"], 1);
    EXPECT_EQ(player["frameTableSize"], 1);
    EXPECT_EQ(player["fileSize"], 44);
    EXPECT_EQ(player["blockBytes"], 34);
}

TEST_F(Qvninfo, JsonPacksBackIntoTheSameBytes) {
    fs::path json = folder / "hello.json";
    ToolRun run = Tool({"--json", QVN_EXAMPLES_DIR "/hello.qvn"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before qvnpack reads it. A named stream would need closing first.
    std::ofstream(json) << run.out;
    fs::path packed = folder / "packed.qvn";
    // This command goes through a shell, so each path is quoted in case it contains spaces.
    std::string command =
        Quoted(QVNPACK_PROGRAM) + " " + Quoted(json.string()) + " -o " + Quoted(packed.string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadText(packed), ReadText(QVN_EXAMPLES_DIR "/hello.qvn"));
}

TEST_F(Qvninfo, DamageIsReportedAsWarningsWithTheirOffsets) {
    // The example with its frame number changed to 5 and a cut-off block behind it.
    std::vector<uint8_t> bytes = ReadBytes(QVN_EXAMPLES_DIR "/hello.qvn");
    // The changes below go by fixed offsets, so another size of the example must stop the test
    // here.
    ASSERT_EQ(bytes.size(), 44u);
    // The header takes bytes 0 to 9 and the block's body starts at 12, where the frame record
    // begins with its number. Byte 13 is the low half of that number, and so the warning names
    // offset 12, where the number starts, not 13.
    bytes[13] = 5;
    // These bytes begin at 44, the old end of the file, which is the offset of the second warning.
    bytes.insert(bytes.end(), {0x00, 0x30, 0x00});
    fs::path file = Write("damaged.qvn", bytes);
    ToolRun text = Tool({file.string()});
    // Damage does not change the status. The warnings are part of the normal report on standard
    // output.
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("  warning      at byte 12: "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  warning      at byte 44: "), std::string::npos) << text.out;
    ToolRun json = Tool({"--json", file.string()});
    ASSERT_EQ(json.status, 0) << json.err;
    nlohmann::json parsed = nlohmann::json::parse(json.out);
    // The size is asserted before the entries are read: exactly two problems, in the order of
    // their offsets, so one fault must not set off further warnings.
    ASSERT_EQ(parsed["warnings"].size(), 2u);
    EXPECT_EQ(parsed["warnings"][0]["offset"], 12);
    EXPECT_EQ(parsed["warnings"][1]["offset"], 44);
}

TEST_F(Qvninfo, JsonOfALongFormHeaderWithOddValues) {
    // Version 10000, loop and hold set, reserved bytes filled, width 300, height 0x8000,
    // background byte 0, frame rate 0, cast count 0xFFFF, frame count 32767.
    fs::path file = Write("odd.qvn", {0x27, 0x10, 0x01, 0x80, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF,
                                      0x01, 0x2C, 0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x7F, 0xFF});
    ToolRun run = Tool({"--json", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["version"], 10000);
    EXPECT_EQ(json["form"], "long");
    // The leading 10000 marks the long form, in the place where a short header keeps its width.
    // The header is then 20 bytes, which is this whole file.
    EXPECT_EQ(json["player"]["headerLength"], 20);
    EXPECT_EQ(json["loop"], true);
    EXPECT_EQ(json["hold"], true);
    EXPECT_EQ(json["width"], 300);
    // Sizes are read as signed 16-bit numbers, so 0x8000 becomes -32768 and is passed on as it is,
    // not corrected.
    EXPECT_EQ(json["height"], -32768);
    // The stored byte 0 comes out as 255, one below zero wrapped round to eight bits.
    EXPECT_EQ(json["background"], 255);
    EXPECT_EQ(json["player"]["backgroundColour"], "#000000");
    EXPECT_EQ(json["frameRate"], 0);
    // A rate of 0 cannot divide 1000, so the player's interval is a fixed 1000 ms.
    EXPECT_EQ(json["player"]["frameInterval"], 1000);
    // 0xFFFF is -1 as a signed count. The field keeps that value, while the table made from it has
    // size 0.
    EXPECT_EQ(json["castCount"], -1);
    EXPECT_EQ(json["player"]["castTableSize"], 0);
    EXPECT_EQ(json["frameCount"], 32767);
    // 32767 is the largest count a signed 16-bit field can hold. The table takes its size from the
    // header, although no frame record follows.
    EXPECT_EQ(json["player"]["frameTableSize"], 32767);
    EXPECT_EQ(json["player"]["blockBytes"], 0);
}

TEST_F(Qvninfo, TextShowsNegativeCountsAndRateZeroForWhatTheyAre) {
    // A copy, so that the shared header stays as it is for the other tests.
    std::vector<uint8_t> bytes = ShortHeader;
    bytes[5] = 0;
    // Together with the next byte this makes the cast count 0x8000, the most negative value. The
    // text must show it as such and say that no table comes of it.
    bytes[6] = 0x80;
    bytes[7] = 0x00;
    ToolRun run = Tool({Write("zero.qvn", bytes).string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  frame rate   0 frames per second, 1000 ms per frame"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  casts        -32768 (negative: no table)\n"), std::string::npos)
        << run.out;
}

// One unreadable input with the message it must give.
struct FailureCase {
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters and digits.
    const char* name;
    std::vector<uint8_t> bytes;
    // Only the end of the message. The test puts the program's name and the file's path in front
    // of it.
    const char* reason;
};

// Adds the parameter to the fixture, so that the test below has Write and Tool as well as its
// case.
class Unreadable : public Qvninfo, public testing::WithParamInterface<FailureCase> {};

TEST_P(Unreadable, GivesOneLineAndStatusOne) {
    fs::path file = Write("file.qvn", GetParam().bytes);
    ToolRun run = Tool({"--json", file.string()});
    EXPECT_EQ(run.status, 1);
    // Nothing may reach standard output, or a program reading the JSON would get a fragment.
    EXPECT_EQ(run.out, "");
    // The comparison is exact, final newline included, so a second line of explanation would fail
    // it.
    EXPECT_EQ(run.err, "qvninfo: " + file.string() + ": " + GetParam().reason + "\n");
}

// With no byte or a single one the form cannot be told, so the message speaks of a header in
// general. The last case has 15 bytes, enough for a short header of 10, but it starts with 10000
// and so must be measured against 20. This shows that the form is settled before the length is
// checked.
INSTANTIATE_TEST_SUITE_P(
    ShortFiles, Unreadable,
    testing::Values(FailureCase{"Empty", {}, "too short for a header (0 of 10 bytes)"},
                    FailureCase{"OneByte", {0x00}, "too short for a header (1 of 10 bytes)"},
                    FailureCase{"ShortForm",
                                {0x00, 0x40, 0x00, 0x30, 0x01},
                                "too short for its short header (5 of 10 bytes)"},
                    FailureCase{"LongForm",
                                {0x27, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0x30, 1},
                                "too short for its long header (15 of 20 bytes)"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(Qvninfo, MissingFile) {
    std::string missing = (folder / "missing.qvn").string();
    ToolRun run = Tool({missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // The reason is the system's own text for a missing file, with the path repeated just as it
    // was given.
    EXPECT_EQ(run.err, "qvninfo: " + missing + ": No such file or directory\n");
}

TEST_F(Qvninfo, Folder) {
    ToolRun run = Tool({folder.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qvninfo: " + folder.string() + ": is a directory\n");
}

TEST_F(Qvninfo, WrongUsageGivesStatusTwo) {
    // The file is a readable one, so a status of 2 can come only from the arguments.
    fs::path file = Write("a.qvn", ShortHeader);
    // The first element names its type because a bare pair of braces has none to deduce. The
    // others are converted to it.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      {"--bogus", file.string()},
                                                      {file.string(), file.string()},
                                                      {"--json"}}) {
        ToolRun run = Tool(arguments);
        EXPECT_EQ(run.status, 2) << arguments.size();
        EXPECT_EQ(run.out, "");
        // A backward search limited to position 0 succeeds only if the text starts with the
        // prefix.
        EXPECT_EQ(run.err.rfind("qvninfo: ", 0), 0u) << run.err;
    }
}

TEST_F(Qvninfo, HelpAndVersion) {
    ToolRun help = Tool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: qvninfo [OPTIONS] [FILE]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--json"), std::string::npos);
    EXPECT_NE(help.out.find("--scan"), std::string::npos);
    ToolRun version = Tool({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("qvninfo ", 0), 0u) << version.out;
}

// Keeps the two copies of the example together: whoever changes the binary must change its
// annotated listing too. It needs no tool and no folder, hence no fixture.
TEST(BundledExample, MatchesItsAnnotatedBytes) {
    std::istringstream text(ReadText(QVN_EXAMPLES_DIR "/hello.qvn.txt"));
    std::string binary = ReadText(QVN_EXAMPLES_DIR "/hello.qvn");
    std::string fromText;
    std::string line;
    while (std::getline(text, line)) {
        // Everything from the first # on is commentary. Without one, find gives npos and substr
        // keeps the whole line. Blank lines give no words.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word) {
            // Each word is one byte in hexadecimal. A word that does not start with a hexadecimal
            // number makes stoi throw, which fails the test.
            fromText += static_cast<char>(std::stoi(word, nullptr, 16));
        }
    }
    EXPECT_EQ(fromText.size(), 44u);
    EXPECT_EQ(fromText, binary);
}

} // namespace

namespace {

TEST_F(Qvninfo, ScanListsEveryStreamBelowAFolderWithItsFirstProblem) {
    std::vector<uint8_t> hello = ReadBytes(QVN_EXAMPLES_DIR "/hello.qvn");
    fs::create_directories(folder / "archive" / "deeper");
    Write("archive/good.qvn", hello);
    // The example's only block starts at 10 and ends at 44, so a cut at 30 leaves the header whole
    // and the block short. The name in capitals shows that the ending is matched in either case.
    Write("archive/deeper/CUT.QVN", std::vector<uint8_t>(hello.begin(), hello.begin() + 30));
    // Four bytes are less than any header, so this file is unreadable, not merely damaged.
    Write("archive/deeper/tiny.qvn", std::vector<uint8_t>(hello.begin(), hello.begin() + 4));
    Write("archive/notes.txt", {'h', 'i'});
    // The table is written beside the scanned folder, not inside it.
    fs::path csv = folder / "scan.csv";
    ToolRun run = Tool({"--scan", (folder / "archive").string(), "--csv", csv.string()});
    EXPECT_EQ(run.status, 1) << "a file that is no stream at all makes the scan fail";
    std::istringstream lines(run.out);
    std::vector<std::string> out;
    for (std::string line; std::getline(lines, line);) {
        out.push_back(line);
    }
    // One line for each stream. The text file is passed over, and the summary goes to standard
    // error, so it does not count here.
    ASSERT_EQ(out.size(), 3u) << run.out;
    // Paths are relative to the scanned folder and come in sorted order, with capitals before
    // small letters. 0/1 means no frame read of the one announced.
    EXPECT_EQ(out[0].rfind("deeper/CUT.QVN\twarnings\t0/1 frames", 0), 0u) << out[0];
    EXPECT_NE(out[0].find("offset 10: the last block needs 32 body bytes"), std::string::npos);
    EXPECT_EQ(out[1].rfind("deeper/tiny.qvn\tunreadable\ttoo short", 0), 0u) << out[1];
    EXPECT_EQ(out[2], "good.qvn\tok\t1/1 frames\t1/1 cast members");
    // The damaged and the unreadable file both count as problems, although only the second makes
    // the status 1.
    EXPECT_NE(run.err.find("3 files, 2 with problems"), std::string::npos) << run.err;
    std::string table = ReadText(csv);
    EXPECT_EQ(table.substr(0, table.find('\n')),
              "file,status,frameCount,castCount,frameRecords,castRecords,warnings,firstProblem,"
              "text,archive,url,date");
    // After the warning count of 0 come five empty fields, firstProblem to date. The text column
    // is among them because the example's one object is a rectangle.
    EXPECT_NE(table.find("good.qvn,ok,1,1,1,1,0,,,,,\n"), std::string::npos) << table;
}

TEST_F(Qvninfo, ScanOfAMissingFolderAndMixedUsage) {
    ToolRun missing = Tool({"--scan", (folder / "nothing").string()});
    // A folder that cannot be read is reported as a row on standard output with status 1, unlike
    // the wrong combinations below, which give 2.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("unreadable"), std::string::npos);
    EXPECT_EQ(Tool({"--scan", folder.string(), "--json"}).status, 2);
    EXPECT_EQ(Tool({"--csv", "x.csv", QVN_EXAMPLES_DIR "/hello.qvn"}).status, 2);
}

} // namespace

namespace {

// Frames 1 to 6 of six members: 1 shows "Hello\rworld" over a rectangle, 2 a text in code
// page 1252's quotation marks, 3 the first text again in another font, 4 a text no frame
// places, 5 an empty text. Frame 3 repeats frame 2's two placements; frame 5 places
// nothing.
const char* TextMovie = R"({"form": "long", "width": 120, "height": 80, "frameRate": 10,
  "frames": [
    {"number": 1, "placements": [{"cast": 1, "x": 0, "y": 0}]},
    {"number": 2, "placements": [{"cast": 1, "x": 0, "y": 0}, {"cast": 2, "x": 0, "y": 40}]},
    {"number": 3, "placements": [{"repeat": true}, {"repeat": true}]},
    {"number": 4, "placements": [{"cast": 3, "x": 4, "y": 4}, {"cast": 5, "x": 0, "y": 0}]},
    {"number": 5, "placements": []},
    {"number": 6, "placements": [{"cast": 2, "x": 0, "y": 0}]}],
  "cast": [
    {"number": 1, "width": 100, "height": 30, "objects": [
      {"kind": "rect", "bounds": [0, 0, 100, 30]},
      {"kind": "text", "bounds": [0, 0, 100, 30], "font": "Arial", "pointSize": 12,
       "text": "Hello\rworld"}]},
    {"number": 2, "width": 100, "height": 30, "objects": [
      {"kind": "text", "bounds": [0, 0, 100, 30], "font": "Times New Roman", "pointSize": 14,
       "text": "\u0093Caf\u00e9\u0094 & co"}]},
    {"number": 3, "width": 100, "height": 30, "objects": [
      {"kind": "text", "bounds": [0, 0, 100, 30], "font": "Courier New", "pointSize": 10,
       "text": "Hello\rworld"}]},
    {"number": 4, "width": 100, "height": 30, "objects": [
      {"kind": "text", "bounds": [0, 0, 100, 30], "font": "Arial", "pointSize": 8,
       "text": "Never shown"}]},
    {"number": 5, "width": 100, "height": 30, "objects": [
      {"kind": "text", "bounds": [0, 0, 100, 30], "font": "Arial", "text": ""}]}]})";

// Builds real movies from JSON, so that the text tests need no handwritten bytes.
class QvninfoText : public Qvninfo {
protected:
    // Leaves both name.json and name.qvn in the folder. A scan of that folder still sees one
    // stream, since the description does not end in .qvn.
    fs::path Pack(const std::string& name, const std::string& json) {
        fs::path source = folder / (name + ".json");
        std::ofstream(source) << json;
        fs::path movie = folder / (name + ".qvn");
        ToolRun packed = Run(QVNPACK_PROGRAM, {source.string(), "-o", movie.string()});
        // An ASSERT cannot be used in a function that returns a value, so after a failure the path
        // is still returned and the caller's own checks fail next.
        EXPECT_EQ(packed.status, 0) << packed.err;
        return movie;
    }
};

TEST_F(QvninfoText, ListsEveryTextOnceWithTheFramesThatShowIt) {
    fs::path movie = Pack("texts", TextMovie);
    ToolRun plain = Tool({"--text", movie.string()});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    // The first text is in frames 1 and 2 directly, in 3 through the repeat, and in 4 through
    // member 3, which has the same words: 1-4. The second is in 2, 3 and 6, so the range breaks.
    // The carriage return prints as a space to keep each text on one line, and the empty text gets
    // no line.
    EXPECT_EQ(plain.out, "Hello world\tframes 1-4\n"
                         "\u201c"
                         "Caf\u00e9\u201d & co\tframes 2-3, 6\n"
                         "Never shown\tframes none\n");

    ToolRun json = Tool({"--text", "--json", movie.string()});
    ASSERT_EQ(json.status, 0) << json.err;
    // Comparing parsed values leaves key order and spacing free. A text found in two members keeps
    // the font and size of the first, Arial 12, and its line break appears here as a newline.
    EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json::parse(R"([
        {"text": "Hello\nworld", "frames": [1, 2, 3, 4], "font": "Arial", "pointSize": 12},
        {"text": "\u201cCaf\u00e9\u201d & co", "frames": [2, 3, 6], "font": "Times New Roman",
         "pointSize": 14},
        {"text": "Never shown", "frames": [], "font": "Arial", "pointSize": 8}])"));

    // The scan's text column holds the same words, joined.
    ToolRun scan = Tool({"--scan", folder.string(), "--csv", (folder / "scan.csv").string()});
    ASSERT_EQ(scan.status, 0) << scan.err;
    std::vector<std::map<std::string, std::string>> records =
        CsvRecords(ReadText(folder / "scan.csv"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["text"], "Hello world | \u201c"
                                  "Caf\u00e9\u201d & co | Never shown");
}

TEST_F(QvninfoText, AFileWithoutTextsListsNothing) {
    // Two ways to have no text: a member that holds only a rectangle, and a header that announces
    // a member but has no blocks.
    for (const std::string& file : {std::string(QVN_EXAMPLES_DIR "/hello.qvn"),
                                    Write("header-only.qvn", ShortHeader).string()}) {
        ToolRun plain = Tool({"--text", file});
        EXPECT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(plain.out, "") << file;
        ToolRun json = Tool({"--text", "--json", file});
        EXPECT_EQ(json.status, 0) << json.err;
        // An empty array, not empty output, so that a reader can parse the result.
        EXPECT_EQ(json.out, "[]\n") << file;
    }
}

TEST_F(QvninfoText, ADamagedFileShowsTheTextsReadBeforeTheDamage) {
    // The movie cut inside the block of member 3: the texts of the blocks before it are
    // there, and the first problem is said on standard error.
    std::vector<uint8_t> whole = ReadBytes(Pack("texts", TextMovie));
    size_t cut = 0;
    const std::string marker = "Courier New";
    // The font's name stands in the stream as plain characters and is used by member 3 alone, so
    // its position lies inside that member's block.
    auto found = std::search(whole.begin(), whole.end(), marker.begin(), marker.end());
    // Without a match the cut would fall at the end and the file would not be damaged.
    ASSERT_NE(found, whole.end());
    cut = static_cast<size_t>(found - whole.begin());
    fs::path damaged = Write("cut.qvn", std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
    ToolRun run = Tool({"--text", damaged.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.rfind("qvninfo: " + damaged.string() + ": offset ", 0), 0u) << run.err;
    // Member 4 comes after the cut, so its text must be missing although it was in the movie.
    EXPECT_EQ(run.out.find("Never shown"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Hello world\tframes "), std::string::npos) << run.out;

    // Too short for a header, no file at all, and --text with --scan.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--text", Write("tiny.qvn", {0x00, 0x40}).string()},
          {"--text", (folder / "missing.qvn").string()}}) {
        ToolRun failed = Tool(arguments);
        EXPECT_EQ(failed.status, 1) << arguments[1];
        EXPECT_EQ(failed.out, "");
        // Element 1 is the path in both cases, and the message must name it.
        EXPECT_EQ(failed.err.rfind("qvninfo: " + arguments[1] + ": ", 0), 0u) << failed.err;
    }
    EXPECT_EQ(Tool({"--text", "--scan", folder.string()}).status, 2);
}

TEST_F(QvninfoText, TheScanKeepsAThousandCharactersOfText) {
    std::string json = TextMovie;
    const std::string needle = "Never shown";
    // The new text has 600 + 1 + 600 = 1201 characters, more than the limit by itself.
    json.replace(json.find(needle), needle.size(),
                 std::string(600, 'x') + "\u00e9" + std::string(600, 'y'));
    Pack("long", json);
    ToolRun scan = Tool({"--scan", folder.string(), "--csv", (folder / "scan.csv").string()});
    ASSERT_EQ(scan.status, 0) << scan.err;
    std::vector<std::map<std::string, std::string>> records =
        CsvRecords(ReadText(folder / "scan.csv"));
    ASSERT_EQ(records.size(), 1u);
    std::string text = records[0]["text"];
    // The first two texts and their separators, then the long one up to the limit.
    EXPECT_EQ(text.rfind("Hello world | ", 0), 0u) << text;
    // The text simply stops, with no mark for the part cut off.
    EXPECT_EQ(text.substr(text.size() - 3), "yyy");
    size_t characters = 0;
    // Counts characters, not bytes: a UTF-8 continuation byte has the form 10xxxxxx and is
    // skipped. The first two texts with their separators take 14 + 11 + 3 = 28 characters, which
    // leaves 972 for the long one: 600 x, the accented letter and 371 y. A limit counted in bytes
    // would give fewer than 1000.
    for (unsigned char c : text) {
        characters += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    EXPECT_EQ(characters, 1000u);
}

} // namespace

// The tools on web archives written by warcio, a WARC writer independent of this project
// (tests/archives/write_archive.mjs), and packed into WACZ packages: the scan lists every
// animation by its URL with the counts the file alone has, and the exporter and the player
// play a capture with its sounds from the archive exactly as the file with its sound
// folder plays.
#include "tests/apps/archive/warc_builder.h"
#include "tests/apps/tool_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using namespace qvn::testing;

// This spelling differs from that of the earlier capture (anim/demo.qvn) only in the case of the
// D. Tests that want either capture through this URL therefore rely on lookups that ignore case.
const std::string kDemoUrl = "http://example.com/anim/Demo.qvn";
const std::string kDemoDate = "2001-05-03T10:00:00Z";
// The cut demo and the fixture carry this date, so "1999-02" picks the cut demo, while no capture
// of the demo falls in 2010.
const std::string kOldDate = "1999-02-01T08:30:00Z";

// A newline at the end of the text adds no empty line, and empty text gives no lines, so the size
// of the result is the number of lines a tool printed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class ArchiveTools : public ToolTest {
protected:
    // The base set-up runs first because the paths below are built from folder. The copies laid
    // out here serve twice: as record bodies for the archives and as the loose files whose results
    // the archives must match.
    void SetUp() override {
        ToolTest::SetUp();
        files = folder / "files";
        // One call makes both files and its sound folder. It has to come before the copies, since
        // copy_file does not create directories.
        fs::create_directories(files / "demo_WAV");
        fs::copy_file(QVN_DEMO_MOVIE, files / "demo.qvn");
        fs::copy_file(QVN_DEMO_SOUNDS "/1.WAV", files / "demo_WAV" / "1.WAV");
        fs::copy_file(QVN_DEMO_SOUNDS "/2.WAV", files / "demo_WAV" / "2.WAV");
        fs::copy_file(QVN_HELLO_MOVIE, files / "hello.qvn");
        fs::copy_file(QVN_FIXTURE_MOVIE, files / "fixture.qvn");
        std::vector<uint8_t> demo = ReadBytes(files / "demo.qvn");
        // Keeps the first 3000 bytes of the demo, which must be at least that long for the
        // iterator range to be valid. The tests use the result as an older capture that plays only
        // in part.
        WriteBytes(files / "early.qvn", std::vector<uint8_t>(demo.begin(), demo.begin() + 3000));
        WriteBytes(files / "page.html", {'<', 'p', '>'});
    }

    // The site as a crawler kept it: the demo (sent gzip-compressed in chunks) with an
    // earlier, cut capture, its sounds under names of other cases, two more animations (one
    // found by its type only), a page and a missing file.
    fs::path WriteWarc(const std::string& name, bool gzip, const std::string& version) {
        // The file argument is relative to the files folder. The keys set here are common to the
        // records; special cases add their own keys to the returned object.
        auto record = [&](const std::string& type, const std::string& url, const std::string& date,
                          const std::string& file, const std::string& contentType) {
            return nlohmann::json{{"type", type},
                                  {"url", url},
                                  {"date", date},
                                  {"file", (files / file).string()},
                                  {"contentType", contentType}};
        };
        nlohmann::json demo = record("response", kDemoUrl, kDemoDate, "demo.qvn", "video/qvn");
        demo["chunked"] = true;
        demo["contentEncoding"] = "gzip";
        // It has an animation's name but status 404 and a page as its body. The scan must leave it
        // out, and asking for it by URL must fail as if it had not been captured.
        nlohmann::json missing =
            record("response", "http://example.com/gone.qvn", kDemoDate, "page.html", "text/html");
        missing["status"] = 404;
        // The order of the records matters: the scan test expects the four animations in this
        // order. The inner braces become a JSON array because their elements are objects, not
        // pairs that start with a string.
        nlohmann::json description = {
            {"output", (folder / name).string()},
            {"gzip", gzip},
            {"warcVersion", version},
            {"records",
             {record("response", "http://example.com/", kDemoDate, "page.html", "text/html"), demo,
              record("response", "http://example.com/anim/demo.qvn", kOldDate, "early.qvn",
                     "application/octet-stream"),
              record("response", "http://example.com/anim/DEMO_WAV/1.wav", kDemoDate,
                     "demo_WAV/1.WAV", "audio/x-wav"),
              record("response", "http://example.com/anim/demo_wav/2.WAV", kDemoDate,
                     "demo_WAV/2.WAV", "audio/x-wav"),
              record("response", "http://example.com/tests/Fixture.QVN", kOldDate, "fixture.qvn",
                     "application/octet-stream"),
              record("resource", "http://example.com/cgi-bin/movie?id=hello", kDemoDate,
                     "hello.qvn", "video/qvn"),
              missing}}};
        // The archive's whole name goes into the description's name, so site.warc and site.warc.gz
        // get separate descriptions in the same folder.
        fs::path descriptionPath = folder / (name + ".json");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the writer script opens it.
        std::ofstream(descriptionPath) << description.dump();
        // ADD_FAILURE marks the test as failed but does not return, so the script still runs and
        // its own error is reported too. The fatal ASSERT macros cannot be used here because this
        // function returns a value.
        if (!fs::exists(QVN_ARCHIVE_WRITER_DIR "/node_modules/warcio")) {
            ADD_FAILURE() << "warcio is not installed: run 'npm ci' in tests/archives "
                             "(scripts/test.sh does)";
        }
        ToolRun run =
            Run(QVN_NODE, {QVN_ARCHIVE_WRITER_DIR "/write_archive.mjs", descriptionPath.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        return folder / name;
    }

    // Packs an archive already written by WriteWarc. Only its file name goes into the package, not
    // its folder, so the WARC may be moved before this call, as the scan test does.
    fs::path WriteWacz(const std::string& name, const fs::path& warc) {
        std::string bytes = ReadText(warc);
        std::vector<ZipEntry> entries = WaczEntries(warc.filename().string(), bytes);
        EXPECT_TRUE(WriteZip(folder / name, entries));
        return folder / name;
    }

    // Every file the export wrote, by name. No sound may be missing: the exporter says
    // nothing but, for a cut file, where its playing stopped.
    std::map<std::string, std::string> Exported(const std::vector<std::string>& arguments,
                                                const std::string& into) {
        // Each call in a test needs its own folder name. Files left by an earlier export would
        // otherwise be read back as if this run had written them.
        fs::path out = folder / into;
        std::vector<std::string> all = arguments;
        all.insert(all.end(), {"-o", out.string() + "/", "--audio", (out / "sound.wav").string()});
        ToolRun run = Run(QVNEXPORT_PROGRAM, all);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("the animation said"), std::string::npos) << run.err;
        std::map<std::string, std::string> written;
        // Iteration order is unspecified, but the map sorts by name, so two exports can be
        // compared directly. The iterator throws if the exporter did not create the folder.
        for (const auto& entry : fs::directory_iterator(out)) {
            written[entry.path().filename().string()] = ReadText(entry.path());
        }
        return written;
    }

    // The loose copies made in SetUp. Archives are written beside this folder, not into it.
    fs::path files;
};

// Names of the files that differ or are in only one of the two.
std::vector<std::string> Differences(const std::map<std::string, std::string>& actual,
                                     const std::map<std::string, std::string>& expected) {
    // The first pass finds names that are missing or have other bytes, the second only names that
    // are extra, so no name is listed twice. Expected {a:1, b:2} against actual {b:3, c:4} gives
    // a, b, c. An empty result means the two are identical.
    std::vector<std::string> names;
    for (const auto& [name, bytes] : expected) {
        auto found = actual.find(name);
        if (found == actual.end() || found->second != bytes) {
            names.push_back(name);
        }
    }
    for (const auto& [name, bytes] : actual) {
        if (!expected.count(name)) {
            names.push_back(name);
        }
    }
    return names;
}

TEST_F(ArchiveTools, ScanListsEveryAnimationByUrlWithTheCountsOfTheFileAlone) {
    fs::path collection = folder / "collection";
    fs::create_directories(collection);
    // WriteWarc leaves its JSON description in folder, so the finished archives are moved to a
    // folder of their own. The collection then holds just the three archives to be scanned.
    fs::rename(WriteWarc("site.warc.gz", true, "WARC/1.1"), collection / "site.warc.gz");
    fs::rename(WriteWarc("site.warc", false, "WARC/1.0"), collection / "site.warc");
    WriteWacz("site.wacz", collection / "site.warc.gz");
    fs::rename(folder / "site.wacz", collection / "site.wacz");

    // What the scan says of the files themselves, without their names, and their words.
    std::map<std::string, std::string> alone;
    // Filled from the CSV and not from the printed line, and compared later with the text column
    // of each capture.
    std::map<std::string, std::string> aloneText;
    for (std::string file : {"demo.qvn", "early.qvn", "fixture.qvn", "hello.qvn"}) {
        fs::path aloneCsv = folder / (file + ".csv");
        ToolRun run =
            Run(QVNINFO_PROGRAM, {"--scan", (files / file).string(), "--csv", aloneCsv.string()});
        // Exactly one line must come back before the first is indexed. This also shows that the
        // cut file still gets a line of its own.
        ASSERT_EQ(Lines(run.out).size(), 1u) << run.out;
        std::string line = Lines(run.out)[0];
        // Cuts off the name but keeps the tab after it, so the rest can be appended directly to an
        // archive name and URL.
        alone[file] = line.substr(line.find('\t'));
        std::vector<std::map<std::string, std::string>> records = CsvRecords(ReadText(aloneCsv));
        ASSERT_EQ(records.size(), 1u);
        aloneText[file] = records[0]["text"];
    }
    // The demo's words hold a comma, so the column is quoted.
    EXPECT_NE(aloneText["demo.qvn"].find("Escape stops, click pauses"), std::string::npos)
        << aloneText["demo.qvn"];
    // Listed in the order in which WriteWarc puts the animations into the archive. A capture's
    // line is the loose file's line with a last column added for the capture date.
    const std::vector<std::pair<std::string, std::string>> captures = {
        {kDemoUrl + "\t", alone["demo.qvn"] + "\tcaptured " + kDemoDate},
        {"http://example.com/anim/demo.qvn\t", alone["early.qvn"] + "\tcaptured " + kOldDate},
        {"http://example.com/tests/Fixture.QVN\t", alone["fixture.qvn"] + "\tcaptured " + kOldDate},
        {"http://example.com/cgi-bin/movie?id=hello\t",
         alone["hello.qvn"] + "\tcaptured " + kDemoDate},
    };
    std::vector<std::string> expected;
    // The archives are expected in name order: "wacz" sorts before "warc", and "site.warc" before
    // the longer "site.warc.gz".
    for (std::string archive : {"site.wacz", "site.warc", "site.warc.gz"}) {
        for (const auto& [url, rest] : captures) {
            expected.push_back(archive + "#" + url.substr(0, url.size() - 1) + rest);
        }
    }
    fs::path csv = folder / "scan.csv";
    ToolRun run =
        Run(QVNINFO_PROGRAM, {"--scan", collection.string(), "--jobs", "3", "--csv", csv.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Comparing whole vectors checks the order too, so the lines must not depend on which of the
    // three jobs finishes first.
    EXPECT_EQ(Lines(run.out), expected);
    // The comparison above would also hold if files and captures were miscounted alike, so the
    // demo's counts are pinned to fixed numbers here.
    EXPECT_NE(alone["demo.qvn"].find("72/72 frames\t12/12 cast members"), std::string::npos);
    // Three archives with four animations each. The page, the sounds and the 404 record are not
    // counted.
    EXPECT_NE(run.err.find("12 files"), std::string::npos) << run.err;

    // The CSV: the columns of a file's line, its words among them, then where it was found.
    std::string table = ReadText(csv);
    EXPECT_EQ(table.substr(0, table.find('\n')),
              "file,status,frameCount,castCount,frameRecords,castRecords,warnings,firstProblem,"
              "text,archive,url,date");
    std::vector<std::map<std::string, std::string>> records = CsvRecords(table);
    ASSERT_EQ(records.size(), 12u);
    const std::map<std::string, std::string> fileOfUrl = {
        {kDemoUrl, "demo.qvn"},
        {"http://example.com/anim/demo.qvn", "early.qvn"},
        {"http://example.com/tests/Fixture.QVN", "fixture.qvn"},
        {"http://example.com/cgi-bin/movie?id=hello", "hello.qvn"}};
    for (std::map<std::string, std::string>& record : records) {
        SCOPED_TRACE(record["file"]);
        EXPECT_EQ(record["file"], record["archive"] + "#" + record["url"]);
        // Stops on an unexpected URL before at() below would throw for it.
        ASSERT_EQ(fileOfUrl.count(record["url"]), 1u);
        EXPECT_EQ(record["text"], aloneText[fileOfUrl.at(record["url"])]);
    }
    const std::map<std::string, std::string> demo = {{"file", "site.wacz#" + kDemoUrl},
                                                     {"status", "ok"},
                                                     {"frameCount", "72"},
                                                     {"castCount", "12"},
                                                     {"frameRecords", "72"},
                                                     {"castRecords", "12"},
                                                     {"warnings", "0"},
                                                     {"firstProblem", ""},
                                                     {"text", aloneText["demo.qvn"]},
                                                     {"archive", "site.wacz"},
                                                     {"url", kDemoUrl},
                                                     {"date", kDemoDate}};
    // The maps must be equal as a whole, so a column too many fails as well. The first record is
    // the demo in site.wacz, the first archive by name.
    EXPECT_EQ(records[0], demo);

    // One thread gives the same lines; so do the archives named one by one.
    EXPECT_EQ(Run(QVNINFO_PROGRAM, {"--scan", collection.string(), "--jobs", "1"}).out, run.out);
    ToolRun named = Run(QVNINFO_PROGRAM, {"--scan", (collection / "site.warc").string(),
                                          (files / "hello.qvn").string()});
    std::vector<std::string> namedLines = Lines(named.out);
    // Four captures from the archive and one loose file, in the order of the arguments.
    ASSERT_EQ(namedLines.size(), 5u) << named.out;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // An archive named directly appears with its path as given, while one found in a scanned
    // folder appears by its name within it.
    EXPECT_EQ(namedLines[0].rfind((collection / "site.warc").string() + "#" + kDemoUrl + "\t", 0),
              0u);
    EXPECT_EQ(namedLines[4], (files / "hello.qvn").string() + alone["hello.qvn"]);
}

TEST_F(ArchiveTools, ExportOfACaptureIsTheExportOfTheFileWithItsSounds) {
    fs::path warc = WriteWarc("site.warc.gz", true, "WARC/1.1");
    fs::path wacz = WriteWacz("site.wacz", warc);
    std::map<std::string, std::string> reference =
        Exported({(files / "demo.qvn").string()}, "reference");
    // Without this check, two exports that both wrote too little could still compare as equal.
    ASSERT_EQ(reference.size(), 72u + 2u); // the frames, frames.json and the soundtrack
    // The URL is asked for in other cases than the archive has it, as the old servers took it.
    const std::vector<std::string> none;
    EXPECT_EQ(
        Differences(Exported({warc.string(), "--url", "http://EXAMPLE.com/anim/demo.QVN"}, "warc"),
                    reference),
        none);
    // The exact URL and the package must lead to the same 74 files. With no date given, the
    // capture of 2001 has to be chosen over the cut one of 1999, whose URL differs only in case.
    EXPECT_EQ(Differences(Exported({wacz.string(), "--url", kDemoUrl}, "wacz"), reference), none);

    // --date picks the earlier capture, which is the cut file.
    std::map<std::string, std::string> early = Exported(
        {(files / "early.qvn").string(), "--sounds", (files / "demo_WAV").string()}, "early");
    // The date is a prefix: "1999-02" matches 1999-02-01T08:30:00Z. The loose reference needs
    // --sounds because its sounds lie in demo_WAV, which is not named after early.qvn.
    EXPECT_EQ(
        Differences(Exported({wacz.string(), "--url", kDemoUrl, "--date", "1999-02"}, "dated"),
                    early),
        none);
    // Shows that the cut capture really was a different export: had both been the whole demo, the
    // comparison above would have proved nothing about --date.
    EXPECT_LT(early.size(), reference.size());
}

TEST_F(ArchiveTools, ThePlayerPlaysACaptureWithItsSounds) {
    fs::path warc = WriteWarc("site.warc.gz", true, "WARC/1.1");
    fs::path trace = folder / "trace.jsonl";
    // The sounds are written into a temporary folder of the player's own, gone at its end.
    fs::path temporary = folder / "tmp";
    fs::create_directories(temporary);
    // Must be set before the player starts. Pointing it at a fresh, empty folder makes whatever
    // the player leaves behind visible below.
    setenv("TMPDIR", temporary.c_str(), 1);
    ToolRun run = Run(QVNPLAY_PROGRAM, {warc.string(), "--url", kDemoUrl, "--headless",
                                        "--until-ms", "4000", "--trace", trace.string()});
    // Removed before the checks, so later runs in this process do not get a path inside this
    // test's folder.
    unsetenv("TMPDIR");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_empty(temporary));
    std::string events = ReadText(trace);
    EXPECT_EQ(events.find("\"ev\":\"box\""), std::string::npos) << "a sound was missing";
    // The absence of box events alone would also fit a run that never reached a sound. The second
    // sound must be named in the trace, and the archive holds it under a folder spelled demo_wav.
    EXPECT_NE(events.find("2.WAV"), std::string::npos);
}

TEST_F(ArchiveTools, WrongCapturesAndUsage) {
    fs::path warc = WriteWarc("site.warc.gz", true, "WARC/1.1");
    // Status 1 stands for a capture or archive that cannot be found, 2 for a wrong combination of
    // options. The message is a part of the error output, not all of it.
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    const std::string archive = warc.string();
    // The second case lists the captures there are, the newest first, and counts both spellings of
    // the demo's URL. The gone.qvn case shows that a 404 response gets the same message as a URL
    // that was never captured.
    const std::vector<Case> cases = {
        {QVNEXPORT_PROGRAM,
         {archive, "--url", "http://example.com/none.qvn", "-o", "x.png"},
         1,
         "qvnexport: " + archive + ": no capture of http://example.com/none.qvn in the archive\n"},
        {QVNEXPORT_PROGRAM,
         {archive, "--url", kDemoUrl, "--date", "2010", "-o", "x.png"},
         1,
         "qvnexport: " + archive + ": no capture of " + kDemoUrl +
             " on 2010 (captures: " + kDemoDate + ", " + kOldDate + ")\n"},
        {QVNPLAY_PROGRAM,
         {archive, "--url", "http://example.com/gone.qvn", "--headless"},
         1,
         "qvnplay: " + archive + ": no capture of http://example.com/gone.qvn in the archive\n"},
        {QVNEXPORT_PROGRAM,
         {(folder / "none.warc").string(), "--url", kDemoUrl, "-o", "x.png"},
         1,
         "qvnexport: " + (folder / "none.warc").string() + ": No such file or directory\n"},
        {QVNEXPORT_PROGRAM,
         {archive, "--date", kDemoDate, "-o", "x.png"},
         2,
         "--date requires --url"},
        {QVNPLAY_PROGRAM, {archive, "--date", kDemoDate, "--headless"}, 2, "--date requires --url"},
    };
    for (const Case& test : cases) {
        // Each case needs at least three arguments for this label.
        SCOPED_TRACE(test.arguments[0] + " " + test.arguments[1] + " " + test.arguments[2]);
        ToolRun run = Run(test.program, test.arguments);
        EXPECT_EQ(run.status, test.status);
        EXPECT_NE(run.err.find(test.message), std::string::npos) << run.err;
        // The name is relative to the working directory, which must hold no x.png beforehand. A
        // failed run must not leave an output file.
        EXPECT_FALSE(fs::exists("x.png"));
    }
}

// A crawl whose second record's gzip member is damaged: the scan says so on one line with
// the member's offset, goes on, and fails at the end.
TEST_F(ArchiveTools, ScanReportsADamagedRecordAndGoesOn) {
    std::string hello = ReadText(files / "hello.qvn");
    // Each record is compressed as a gzip member of its own, so a reader can take up again at the
    // next member after a damaged one.
    auto member = [&](const std::string& url) {
        return GzipMember(WarcRecord("response", url, kDemoDate, HttpResponse(hello, "video/qvn")));
    };
    std::string first = member("http://example.com/1.qvn");
    std::string second = member("http://example.com/2.qvn");
    // Flipping one bit always changes the byte but not the member's length, so the third member
    // stays where it was. The middle is used to leave the gzip header at the start intact.
    second[second.size() / 2] = static_cast<char>(second[second.size() / 2] ^ 0x40);
    WriteBytes(folder / "crawl.warc.gz", [&] {
        std::string all = first + second + member("http://example.com/3.qvn");
        return std::vector<uint8_t>(all.begin(), all.end());
    }());
    ToolRun run = Run(QVNINFO_PROGRAM, {"--scan", (folder / "crawl.warc.gz").string()});
    // One damaged record is enough for a failing status, even though the other two animations are
    // read.
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    // The damaged member counts as a file: two animations and one problem make three.
    EXPECT_NE(run.err.find("3 files, 1 with problems"), std::string::npos) << run.err;
    const std::string name = (folder / "crawl.warc.gz").string();
    EXPECT_EQ(lines[0].rfind(name + "#http://example.com/1.qvn\tok\t1/1 frames", 0), 0u)
        << lines[0];
    // The line has the archive's name but no URL. The second member starts right after the first,
    // so its offset is the first one's compressed size.
    EXPECT_EQ(lines[1].rfind(name + "\tdamaged\toffset " + std::to_string(first.size()) +
                                 ": damaged gzip member",
                             0),
              0u)
        << lines[1];
    // The proof that scanning went on: the record behind the damage is listed as ok.
    EXPECT_EQ(lines[2].rfind(name + "#http://example.com/3.qvn\tok", 0), 0u) << lines[2];
}

} // namespace

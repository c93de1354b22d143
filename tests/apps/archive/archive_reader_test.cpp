// The web archive reader on archives made by hand: what it finds in whole ones, and how it
// reports each kind of damage once, with the record's place, and goes on after it.
#include "apps/archive/http_payload.h"
#include "apps/archive/web_archive.h"
#include "tests/apps/archive/warc_builder.h"
#include "tests/apps/tool_run.h"

#include <gtest/gtest.h>

namespace {

using namespace qvn::testing;
using qvn::archive::Capture;
using qvn::archive::Place;

// uris, payloads and places grow together, so one index names the same animation in all three. A
// payload that could not be had goes to errors alone and leaves no gap in them.
struct Found {
    std::vector<std::string> uris; // of the animations, with their payloads
    std::vector<std::string> payloads;
    std::vector<Place> places;
    std::vector<std::string> damage; // "PLACE: reason"
    std::vector<std::string> errors; // payloads that could not be had
};

const std::string kFirst = "first animation bytes";
const std::string kSecond = "second animation, a little longer";

// An empty length leaves the Content-Length to WarcRecord; the damage cases pass a wrong one here
// while the block itself stays whole.
std::string Response(const std::string& uri, const std::string& body,
                     const std::string& length = "") {
    return WarcRecord("response", uri, "2001-05-03T10:00:00Z",
                      HttpResponse(body, "application/octet-stream"), length);
}

// Three records, the middle one damaged in some way; the reader must report it once, at
// its offset, and find the first and the last record, the last at its own offset.
struct DamageCase {
    std::string name;
    std::string middle;
    std::string reason;
};

// Works for plain and compressed archives alike, because it counts in file offsets: with a first
// record of 300 bytes and a middle of 200, the damage must be at offset 300 and the last record at
// 500. The second offset shows that the reader found the true start of the next record and did not
// resume somewhere inside the damage.
void ExpectOnlyTheMiddleDamaged(const Found& found, size_t firstSize, const DamageCase& test) {
    SCOPED_TRACE(::testing::PrintToString(found.damage));
    EXPECT_EQ(found.uris,
              (std::vector<std::string>{"http://example.com/1.qvn", "http://example.com/3.qvn"}));
    ASSERT_EQ(found.damage.size(), 1u);
    // rfind from position 0 can match only at the very start, so this compares a prefix.
    EXPECT_EQ(found.damage[0].rfind("offset " + std::to_string(firstSize) + ": ", 0), 0u);
    EXPECT_NE(found.damage[0].find(test.reason), std::string::npos);
    ASSERT_EQ(found.places.size(), 2u);
    EXPECT_EQ(qvn::archive::Describe(found.places[1]),
              "offset " + std::to_string(firstSize + test.middle.size()));
    EXPECT_EQ(found.payloads[1], kSecond);
}

// The reader takes a path, so archives go through a file. Read writes bytes made in memory and
// then reads them; ReadFile also serves files already written, such as zip packages.
class ArchiveReader : public ToolTest {
protected:
    Found Read(const std::string& bytes, const std::string& name = "site.warc",
               qvn::archive::Limits limits = {}) {
        fs::path path = folder / name;
        WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        return ReadFile(path, limits);
    }
    Found ReadFile(const fs::path& path, qvn::archive::Limits limits = {}) {
        Found found;
        qvn::archive::Visitor visitor;
        visitor.wants = qvn::archive::IsAnimation;
        visitor.payload = [&](const Capture& capture, std::vector<uint8_t>* payload,
                              const std::string& error) {
            // A null payload stands for a wanted record whose content could not be decoded or was
            // over a limit; error then holds the reason.
            if (!payload) {
                found.errors.push_back(capture.uri + ": " + error);
                return;
            }
            found.uris.push_back(capture.uri);
            found.payloads.emplace_back(payload->begin(), payload->end());
            found.places.push_back(capture.place);
        };
        visitor.damage = [&](const Place& place, const std::string& reason) {
            found.damage.push_back(qvn::archive::Describe(place) + ": " + reason);
        };
        std::string error;
        // Damage does not make the whole read fail: ReadArchive must return true here for damaged
        // archives too.
        EXPECT_TRUE(qvn::archive::ReadArchive(path, limits, visitor, &error)) << error;
        return found;
    }
};

TEST_F(ArchiveReader, FindsAnimationsByTypeOrNameAndUndoesTheirCoding) {
    // Chunk sizes are hexadecimal: 5 covers "first" and 10 the 16 characters of " animation
    // bytes", together kFirst. The extension after the semicolon and the trailer field behind the
    // last chunk must not end up in the payload.
    std::string chunked = "5\r\nfirst\r\n10; ext=1\r\n animation bytes\r\n0\r\nTrailer: x\r\n\r\n";
    std::string gzipped = GzipMember(kSecond);
    // The first response is known by its name alone, in capitals and followed by a query and a
    // fragment; the second by its media type alone, whose case and parameter must not matter. The
    // resource record has no HTTP header, so its block is the payload as it stands. The 404 answer
    // and the revisit match by name and must still be left out.
    std::string archive =
        WarcRecord("warcinfo", "", "2001-05-03T10:00:00Z", "software: by hand\r\n") +
        WarcRecord("response", "http://example.com/a/ONE.QVN?from=page#top", "2001-05-03T10:00:00Z",
                   HttpResponse(chunked, "application/octet-stream", 200,
                                "Transfer-Encoding: chunked\r\n")) +
        WarcRecord("response", "http://example.com/cgi/anim?id=2", "2001-05-03T10:00:00Z",
                   HttpResponse(gzipped, "Video/QVN; name=x", 200, "Content-Encoding: gzip\r\n")) +
        WarcRecord("resource", "file:///disk/three.qvn", "2001-05-03T10:00:00Z", kFirst) +
        // Kept decoded by the crawler, with the server's header fields.
        WarcRecord("response", "http://example.com/decoded.qvn", "2001-05-03T10:00:00Z",
                   HttpResponse(kSecond, "video/qvn", 200,
                                "Transfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n")) +
        // Not animations: a page, a missing file, a redirect, a request, a revisit.
        WarcRecord("response", "http://example.com/", "2001-05-03T10:00:00Z",
                   HttpResponse("<html></html>", "text/html")) +
        WarcRecord("response", "http://example.com/missing.qvn", "2001-05-03T10:00:00Z",
                   HttpResponse("not here", "text/html", 404)) +
        WarcRecord("request", "http://example.com/a/ONE.QVN", "2001-05-03T10:00:00Z",
                   "GET /a/ONE.QVN HTTP/1.0\r\n\r\n") +
        WarcRecord("revisit", "http://example.com/a/ONE.QVN", "2001-05-04T10:00:00Z",
                   HttpResponse("", "video/qvn"), "", "WARC/1.0");
    Found found = Read(archive);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(found.damage.empty()) << found.damage.front();
    EXPECT_TRUE(found.errors.empty()) << found.errors.front();
    EXPECT_EQ(found.uris, (std::vector<std::string>{"http://example.com/a/ONE.QVN?from=page#top",
                                                    "http://example.com/cgi/anim?id=2",
                                                    "file:///disk/three.qvn",
                                                    "http://example.com/decoded.qvn"}));
    EXPECT_EQ(found.payloads, (std::vector<std::string>{kFirst, kSecond, kFirst, kSecond}));
}

TEST_F(ArchiveReader, ReportsADamagedRecordOnceAndGoesOn) {
    const std::string first = Response("http://example.com/1.qvn", kFirst);
    const std::string last = Response("http://example.com/3.qvn", kSecond);
    const std::string middle = Response("http://example.com/2.qvn", kSecond);
    // The record's Content-Length covers the HTTP header as well as the body, so the wrong lengths
    // are worked out from the whole response.
    const std::string body = HttpResponse(kSecond, "application/octet-stream");
    // Forty bytes too many end the record inside the next one, nine too few inside its own
    // payload; the last record must still be found. "12a" begins with valid digits and must not
    // count as 12, and the twenty nines exceed what 64 bits hold. The long header does close with
    // an empty line, so what makes it unreadable is its 70000-character field. The WARC/0.17
    // record is whole: only its version is refused.
    const std::vector<DamageCase> cases = {
        {"length too long",
         Response("http://example.com/2.qvn", kSecond, std::to_string(body.size() + 40)),
         "does not end where its Content-Length"},
        {"length too short",
         Response("http://example.com/2.qvn", kSecond, std::to_string(body.size() - 9)),
         "does not end where its Content-Length"},
        {"length not a number", Response("http://example.com/2.qvn", kSecond, "12a"),
         "without a valid Content-Length"},
        {"length beyond any file",
         Response("http://example.com/2.qvn", kSecond, "99999999999999999999"),
         "without a valid Content-Length"},
        {"bytes that are no record", "GET / HTTP/1.0\r\nHost: example.com\r\n\r\n",
         "no WARC record starts here"},
        {"a header line without a name", "WARC/1.1\r\nWARC-Type response\r\n\r\n",
         "a record header that cannot be read"},
        {"a header without end",
         "WARC/1.1\r\nWARC-Type: response\r\nX: " + std::string(70000, 'x') + "\r\n\r\n",
         "a record header that cannot be read"},
        {"an unread version",
         WarcRecord("response", "http://example.com/2.qvn", "2001", body, "", "WARC/0.17"),
         "WARC/0.17, which this reader does not read"},
    };
    for (const DamageCase& test : cases) {
        SCOPED_TRACE(test.name);
        ExpectOnlyTheMiddleDamaged(Read(first + test.middle + last), first.size(), test);
    }
    // The whole three, for comparison: nothing to report.
    EXPECT_TRUE(Read(first + middle + last).damage.empty());
}

TEST_F(ArchiveReader, ACutFileEndsWithOneReport) {
    const std::string first = Response("http://example.com/1.qvn", kFirst);
    const std::string last = Response("http://example.com/3.qvn", kSecond);
    // 10 and 120 bytes end the file within the record's header; the third length takes off more
    // than the closing line breaks and so cuts the block. The braces need one common type, hence
    // size_t{10}.
    for (size_t keep : {size_t{10}, size_t{120}, last.size() - 30}) {
        SCOPED_TRACE(keep);
        Found found = Read(first + last.substr(0, keep));
        EXPECT_EQ(found.uris, (std::vector<std::string>{"http://example.com/1.qvn"}));
        ASSERT_EQ(found.damage.size(), 1u);
        EXPECT_EQ(found.damage[0].rfind("offset " + std::to_string(first.size()) + ": the ", 0), 0u)
            << found.damage[0];
        // 200 only tells the two header cuts from the block cut, and works as long as the third
        // length is not below it.
        EXPECT_NE(found.damage[0].find(keep < 200 ? "header" : "cut off"), std::string::npos)
            << found.damage[0];
    }
    // A record of a version not read, cut: reported at its own place.
    std::string old = WarcRecord("response", "http://example.com/2.qvn", "2001",
                                 HttpResponse(kSecond, "video/qvn"), "", "WARC/0.17");
    Found cutOld = Read(first + old.substr(0, old.size() - 20));
    ASSERT_EQ(cutOld.damage.size(), 1u);
    EXPECT_EQ(cutOld.damage[0].rfind(
                  "offset " + std::to_string(first.size()) + ": the record is cut off", 0),
              0u)
        << cutOld.damage[0];
    // Cut inside the closing line breaks only: the block is whole.
    Found found = Read(first + last.substr(0, last.size() - 2));
    EXPECT_EQ(found.uris.size(), 2u);
    EXPECT_TRUE(found.damage.empty());
}

// Gzip-compressed record by record, as crawlers write: a damaged member is one report at
// its offset, and the records of the members around it are found at theirs.
TEST_F(ArchiveReader, DamagedGzipMembers) {
    const std::string first = GzipMember(Response("http://example.com/1.qvn", kFirst));
    const std::string middle = GzipMember(Response("http://example.com/2.qvn", kSecond));
    const std::string last = GzipMember(Response("http://example.com/3.qvn", kSecond));
    std::string broken = middle;
    // These bytes lie behind the ten fixed bytes of a gzip header, so the member still starts like
    // a whole one and fails while it is decompressed. Changing bytes in place keeps the size, on
    // which the expected offset of the last record is built.
    for (size_t i = 20; i < 40; ++i) {
        broken[i] = static_cast<char>(broken[i] ^ 0x5A);
    }
    // Damage that holds what looks like the start of another member.
    std::string falseStart = broken;
    // Twelve bytes replace twelve, so the size stays the same. std::string needs the explicit
    // length because the literal contains zero bytes, at the first of which it would otherwise
    // end.
    falseStart.replace(falseStart.size() - 40, 12,
                       std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03\xff\xff", 12));
    std::string badCheck = middle;
    // A gzip member ends with four bytes of checksum and four of length, so the sixth byte from
    // the end belongs to the checksum. One changed bit there lets all data decompress and fails
    // only the final check.
    badCheck[badCheck.size() - 6] = static_cast<char>(badCheck[badCheck.size() - 6] ^ 1);
    // A record whose length runs into the next member.
    std::string overlong = GzipMember(
        Response("http://example.com/2.qvn", kSecond,
                 std::to_string(HttpResponse(kSecond, "application/octet-stream").size() + 60)));
    const std::vector<DamageCase> cases = {
        {"bad compressed data", broken, "damaged gzip member"},
        {"bad check value", badCheck, "damaged gzip member (incorrect data check)"},
        {"a false member start in the damage", falseStart, "damaged gzip member"},
        {"bytes between members", "not gzip at all", "bytes that are not a gzip member"},
        {"a length into the next member", overlong, "does not end where its Content-Length"},
    };
    for (const DamageCase& test : cases) {
        SCOPED_TRACE(test.name);
        ExpectOnlyTheMiddleDamaged(Read(first + test.middle + last, "site.warc.gz"), first.size(),
                                   test);
    }
    // A file that ends inside a member.
    Found cut = Read(first + middle.substr(0, middle.size() / 2), "cut.warc.gz");
    EXPECT_EQ(cut.uris.size(), 1u);
    ASSERT_EQ(cut.damage.size(), 1u);
    EXPECT_EQ(cut.damage[0],
              "offset " + std::to_string(first.size()) + ": the file ends inside a gzip member");
}

TEST_F(ArchiveReader, AWholeFileGzipIsReadToo) {
    const std::string first = Response("http://example.com/1.qvn", kFirst);
    const std::string last = Response("http://example.com/3.qvn", kSecond);
    Found found = Read(GzipMember(first + last), "whole.warc.gz");
    EXPECT_TRUE(found.damage.empty());
    ASSERT_EQ(found.uris.size(), 2u);
    EXPECT_EQ(qvn::archive::Describe(found.places[0]), "offset 0");
    // Both records share one member, so the second place adds its distance in decompressed bytes,
    // which is the plain size of the first record; at distance 0 the addition is left out.
    EXPECT_EQ(qvn::archive::Describe(found.places[1]),
              "offset 0 (+" + std::to_string(first.size()) + " decompressed)");
    EXPECT_EQ(found.payloads[1], kSecond);
}

// What a file says about sizes is never believed beyond the limits: payloads, decoded
// bodies and chunk sizes are refused, and the reading goes on.
TEST_F(ArchiveReader, SizesFromTheFileAreBounded) {
    qvn::archive::Limits limits;
    limits.payloadBytes = 1000;
    // 100000 zero bytes shrink far below 1000, so the stored body is within the limit and only
    // decompressing it goes over.
    const std::string bomb = GzipMember(std::string(100000, '\0'));
    // The size line announces 2 to the 48th minus 1 bytes, but only three follow before the end of
    // the chunked body.
    const std::string hugeChunk = "FFFFFFFFFFFF\r\nabc\r\n0\r\n\r\n";
    std::string archive =
        WarcRecord("response", "http://example.com/bomb.qvn", "2001",
                   HttpResponse(bomb, "video/qvn", 200, "Content-Encoding: gzip\r\n")) +
        WarcRecord("response", "http://example.com/big.qvn", "2001",
                   HttpResponse(std::string(2000, 'x'), "video/qvn")) +
        WarcRecord("response", "http://example.com/chunk.qvn", "2001",
                   HttpResponse(hugeChunk, "video/qvn", 200, "Transfer-Encoding: chunked\r\n")) +
        WarcRecord("response", "http://example.com/brotli.qvn", "2001",
                   HttpResponse("x", "video/qvn", 200, "Content-Encoding: br\r\n")) +
        WarcRecord("response", "http://example.com/head.qvn", "2001", "HTTP/1.1 200 OK\r\nNo end") +
        Response("http://example.com/fine.qvn", kFirst);
    Found found = Read(archive, "site.warc", limits);
    // These records are well formed; what is refused is their content, which is reported through
    // the payload callback and not as damage.
    EXPECT_TRUE(found.damage.empty());
    EXPECT_EQ(found.uris, std::vector<std::string>{"http://example.com/fine.qvn"});
    ASSERT_EQ(found.errors.size(), 5u) << ::testing::PrintToString(found.errors);
    EXPECT_NE(found.errors[0].find("decompresses to more than 1000 bytes"), std::string::npos);
    EXPECT_NE(found.errors[1].find("more than the 1000 this reader takes"), std::string::npos);
    EXPECT_NE(found.errors[2].find("chunked body is cut off"), std::string::npos);
    EXPECT_NE(found.errors[3].find("encoded as br"), std::string::npos);
    EXPECT_NE(found.errors[4].find("HTTP header cannot be read"), std::string::npos);

    // A block far longer than the file is passed over without being held, and reported.
    Found lying = Read(WarcRecord("response", "http://example.com/a.qvn", "2001",
                                  HttpResponse("x", "video/qvn"), "4000000000000"));
    EXPECT_TRUE(lying.uris.empty());
    ASSERT_EQ(lying.damage.size(), 1u);
    EXPECT_NE(lying.damage[0].find("cut off"), std::string::npos) << lying.damage[0];
    // Within a limit beyond any memory, a wanted payload is still only as large as what
    // the file holds.
    qvn::archive::Limits vast;
    // A limit of 2 to the 42nd lets the claimed 2 to the 41st through, so only the end of the file
    // can stop the read; memory reserved from the claim would come to 2 TiB. The shifts start from
    // uint64_t because an int is too narrow for them.
    vast.payloadBytes = uint64_t{1} << 42;
    Found vastly = Read(WarcRecord("resource", "http://example.com/a.qvn", "2001", "x",
                                   std::to_string(uint64_t{1} << 41)),
                        "vast.warc", vast);
    EXPECT_TRUE(vastly.uris.empty());
    ASSERT_EQ(vastly.damage.size(), 1u);
    EXPECT_NE(vastly.damage[0].find("cut off"), std::string::npos) << vastly.damage[0];
}

TEST_F(ArchiveReader, WaczPackagesAreReadWarcByWarc) {
    const std::string first = Response("http://example.com/1.qvn", kFirst);
    const std::string last = Response("http://example.com/3.qvn", kSecond);
    std::vector<ZipEntry> entries = WaczEntries("one.warc.gz", GzipMember(first));
    entries.push_back({"archive/two.warc", last + "garbage", false});
    fs::path package = folder / "site.wacz";
    ASSERT_TRUE(WriteZip(package, entries));
    Found found = ReadFile(package);
    EXPECT_EQ(found.uris,
              (std::vector<std::string>{"http://example.com/1.qvn", "http://example.com/3.qvn"}));
    // Inside a package a place begins with the name of the WARC file, since offsets start again at
    // 0 in each.
    EXPECT_EQ(qvn::archive::Describe(found.places[1]), "archive/two.warc offset 0");
    ASSERT_EQ(found.damage.size(), 1u);
    EXPECT_EQ(found.damage[0], "archive/two.warc offset " + std::to_string(last.size()) +
                                   ": no WARC record starts here");

    // A zip without WARC files, and a file that is no zip at all, are not archives.
    fs::path empty = folder / "empty.wacz";
    ASSERT_TRUE(WriteZip(empty, {{"datapackage.json", "{}", false}}));
    std::string error;
    // The default limits and visitor will do, because the package is turned down as a whole: the
    // result is false and the reason goes to error, not to a damage callback.
    EXPECT_FALSE(qvn::archive::ReadArchive(empty, {}, {}, &error));
    EXPECT_EQ(error, "a zip package without WARC files");
    // The first four bytes are those a zip entry begins with; the file then ends within the
    // entry's header.
    WriteBytes(folder / "bad.wacz", {'P', 'K', 3, 4, 0, 0});
    EXPECT_FALSE(qvn::archive::ReadArchive(folder / "bad.wacz", {}, {}, &error));
    EXPECT_NE(error.find("not a WACZ package"), std::string::npos) << error;
}

TEST_F(ArchiveReader, LoadsTheCaptureAskedForWithItsSounds) {
    // Each capture is labelled audio/wav, the movies too, so they can be found only by their URI.
    auto capture = [](const std::string& uri, const std::string& date, const std::string& body) {
        return WarcRecord("response", uri, date, HttpResponse(body, "audio/wav"));
    };
    // Host, path and folder are spelled in differing case and must still match. Sounds are looked
    // for in the folder named after the movie with _WAV added; x.WAV has no number and the last
    // capture lies in another directory, so both stay out.
    std::string archive =
        capture("http://Example.com/Anim/Movie.qvn", "2001-05-03T10:00:00Z", "new movie") +
        capture("http://example.com/anim/movie.qvn", "1999-01-01T00:00:00Z", "old movie") +
        capture("http://example.com/anim/MOVIE_wav/1.wav", "1999-01-01T00:00:00Z", "old one") +
        capture("http://example.com/anim/Movie_WAV/1.WAV", "2001-01-01T00:00:00Z", "one") +
        capture("http://example.com/anim/Movie_WAV/2.WAV", "2005-01-01T00:00:00Z", "two") +
        capture("http://example.com/anim/Movie_WAV/x.WAV", "2001-01-01T00:00:00Z", "no number") +
        capture("http://example.com/other/Movie_WAV/3.WAV", "2001-01-01T00:00:00Z", "elsewhere");
    fs::path path = folder / "site.warc";
    WriteBytes(path, std::vector<uint8_t>(archive.begin(), archive.end()));
    std::string error;
    auto latest =
        qvn::archive::LoadAnimation(path, "http://example.com/anim/movie.qvn", "", {}, &error);
    ASSERT_TRUE(latest) << error;
    EXPECT_EQ(std::string(latest->stream.begin(), latest->stream.end()), "new movie");
    // sounds is keyed by the number in the file name, so the two entries are sounds 1 and 2.
    ASSERT_EQ(latest->sounds.size(), 2u);
    // Sound 1 has two captures, and the one taken goes with the movie chosen: "one" for the movie
    // of 2001, "old one" for that of 1999.
    EXPECT_EQ(std::string(latest->sounds[1].begin(), latest->sounds[1].end()), "one");
    EXPECT_EQ(std::string(latest->sounds[2].begin(), latest->sounds[2].end()), "two");

    // A year alone is enough as a date: 1999 selects the capture of 1999-01-01.
    auto old =
        qvn::archive::LoadAnimation(path, "http://example.com/anim/movie.qvn", "1999", {}, &error);
    ASSERT_TRUE(old) << error;
    EXPECT_EQ(std::string(old->stream.begin(), old->stream.end()), "old movie");
    EXPECT_EQ(std::string(old->sounds[1].begin(), old->sounds[1].end()), "old one");

    // For the movie itself no nearby date is taken instead: the call fails, and the message lists
    // the dates there are.
    EXPECT_FALSE(
        qvn::archive::LoadAnimation(path, "http://example.com/anim/movie.qvn", "2003", {}, &error));
    EXPECT_EQ(error, "no capture of http://example.com/anim/movie.qvn on 2003 (captures: "
                     "2001-05-03T10:00:00Z, 1999-01-01T00:00:00Z)");
    EXPECT_FALSE(qvn::archive::LoadAnimation(path, "http://example.com/none.qvn", "", {}, &error));
    EXPECT_EQ(error, "no capture of http://example.com/none.qvn in the archive");
}

} // namespace

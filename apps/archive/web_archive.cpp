/*
 * Turns a WARC file or a WACZ package into calls on a Visitor. ReadArchive looks at the first
 * bytes and sends a zip through ReadWacz, which runs ReadWarc on the WARC entries inside it, and
 * anything else straight to ReadWarc. For response and resource records ReadWarc builds a Capture
 * from the headers, asks the visitor whether it wants the payload, and hands that over only after
 * the record has proved whole. LoadAnimation is such a visitor: it gathers the captures of one URL
 * and of its sounds in one pass, then picks among them by date.
 */
#include "apps/archive/web_archive.h"

#include "apps/archive/http_payload.h"
#include "apps/archive/text.h"
#include "apps/archive/warc_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <zip.h>

namespace qvn::archive {

namespace {

bool IsWarcName(const std::string& name) {
    std::string lower = Lower(name);
    return EndsWith(lower, ".warc") || EndsWith(lower, ".warc.gz");
}

// WARC/1.0 writers may put the URI in angle brackets.
std::string TargetUri(const RecordHead& head) {
    // An absent field gives "", so the size test has to come before front() and back(), which need
    // at least one character.
    std::string uri = head.Field("WARC-Target-URI");
    if (uri.size() >= 2 && uri.front() == '<' && uri.back() == '>') {
        uri = uri.substr(1, uri.size() - 2);
    }
    return uri;
}

// Cuts at whichever of the two marks comes first; with neither, find_first_of gives npos and
// substr keeps the whole string.
std::string WithoutQuery(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

// Damage is reported once for each damaged record. Damaged compressed data can make a
// record look wrong (its length, its end) before the member's check value shows the
// damage, so the report on a record starting a gzip member is held until it is known
// whether that member is damaged: then the member's damage is the one report.
class DamageReports {
public:
    // Only references are kept, so the name and the visitor must outlive this object.
    DamageReports(const std::string& warcName, const Visitor& visitor)
        : warcName(warcName), visitor(visitor) {}
    // Reports what is still held when ReadWarc returns at the end of the input, since no later
    // damage or whole record comes to push it out.
    ~DamageReports() { Flush(); }
    void Add(const Damage& damage) {
        // The held report is dropped only when it concerns the very start of the damaged member.
        // With a record held at offset 500, member damage at 500 replaces it and gives one report;
        // member damage at 900 lets the Flush below report 500 first, then 900.
        if (damage.gzipMember && holding && held.location.offset == damage.location.offset &&
            held.location.within == 0) {
            holding = false;
        }
        Flush();
        // Member damage is final, and a record further inside a member does not start one, so
        // neither has anything to wait for. What remains is held, at most one at a time.
        if (damage.gzipMember || damage.location.within != 0) {
            Report(damage);
        } else {
            held = damage;
            holding = true;
        }
    }
    void Flush() {
        if (holding) {
            // Cleared before the call, so that a visitor that throws does not get the same report
            // again from the destructor.
            holding = false;
            Report(held);
        }
    }

private:
    void Report(const Damage& damage) {
        if (visitor.damage) {
            visitor.damage({warcName, damage.location}, damage.reason);
        }
    }
    const std::string& warcName;
    const Visitor& visitor;
    Damage held;
    bool holding = false;
};

} // namespace

// Each pass handles one event. Records of other types are walked through as well, because
// EndRecord has to move past their blocks and check their ends before the next header can be read.
void ReadWarc(RawInput& raw, const std::string& warcName, const Limits& limits,
              const Visitor& visitor) {
    WarcData data(raw);
    WarcReader reader(data, limits.headerBytes);
    DamageReports damage(warcName, visitor);
    for (;;) {
        WarcReader::Event event = reader.Next();
        if (event.kind == WarcReader::Event::Kind::End) {
            return;
        }
        if (event.kind == WarcReader::Event::Kind::Damage) {
            damage.Add(event.damage);
            continue;
        }
        const RecordHead& head = event.head;
        Capture capture;
        capture.place = {warcName, head.location};
        capture.type = Lower(head.Field("WARC-Type"));
        std::vector<uint8_t> block;
        std::optional<HttpHead> http;
        bool wanted = false;
        if (capture.type == "response" || capture.type == "resource") {
            capture.uri = TargetUri(head);
            capture.date = head.Field("WARC-Date");
            if (capture.type == "response") {
                // The HTTP header has to be parsed before the visitor can judge status and type,
                // so only as much of the block as a header may take is read here. What lies beyond
                // the header is the start of the body and stays in block.
                block.resize(
                    static_cast<size_t>(std::min<uint64_t>(head.length, limits.headerBytes)));
                // Shrinks block to the bytes that really came, so a cut record does not leave
                // zeros for the parser to read as data.
                block.resize(reader.ReadBlock(block.data(), block.size()));
                http = ParseHttpHead(block);
                // Without a readable header the status stays 0, which IsServedFile lets through;
                // if the visitor wants the capture, it gets the error set below.
                if (http) {
                    capture.status = http->status;
                    capture.contentType = http->contentType;
                }
            } else {
                capture.contentType = MediaType(head.Field("Content-Type"));
            }
            // A visitor without a wants function gets no payloads, only damage reports.
            wanted = visitor.wants && visitor.wants(capture);
        }
        std::string error;
        if (wanted) {
            // The length of the payload as stored, before decoding: a response block of 5000 bytes
            // with a 300-byte HTTP header leaves 4700. It is checked against the limit before more
            // is read.
            uint64_t payloadLength = head.length - (http ? http->length : 0);
            if (capture.type == "response" && !http) {
                error = "the response's HTTP header cannot be read";
            } else if (payloadLength > limits.payloadBytes) {
                error = "the payload is " + std::to_string(payloadLength) +
                        " bytes, more than the " + std::to_string(limits.payloadBytes) +
                        " this reader takes";
            } else {
                // In pieces, so that a length the file does not hold takes no memory.
                constexpr size_t kPiece = 1 << 20;
                // Appends to what the header step already read; for a resource, block starts out
                // empty.
                while (reader.BlockLeft() > 0) {
                    size_t have = block.size();
                    block.resize(
                        have + static_cast<size_t>(std::min<uint64_t>(reader.BlockLeft(), kPiece)));
                    size_t got = reader.ReadBlock(block.data() + have, block.size() - have);
                    block.resize(have + got);
                    // The block is cut. The loop must stop here because BlockLeft stays above
                    // zero, and EndRecord below decides what is reported.
                    if (got == 0) {
                        break;
                    }
                }
            }
        }
        WarcReader::Ending ending = reader.EndRecord();
        // The payload of a broken record is dropped without a payload call, even if it was wanted.
        // When there is no damage here either, the next call to Next brings that of the gzip
        // member.
        if (!ending.whole) {
            if (ending.damage) {
                damage.Add(*ending.damage);
            }
            continue;
        }
        // A held report belongs to an earlier record, so it goes out before this payload and the
        // visitor hears of both in file order.
        damage.Flush();
        if (!wanted) {
            continue;
        }
        // Decoding waits until the record is known to be whole. The limit is passed again because
        // a compressed body within the limit can expand beyond it. A resource has no HTTP header
        // and is handed over as stored.
        if (error.empty() && http) {
            block.erase(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(http->length));
            DecodeBody(*http, &block, limits.payloadBytes, &error);
        }
        // The visitor gets either the bytes or a null pointer with a reason. The bytes are not
        // used here afterwards, so it may move them out.
        if (visitor.payload) {
            visitor.payload(capture, error.empty() ? &block : nullptr, error);
        }
    }
}

namespace {

// Fails only when the package cannot be opened or names no WARC file. Trouble with a single entry
// goes to visitor.damage and the other entries are still read.
bool ReadWacz(const std::filesystem::path& file, const Limits& limits, const Visitor& visitor,
              std::string* error) {
    int code = 0;
    zip* package = zip_open(file.c_str(), ZIP_RDONLY, &code);
    if (!package) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        *error = std::string("not a WACZ package that can be read (") +
                 zip_error_strerror(&zipError) + ")";
        // The message belongs to zipError, so it is copied into the error string before this frees
        // it.
        zip_error_fini(&zipError);
        return false;
    }
    size_t warcs = 0;
    zip_int64_t count = zip_get_num_entries(package, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* name = zip_get_name(package, static_cast<zip_uint64_t>(index), 0);
        if (!name || !IsWarcName(name)) {
            continue;
        }
        // Counted before opening, so a package whose WARC entries all fail to open is not reported
        // as having none.
        ++warcs;
        std::string openError;
        auto input = ZipEntryInput::Open(package, static_cast<zip_uint64_t>(index), &openError);
        if (!input) {
            if (visitor.damage) {
                visitor.damage({name, {}}, "cannot be opened (" + openError + ")");
            }
            continue;
        }
        ReadWarc(*input, name, limits, visitor);
        // An input error ends this entry only; in ReadArchive the same error in a bare WARC file
        // fails the whole read.
        if (!input->Error().empty() && visitor.damage) {
            visitor.damage({name, {}}, "cannot be read to its end (" + input->Error() + ")");
        }
    }
    // Closes the package without writing anything. Each entry's input is gone by now, as it lives
    // within one pass of the loop.
    zip_discard(package);
    if (warcs == 0) {
        *error = "a zip package without WARC files";
        return false;
    }
    return true;
}

} // namespace

std::string Describe(const Place& place) {
    std::string text = (place.warc.empty() ? "" : place.warc + " ") + "offset " +
                       std::to_string(place.point.offset);
    if (place.point.within > 0) {
        text += " (+" + std::to_string(place.point.within) + " decompressed)";
    }
    return text;
}

bool IsServedFile(const Capture& capture) {
    // A response whose HTTP header cannot be read (status 0) counts, so that its damage is
    // reported rather than passed over.
    return capture.type == "resource" ||
           (capture.type == "response" &&
            (capture.status == 0 || (capture.status >= 200 && capture.status <= 299)));
}

// The URL counts whatever its media type. "dir/A.QVN?x=1#y" becomes "dir/a.qvn?x=1" in UrlKey and
// "dir/a.qvn" in WithoutQuery, which matches.
bool IsAnimation(const Capture& capture) {
    return IsServedFile(capture) && (capture.contentType == "video/qvn" ||
                                     EndsWith(WithoutQuery(UrlKey(capture.uri)), ".qvn"));
}

// Judges the name alone; ReadArchive goes by the content instead.
bool IsArchiveName(const std::filesystem::path& path) {
    return IsWarcName(path.filename().string()) ||
           EndsWith(Lower(path.filename().string()), ".wacz");
}

// The query stays part of the key, so "a.qvn?1" and "a.qvn?2" are different captures.
std::string UrlKey(const std::string& url) {
    return Lower(url.substr(0, url.find('#')));
}

// For "dir/Movie.qvn?x=1" and 3 the result is "dir/Movie_WAV/3.WAV". Only the last dot ends the
// name, so "a.b.qvn" gives "a.b_WAV".
std::string SoundUrl(const std::string& animationUrl, int number) {
    std::string base = WithoutQuery(animationUrl);
    size_t slash = base.rfind('/');
    std::string name = slash == std::string::npos ? base : base.substr(slash + 1);
    std::string folder = slash == std::string::npos ? "" : base.substr(0, slash + 1);
    return folder + name.substr(0, name.rfind('.')) + "_WAV/" + std::to_string(number) + ".WAV";
}

bool ReadArchive(const std::filesystem::path& file, const Limits& limits, const Visitor& visitor,
                 std::string* error) {
    std::error_code typeError;
    if (std::filesystem::is_directory(file, typeError)) {
        *error = "is a directory";
        return false;
    }
    auto input = FileInput::Open(file.string(), error);
    if (!input) {
        return false;
    }
    uint8_t signature[4] = {};
    // The local file header mark that begins a zip. A file shorter than four bytes is not taken
    // for one.
    bool zipped = input->Read(signature, 4) == 4 && std::memcmp(signature, "PK\3\4", 4) == 0;
    if (zipped) {
        input.reset();
        return ReadWacz(file, limits, visitor, error);
    }
    // The signature test has consumed the first bytes, which belong to the first record.
    if (!input->Seek(0)) {
        *error = input->Error();
        return false;
    }
    ReadWarc(*input, "", limits, visitor);
    // The visitor may already have had records from before the error, so a caller must expect a
    // false result after successful calls.
    if (!input->Error().empty()) {
        *error = input->Error();
        return false;
    }
    return true;
}

std::optional<ArchivedAnimation> LoadAnimation(const std::filesystem::path& file,
                                               const std::string& url, const std::string& date,
                                               const Limits& limits, std::string* error) {
    // When error is set, bytes is empty.
    struct Kept {
        Capture capture;
        std::vector<uint8_t> bytes;
        std::string error;
    };
    const std::string key = UrlKey(url);
    const std::string soundZero = UrlKey(SoundUrl(url, 0));
    // Made by taking "0.wav" off the key of sound 0, so "dir/Movie.qvn" gives "dir/movie_wav/".
    const std::string soundFolder = soundZero.substr(0, soundZero.size() - std::strlen("0.wav"));
    auto soundNumber = [&](const Capture& capture) {
        std::string name = UrlKey(capture.uri);
        if (name.size() <= soundFolder.size() ||
            name.compare(0, soundFolder.size(), soundFolder) != 0 || !EndsWith(name, ".wav")) {
            return -1;
        }
        // The subtraction cannot wrap: the folder ends in a slash and ".wav" holds none, so the
        // two cannot overlap in name.
        std::string digits = name.substr(soundFolder.size(), name.size() - soundFolder.size() - 4);
        // At most five digits reach stoi, which therefore cannot overflow; 65536 to 99999 are
        // turned away after it.
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            return -1;
        }
        int number = std::stoi(digits);
        return number <= 65535 ? number : -1;
    };

    std::vector<Kept> captures;
    std::map<int, std::vector<Kept>> sounds;
    uint64_t kept = 0;
    Visitor visitor;
    visitor.wants = [&](const Capture& capture) {
        return IsServedFile(capture) && (UrlKey(capture.uri) == key || soundNumber(capture) >= 0);
    };
    visitor.payload = [&](const Capture& capture, std::vector<uint8_t>* payload,
                          const std::string& reason) {
        Kept entry{capture, {}, reason};
        // A refused payload is not counted, so a smaller one later may still fit: with a limit of
        // 1024 MiB and 1000 kept, 30 is refused and 20 then brings the sum to 1020.
        if (payload && kept + payload->size() > limits.keptBytes) {
            entry.error = "the captures of this URL and its sounds are more than " +
                          std::to_string(limits.keptBytes) + " bytes in all";
        } else if (payload) {
            kept += payload->size();
            entry.bytes = std::move(*payload);
        }
        int number = soundNumber(capture);
        // Failed captures of the animation are kept, so that their dates are listed and the reason
        // can be given if one is chosen. Failed sounds are dropped, which leaves the choice to
        // their other versions. The number is not -1 in that branch, because wants let the capture
        // through.
        if (UrlKey(capture.uri) == key) {
            captures.push_back(std::move(entry));
        } else if (entry.error.empty()) {
            sounds[number].push_back(std::move(entry));
        }
    };
    if (!ReadArchive(file, limits, visitor, error)) {
        return std::nullopt;
    }

    Kept* chosen = nullptr;
    std::string dates;
    for (Kept& capture : captures) {
        dates += (dates.empty() ? "" : ", ") + capture.capture.date;
        // An empty date matches every capture, and "2001-03" matches "2001-03-09T10:00:00Z". Dates
        // in this form sort as text; on a tie the later one in the archive wins.
        if (capture.capture.date.compare(0, date.size(), date) == 0 &&
            (!chosen || capture.capture.date >= chosen->capture.date)) {
            chosen = &capture;
        }
    }
    if (!chosen) {
        *error = captures.empty()
                     ? "no capture of " + url + " in the archive"
                     : "no capture of " + url + " on " + date + " (captures: " + dates + ")";
        return std::nullopt;
    }
    // An unreadable choice ends the load with its reason; no older capture is tried in its place.
    if (!chosen->error.empty()) {
        *error = url + " (" + chosen->capture.date + "): " + chosen->error;
        return std::nullopt;
    }
    // The payloads are moved out: what was read is not needed once one is chosen.
    ArchivedAnimation animation{chosen->capture, std::move(chosen->bytes), {}};
    // Stays valid because the capture was copied into animation and only the bytes were moved.
    const std::string& when = chosen->capture.date;
    for (auto& [number, versions] : sounds) {
        // The latest capture at or before the animation's, else the earliest after it.
        Kept* best = nullptr;
        for (Kept& version : versions) {
            bool before = version.capture.date <= when;
            bool bestBefore = best && best->capture.date <= when;
            // With the animation on day 5 and versions of days 3, 7 and 4, 3 is taken first, 7 is
            // passed over and 4 replaces 3. With only 9 and 7, 7 replaces 9.
            if (!best || (before && (!bestBefore || version.capture.date >= best->capture.date)) ||
                (!before && !bestBefore && version.capture.date < best->capture.date)) {
                best = &version;
            }
        }
        // best is set here, since a number enters the map only together with its first version.
        animation.sounds[number] = std::move(best->bytes);
    }
    return animation;
}

} // namespace qvn::archive

/*
 * Turns a parsed animation stream into a JSON document and builds a stream back from such a
 * document. On the way out, ToJson writes frames and cast members as two flat lists and tags each
 * record with the index of its block. On the way in, FromJson runs a Builder that checks each
 * value it reads against a range or type, collects the frames and members, and then sorts them
 * into blocks by those tags or, without tags, by first use. Problems travel as a thrown Failure
 * holding the path of the offending value, which FromJson returns as a JsonError. Strings are
 * bytes on the stream side and UTF-8 on the JSON side.
 */
#include "apps/format/stream_json.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>

namespace qvn::format {
namespace {

using Json = nlohmann::ordered_json;

// The position of a name is the type number stored in the stream, so "rect" is 3 and "note" is 7.
// Both directions use this table; reordering it would change the meaning of every named kind.
const char* const kKindNames[] = {"polygon", "line", "oval", "rect",
                                  "roundRect", "arc", "text", "note"};

// A type beyond the table is written as its plain number, such as 200, and Builder::Object accepts
// that number again, so unknown kinds are not lost.
Json KindToJson(uint8_t type) {
    if (type < std::size(kKindNames)) {
        return kKindNames[type];
    }
    return type;
}

// Font, text and note go in here as raw stream bytes. ToJson replaces them with UTF-8 afterwards,
// because the JSON library throws when it has to dump a string that is not valid UTF-8.
Json ObjectToJson(const ObjectRecord& o) {
    Json j;
    j["kind"] = KindToJson(o.type);
    j["bounds"] = {o.bounds[0], o.bounds[1], o.bounds[2], o.bounds[3]};
    j["fillFore"] = o.fillFore;
    j["fillBack"] = o.fillBack;
    j["penFore"] = o.penFore;
    j["penBack"] = o.penBack;
    j["fillPattern"] = o.fillPattern;
    j["penPattern"] = o.penPattern;
    j["penSize"] = o.penSize;
    // Written only when it is not zero; the Builder takes a missing value as 0, so nothing is
    // lost.
    if (o.reserved) {
        j["reserved"] = o.reserved;
    }
    switch (static_cast<ObjectKind>(o.type)) {
    case ObjectKind::Polygon: {
        Json points = Json::array();
        for (auto [x, y] : o.points) {
            points.push_back({x, y});
        }
        j["points"] = points;
        break;
    }
    case ObjectKind::RoundRect:
        j["cornerWidth"] = o.cornerWidth;
        j["cornerHeight"] = o.cornerHeight;
        break;
    case ObjectKind::Arc:
        j["startAngle"] = o.startAngle;
        j["arcAngle"] = o.arcAngle;
        break;
    case ObjectKind::Text:
        j["textColour"] = o.textColour;
        j["style"] = o.style;
        j["pointSize"] = o.pointSize;
        j["alignment"] = o.alignment;
        j["font"] = o.font;
        j["text"] = o.text;
        break;
    case ObjectKind::Note:
        j["note"] = o.note;
        break;
    // Kinds without fields of their own, and unknown type numbers, end with the common fields
    // above.
    default:
        break;
    }
    return j;
}

// Strings in the stream are bytes in the Windows Latin-1 code page; JSON strings are UTF-8.
std::string Latin1ToUtf8(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Two bytes are enough for any value from 0x80 to 0xFF. For 0xE9, the top two bits
            // give 0xC3 and the low six give 0xA9. Bytes 0x80 to 0x9F become U+0080 to U+009F, so
            // each byte has its own code point and can be turned back.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The inverse of Latin1ToUtf8. On failure it returns false and out holds only the part converted
// so far, so callers must not use it.
bool Utf8ToLatin1(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            // Joins five bits of the lead byte with six of the next: 0xC3 0xA9 gives (3 << 6) |
            // 0x29, which is 0xE9.
            unsigned code = ((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            // Two-byte sequences reach up to U+07FF, but only values up to 0xFF fit in one byte.
            // U+0100, encoded as 0xC4 0x80, is already refused.
            if (code > 0xFF) {
                return false;
            }
            out.push_back(static_cast<char>(code));
            ++i;
        } else {
            // Lead bytes of three-byte and four-byte sequences end here, as do a continuation byte
            // without a lead and a lead byte at the very end of the text.
            return false;
        }
    }
    return true;
}

} // namespace

// Builds the whole document in memory. Keys keep the order in which they are set here, since the
// JSON type is the ordered one.
Json ToJson(const Stream& stream) {
    const Header& h = stream.header;
    Json j;
    j["version"] = h.version;
    j["form"] = h.form == Form::Long ? "long" : "short";
    j["loop"] = h.loop != 0;
    j["hold"] = h.hold != 0;
    // The booleans above lose any flag byte other than 0 and 1, so the exact bytes are added only
    // when something would be lost. With loop 2 and hold 0 the document holds "loop": true and
    // also "flagBytes": [2, 0]. A long header with plain flags and zero reserved bytes stays
    // short.
    if (h.form == Form::Long && ((h.loop > 1) || (h.hold > 1) ||
                                 std::any_of(std::begin(h.reserved), std::end(h.reserved),
                                             [](uint8_t b) { return b != 0; }))) {
        j["flagBytes"] = {h.loop, h.hold};
        j["reserved"] = Json(std::vector<int>(std::begin(h.reserved), std::end(h.reserved)));
    }
    j["width"] = h.width;
    j["height"] = h.height;
    j["background"] = h.background;
    j["frameRate"] = h.frameRate;
    j["castCount"] = h.castCount;
    j["frameCount"] = h.frameCount;

    Json frames = Json::array();
    Json cast = Json::array();
    for (size_t b = 0; b < stream.blocks.size(); ++b) {
        const Block& block = stream.blocks[b];
        // Number 0 marks a block without a frame. Its members are still written below with this
        // block index, so they come back in a block of their own.
        if (block.frame.number != 0) {
            Json f;
            f["number"] = block.frame.number;
            f["sound"] = block.frame.sound;
            Json placements = Json::array();
            for (const Placement& p : block.frame.placements) {
                Json pj;
                pj["cast"] = p.cast;
                pj["x"] = p.x;
                pj["y"] = p.y;
                // A repeat placement is marked by this one key. Its cast, x and y appear in the
                // output, but the Builder does not read them back. For other placements the extra
                // fields are written only when they differ from the defaults the Builder fills in:
                // 0, or 1 for the flag.
                if (p.repeat) {
                    pj["repeat"] = true;
                } else {
                    if (p.mode) {
                        pj["mode"] = p.mode;
                    }
                    if (p.explicitFlag != 1) {
                        pj["flag"] = p.explicitFlag;
                    }
                    if (p.reserved) {
                        pj["reserved"] = p.reserved;
                    }
                    if (p.reservedWord) {
                        pj["reservedWord"] = p.reservedWord;
                    }
                }
                placements.push_back(pj);
            }
            f["placements"] = placements;
            if (block.frame.reserved) {
                f["reserved"] = block.frame.reserved;
            }
            f["block"] = b;
            frames.push_back(f);
        }
        for (const CastMemberRecord& m : block.members) {
            Json mj;
            mj["number"] = m.number;
            mj["width"] = m.width;
            mj["height"] = m.height;
            if (m.colour) {
                mj["colour"] = m.colour;
            }
            Json objects = Json::array();
            for (const ObjectRecord& o : m.objects) {
                Json oj = ObjectToJson(o);
                // Only the text kind sets "text" and "font", so one test covers both. The
                // conversion starts from the record's bytes, not from the raw string already in
                // the JSON.
                if (oj.contains("text")) {
                    oj["text"] = Latin1ToUtf8(o.text);
                    oj["font"] = Latin1ToUtf8(o.font);
                }
                if (oj.contains("note")) {
                    oj["note"] = Latin1ToUtf8(o.note);
                }
                objects.push_back(oj);
            }
            mj["objects"] = objects;
            mj["block"] = b;
            cast.push_back(mj);
        }
    }
    j["frames"] = frames;
    j["cast"] = cast;
    Json warnings = Json::array();
    for (const Warning& w : stream.warnings) {
        // Two pairs that each begin with a string make an object here, not an array of arrays. The
        // warnings are for the reader only; the Builder does not read them back.
        warnings.push_back({{"offset", w.offset}, {"message", w.message}});
    }
    j["warnings"] = warnings;
    return j;
}

namespace {

// Carries a JsonError up through the nested readers to FromJson, so none of them has to pass an
// error result along.
struct Failure {
    JsonError error;
};

// Reads the document from the top down and keeps no state between calls. Each reader gets a JSON
// value and the path that leads to it, and extends the path for what lies below, so a failure
// names the exact place, such as "/frames/2/placements/0/x". Keys it does not know are ignored.
class Builder {
public:
    [[noreturn]] void Fail(const std::string& path, const std::string& message) {
        throw Failure{{path, message}};
    }

    // Returns a reference into the document, so the document must outlive its use. A key whose
    // value is null counts as present and is refused later by the type checks.
    const Json& Need(const Json& object, const std::string& path, const char* key) {
        if (!object.is_object()) {
            Fail(path, "expected an object");
        }
        auto it = object.find(key);
        if (it == object.end()) {
            Fail(path + "/" + key, "missing");
        }
        return *it;
    }

    // The gate for the numbers read from the document: callers narrow the result with a cast,
    // which keeps the value only because low and high were chosen to fit the target field.
    // Booleans count as 1 and 0, which lets "loop": true through. A number with a fraction part,
    // even 1.0, is refused.
    long long Integer(const Json& value, const std::string& path, long long low,
                      long long high) {
        if (value.is_boolean()) {
            return value.get<bool>() ? 1 : 0;
        }
        if (!value.is_number_integer()) {
            Fail(path, "expected a whole number");
        }
        // A number from 2^63 up is kept unsigned, and would wrap as a signed one.
        const bool aboveSigned =
            value.is_number_unsigned() &&
            value.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX);
        // The 0 is only a placeholder: when aboveSigned is set, the next test fails whatever v is.
        // The message dumps the JSON value itself, so it shows the number as it was given.
        long long v = aboveSigned ? 0 : value.get<long long>();
        if (aboveSigned || v < low || v > high) {
            Fail(path, "must lie in " + std::to_string(low) + " to " + std::to_string(high) +
                           ", not " + value.dump());
        }
        return v;
    }

    long long Field(const Json& object, const std::string& path, const char* key, long long low,
                    long long high) {
        return Integer(Need(object, path, key), path + "/" + key, low, high);
    }

    // Only a missing key gives the fallback; a value that is present but wrong still fails. The
    // fallback is not checked against the range, which lets the callers for "block" use -1 to mean
    // that none was given.
    long long Optional(const Json& object, const std::string& path, const char* key,
                       long long low, long long high, long long fallback) {
        if (!object.is_object() || !object.contains(key)) {
            return fallback;
        }
        return Integer(object.at(key), path + "/" + key, low, high);
    }

    // The result is in stream bytes, ready for the record: "é" comes back as the single byte 0xE9,
    // while "€" (U+20AC) is refused.
    std::string Text(const Json& object, const std::string& path, const char* key) {
        const Json& value = Need(object, path, key);
        if (!value.is_string()) {
            Fail(path + "/" + key, "expected a string");
        }
        std::string bytes;
        if (!Utf8ToLatin1(value.get<std::string>(), bytes)) {
            Fail(path + "/" + key, "has a character outside the Latin-1 range");
        }
        if (bytes.find('\0') != std::string::npos) {
            Fail(path + "/" + key, "must not contain a NUL character");
        }
        return bytes;
    }

    // Takes the common fields first and then those of the kind. Kind and bounds are required;
    // colours, patterns and pen size have fallbacks, so a document written by hand can leave them
    // out.
    ObjectRecord Object(const Json& j, const std::string& path) {
        ObjectRecord o;
        const Json& kind = Need(j, path, "kind");
        if (kind.is_string()) {
            auto name = kind.get<std::string>();
            auto it = std::find(std::begin(kKindNames), std::end(kKindNames), name);
            if (it == std::end(kKindNames)) {
                Fail(path + "/kind", "unknown kind \"" + name +
                                         "\" (polygon, line, oval, rect, roundRect, arc, text, "
                                         "note, or a number)");
            }
            // The index in the table is the type number, so "arc" gives 5.
            o.type = static_cast<uint8_t>(it - std::begin(kKindNames));
        } else {
            o.type = static_cast<uint8_t>(Integer(kind, path + "/kind", 0, 255));
        }
        const Json& bounds = Need(j, path, "bounds");
        if (!bounds.is_array() || bounds.size() != 4) {
            Fail(path + "/bounds", "expected four numbers [left, top, right, bottom]");
        }
        for (int i = 0; i < 4; ++i) {
            o.bounds[i] = static_cast<uint8_t>(
                Integer(bounds[i], path + "/bounds/" + std::to_string(i), 0, 255));
        }
        o.fillFore = static_cast<uint8_t>(Optional(j, path, "fillFore", 0, 255, 0));
        o.fillBack = static_cast<uint8_t>(Optional(j, path, "fillBack", 0, 255, 0));
        o.penFore = static_cast<uint8_t>(Optional(j, path, "penFore", 0, 255, 255));
        o.penBack = static_cast<uint8_t>(Optional(j, path, "penBack", 0, 255, 0));
        o.fillPattern = static_cast<uint8_t>(Optional(j, path, "fillPattern", 0, 255, 255));
        o.penPattern = static_cast<uint8_t>(Optional(j, path, "penPattern", 0, 255, 12));
        o.penSize = static_cast<uint8_t>(Optional(j, path, "penSize", 0, 255, 1));
        o.reserved = static_cast<uint8_t>(Optional(j, path, "reserved", 0, 255, 0));
        // The choice depends on the number, not on how the kind was written: 5 and "arc" need the
        // same fields. Types without a case here keep just the common fields, and any others in
        // the JSON are ignored.
        switch (static_cast<ObjectKind>(o.type)) {
        case ObjectKind::Polygon: {
            const Json& points = Need(j, path, "points");
            // This is only a first bound on the count. Whether the polygon really fits is settled
            // in Build, where the size of the whole block is measured. An empty array is accepted.
            if (!points.is_array() || points.size() > 32767) {
                Fail(path + "/points", "expected an array of [x, y] pairs");
            }
            for (size_t i = 0; i < points.size(); ++i) {
                std::string p = path + "/points/" + std::to_string(i);
                if (!points[i].is_array() || points[i].size() != 2) {
                    Fail(p, "expected [x, y]");
                }
                o.points.emplace_back(static_cast<uint8_t>(Integer(points[i][0], p + "/0", 0, 255)),
                                      static_cast<uint8_t>(Integer(points[i][1], p + "/1", 0, 255)));
            }
            break;
        }
        case ObjectKind::RoundRect:
            o.cornerWidth = static_cast<uint8_t>(Field(j, path, "cornerWidth", 0, 255));
            o.cornerHeight = static_cast<uint8_t>(Field(j, path, "cornerHeight", 0, 255));
            break;
        case ObjectKind::Arc:
            o.startAngle = static_cast<int16_t>(Field(j, path, "startAngle", -32768, 32767));
            o.arcAngle = static_cast<int16_t>(Field(j, path, "arcAngle", -32768, 32767));
            break;
        case ObjectKind::Text:
            o.textColour = static_cast<uint8_t>(Optional(j, path, "textColour", 0, 255, 255));
            o.style = static_cast<uint8_t>(Optional(j, path, "style", 0, 255, 0));
            o.pointSize = static_cast<uint8_t>(Optional(j, path, "pointSize", 0, 255, 12));
            o.alignment = static_cast<int8_t>(Optional(j, path, "alignment", -128, 127, 0));
            o.font = Text(j, path, "font");
            o.text = Text(j, path, "text");
            break;
        case ObjectKind::Note:
            o.note = Text(j, path, "note");
            break;
        default:
            break;
        }
        return o;
    }

    // Width and height run from 1 to 256, and 256 would not fit in a byte, so unlike most fields
    // here they are not narrowed to one. Whether the number is used by another member is not
    // checked.
    CastMemberRecord Member(const Json& j, const std::string& path) {
        CastMemberRecord m;
        m.number = static_cast<int16_t>(Field(j, path, "number", -32768, 32767));
        m.width = static_cast<int>(Field(j, path, "width", 1, 256));
        m.height = static_cast<int>(Field(j, path, "height", 1, 256));
        m.colour = static_cast<uint8_t>(Optional(j, path, "colour", 0, 255, 0));
        const Json& objects = Need(j, path, "objects");
        if (!objects.is_array()) {
            Fail(path + "/objects", "expected an array");
        }
        for (size_t i = 0; i < objects.size(); ++i) {
            m.objects.push_back(Object(objects[i], path + "/objects/" + std::to_string(i)));
        }
        return m;
    }

    FrameRecord Frame(const Json& j, const std::string& path, bool isLong) {
        FrameRecord f;
        f.number = static_cast<int16_t>(Field(j, path, "number", -32768, 32767));
        // Zero must be refused because Build and ToJson both take a frame number of 0 to mean that
        // the block has no frame; such a frame would vanish when written out.
        if (f.number == 0) {
            Fail(path + "/number", "frame numbers start at 1 (0 marks a block without a frame)");
        }
        // Accepts the 16-bit value in its signed or its unsigned reading: 65535 and -1 both end up
        // as -1, which is how ToJson writes it.
        f.sound = static_cast<int16_t>(Optional(j, path, "sound", -32768, 65535, 0));
        if (f.sound != 0 && !isLong) {
            Fail(path + "/sound", "only the long form carries sounds");
        }
        f.reserved = static_cast<uint8_t>(Optional(j, path, "reserved", 0, 255, 0));
        const Json& placements = Need(j, path, "placements");
        if (!placements.is_array() || placements.size() > 255) {
            Fail(path + "/placements", "expected an array of at most 255 placements");
        }
        for (size_t i = 0; i < placements.size(); ++i) {
            std::string p = path + "/placements/" + std::to_string(i);
            const Json& pj = placements[i];
            Placement placement;
            // The is_object test comes first because value() throws on anything else; with it,
            // Field below reports the entry with its path. A repeat entry keeps the default fields
            // of Placement, whatever else it holds.
            placement.repeat = pj.is_object() && pj.value("repeat", false);
            if (!placement.repeat) {
                placement.cast = static_cast<int16_t>(Field(pj, p, "cast", -32768, 32767));
                placement.x = static_cast<int16_t>(Field(pj, p, "x", -32768, 32767));
                placement.y = static_cast<int16_t>(Field(pj, p, "y", -32768, 32767));
                placement.mode = static_cast<uint8_t>(Optional(pj, p, "mode", 0, 255, 0));
                placement.explicitFlag = static_cast<uint8_t>(Optional(pj, p, "flag", 1, 255, 1));
                placement.reserved = static_cast<uint8_t>(Optional(pj, p, "reserved", 0, 255, 0));
                placement.reservedWord =
                    static_cast<uint16_t>(Optional(pj, p, "reservedWord", 0, 65535, 0));
            }
            f.placements.push_back(placement);
        }
        return f;
    }

    // The form is settled first, since it decides the ranges and the fields allowed after it. Then
    // come the header, the records, the counts derived from the records, the grouping into blocks
    // and last the size checks, which need the finished header and blocks.
    Stream Build(const Json& j) {
        Stream stream;
        Header& h = stream.header;
        if (!j.is_object()) {
            Fail("", "expected an object");
        }
        std::string form = j.value("form", std::string("short"));
        if (form != "short" && form != "long") {
            Fail("/form", "must be \"short\" or \"long\"");
        }
        h.form = form == "long" ? Form::Long : Form::Short;
        bool isLong = h.form == Form::Long;
        // Only the long form has a version, 10000 when none is given. For the short form it is 0
        // and a "version" key is not looked at.
        h.version = static_cast<uint16_t>(
            isLong ? Optional(j, "", "version", 10000, 32767, 10000) : 0);
        h.loop = static_cast<uint8_t>(Optional(j, "", "loop", 0, 1, 0));
        h.hold = static_cast<uint8_t>(Optional(j, "", "hold", 0, 1, 0));
        if ((h.loop || h.hold) && !isLong) {
            Fail(j.contains("loop") && h.loop ? "/loop" : "/hold",
                 "only the long form carries the loop and hold flags");
        }
        // Must come after the booleans, because the exact bytes replace them: "loop": true with
        // "flagBytes": [2, 0] gives a loop byte of 2.
        if (j.contains("flagBytes")) {
            const Json& flags = j.at("flagBytes");
            if (!flags.is_array() || flags.size() != 2) {
                Fail("/flagBytes", "expected [loop byte, hold byte]");
            }
            h.loop = static_cast<uint8_t>(Integer(flags[0], "/flagBytes/0", 0, 255));
            h.hold = static_cast<uint8_t>(Integer(flags[1], "/flagBytes/1", 0, 255));
        }
        if (j.contains("reserved")) {
            const Json& reserved = j.at("reserved");
            if (!reserved.is_array() || reserved.size() != 6) {
                Fail("/reserved", "expected six bytes");
            }
            for (int i = 0; i < 6; ++i) {
                h.reserved[i] = static_cast<uint8_t>(
                    Integer(reserved[i], "/reserved/" + std::to_string(i), 0, 255));
            }
        }
        // A short-form width of 10000 or more would be read back as a long-form version;
        // negative ones stay short-form, as the first word is compared signed.
        h.width = static_cast<int16_t>(Field(j, "", "width", -32768, isLong ? 32767 : 9999));
        h.height = static_cast<int16_t>(Field(j, "", "height", -32768, 32767));
        h.background = static_cast<uint8_t>(Optional(j, "", "background", 0, 255, 0));
        h.frameRate = static_cast<uint8_t>(Field(j, "", "frameRate", 0, 255));

        std::vector<FrameRecord> frames;
        // Runs parallel to frames, as memberBlocks does to members: entry i is the block number of
        // record i, or -1 when it has none.
        std::vector<long long> frameBlocks;
        std::vector<CastMemberRecord> members;
        std::vector<long long> memberBlocks;
        if (j.contains("frames")) {
            const Json& list = j.at("frames");
            if (!list.is_array()) {
                Fail("/frames", "expected an array");
            }
            for (size_t i = 0; i < list.size(); ++i) {
                std::string p = "/frames/" + std::to_string(i);
                frames.push_back(Frame(list[i], p, isLong));
                frameBlocks.push_back(Optional(list[i], p, "block", 0, 1 << 30, -1));
            }
        }
        if (j.contains("cast")) {
            const Json& list = j.at("cast");
            if (!list.is_array()) {
                Fail("/cast", "expected an array");
            }
            for (size_t i = 0; i < list.size(); ++i) {
                std::string p = "/cast/" + std::to_string(i);
                members.push_back(Member(list[i], p));
                memberBlocks.push_back(Optional(list[i], p, "block", 0, 1 << 30, -1));
            }
        }
        // The default counts are the highest numbers, not the number of records: frames 1, 2 and 5
        // give a frameCount of 5. Starting from 0 keeps negative numbers from becoming a count. A
        // count given in the document wins, even if it differs.
        long long maxFrame = 0;
        long long maxCast = 0;
        for (const FrameRecord& f : frames) {
            maxFrame = std::max<long long>(maxFrame, f.number);
        }
        for (const CastMemberRecord& m : members) {
            maxCast = std::max<long long>(maxCast, m.number);
        }
        h.castCount = static_cast<int16_t>(Optional(j, "", "castCount", -32768, 32767, maxCast));
        h.frameCount =
            static_cast<int16_t>(Optional(j, "", "frameCount", -32768, 32767, maxFrame));

        // One block number anywhere switches to explicit grouping, and then every frame and member
        // needs one, as a record without it would have no defined place.
        bool anyBlock = std::any_of(frameBlocks.begin(), frameBlocks.end(),
                                    [](long long b) { return b >= 0; }) ||
                        std::any_of(memberBlocks.begin(), memberBlocks.end(),
                                    [](long long b) { return b >= 0; });
        if (anyBlock) {
            // The map sorts blocks by number, whatever the order of the records. Looking up a new
            // number creates an empty block, whose frame number of 0 shows that the place is free.
            std::map<long long, Block> blocks;
            for (size_t i = 0; i < frames.size(); ++i) {
                if (frameBlocks[i] < 0) {
                    Fail("/frames/" + std::to_string(i) + "/block",
                         "missing: give every record a block number, or none");
                }
                Block& block = blocks[frameBlocks[i]];
                if (block.frame.number != 0) {
                    Fail("/frames/" + std::to_string(i) + "/block",
                         "another frame is already in block " + std::to_string(frameBlocks[i]));
                }
                block.frame = frames[i];
            }
            for (size_t i = 0; i < members.size(); ++i) {
                if (memberBlocks[i] < 0) {
                    Fail("/cast/" + std::to_string(i) + "/block",
                         "missing: give every record a block number, or none");
                }
                blocks[memberBlocks[i]].members.push_back(members[i]);
            }
            // Only the order of the numbers counts; gaps close up. Blocks 3 and 7 become the first
            // and second block of the stream.
            for (auto& [number, block] : blocks) {
                stream.blocks.push_back(std::move(block));
            }
        } else {
            // Without block numbers, each frame gets its own block in document order, and a member
            // goes with the first frame that places it. If frame 1 places member 4 and frame 2
            // places 4 and 7, the first block carries 4 and the second 7.
            std::set<int16_t> sent;
            std::vector<bool> used(members.size(), false);
            for (const FrameRecord& f : frames) {
                Block block;
                block.frame = f;
                for (const Placement& p : f.placements) {
                    if (p.repeat || sent.count(p.cast)) {
                        continue;
                    }
                    // There is no early exit, so when several members share the number, all of
                    // them go into this block in document order. A cast number without a member
                    // finds nothing here and is no error.
                    for (size_t m = 0; m < members.size(); ++m) {
                        if (!used[m] && members[m].number == p.cast) {
                            block.members.push_back(members[m]);
                            used[m] = true;
                            sent.insert(p.cast);
                        }
                    }
                }
                stream.blocks.push_back(std::move(block));
            }
            // Members that no frame places are kept in a last block without a frame. With no
            // frames at all, that block holds the whole cast.
            Block rest;
            for (size_t m = 0; m < members.size(); ++m) {
                if (!used[m]) {
                    rest.members.push_back(members[m]);
                }
            }
            if (!rest.members.empty()) {
                stream.blocks.push_back(std::move(rest));
            }
        }
        // Every body must fit in a block, whose length is at most 32767 bytes.
        for (size_t b = 0; b < stream.blocks.size(); ++b) {
            // Measures a block by serializing it alone under the same header and taking off the
            // header and two more bytes. This way the size follows whatever Serialize writes, with
            // no second formula to keep in step.
            Stream one;
            one.header = h;
            one.blocks.push_back(stream.blocks[b]);
            size_t size = Serialize(one).size() - h.Length() - 2;
            if (size > 32767) {
                // Points to the list that decides the grouping: the block numbers or, without
                // them, the frames. The number in the message is the position in the stream, which
                // can differ from the document's own block number when there are gaps.
                Fail(anyBlock ? "/cast" : "/frames",
                     "block " + std::to_string(b) + " would hold " + std::to_string(size) +
                         " bytes; a block holds at most 32767 (split its members over blocks)");
            }
            if (!isLong && stream.blocks[b].members.size() > 255) {
                Fail("/cast", "the short form holds at most 255 members in a block");
            }
            for (const CastMemberRecord& m : stream.blocks[b].members) {
                if (!isLong && m.objects.size() > 255) {
                    Fail("/cast", "the short form holds at most 255 objects in a member");
                }
            }
        }
        return stream;
    }
};

} // namespace

// Failure carries its own path. Errors thrown by the JSON library, such as a "form" that is not a
// string, know no path and come back with an empty one. Other exceptions, such as running out of
// memory, pass through to the caller.
std::variant<Stream, JsonError> FromJson(const nlohmann::ordered_json& json) {
    try {
        return Builder().Build(json);
    } catch (const Failure& failure) {
        return failure.error;
    } catch (const nlohmann::json::exception& e) {
        return JsonError{"", e.what()};
    }
}

} // namespace qvn::format

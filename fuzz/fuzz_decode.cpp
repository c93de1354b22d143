// Decodes arbitrary bytes as a stream with both of its readers, drawing nothing:
//
// - the plug-in's own decoders: the header from every prefix of the input (a header is
//   there exactly once its needed length has arrived, and it is the same from then on),
//   then the blocks into a frame table and a cast table of the sizes the header asks for;
// - the inspector's reader, which never fails, and the packer's writer, which writes a
//   file read without warnings back byte for byte.
//
// Both read the same header, and for a file read without warnings they agree on the
// records: every record the plug-in put into its tables is the one the inspector reports
// last for that number. (The JSON form has a fuzzer of its own, fuzz_stream_model: it
// costs ten times what decoding does.)
#include "apps/format/stream_model.h"
#include "src/cast/cast_member.h"
#include "src/cast/polygon_cast.h"
#include "src/cast/round_rect_cast.h"
#include "src/player/frame.h"
#include "src/stream/block_decoder.h"
#include "src/stream/header.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The header decoded from every prefix of up to the long form's length.
std::optional<StreamHeader> CheckHeaderPrefixes(const uint8_t* data, size_t size) {
    const auto whole = static_cast<int32_t>(std::min<size_t>(size, LongHeaderLength));
    const HeaderDecodeResult full = DecodeStreamHeader(data, whole);
    for (int32_t length = 0; length <= whole; ++length) {
        const HeaderDecodeResult prefix = DecodeStreamHeader(data, length);
        Require(prefix.neededLength == ShortHeaderLength ||
                prefix.neededLength == LongHeaderLength);
        Require(prefix.header.has_value() == (length >= 2 && length >= prefix.neededLength));
        if (prefix.header) {
            Require(prefix.header == full.header && prefix.header->Length() == prefix.neededLength);
        }
    }
    return full.header;
}

// The tables of an animation of that header, decoded from the blocks behind it. They are
// made once at the largest size any header asks for, and each input uses the start of
// them and empties what it used.
class Tables {
public:
    explicit Tables(const StreamHeader& header) {
        static auto* frameTable = new std::unique_ptr<Frame>[MaximumTableSize];
        static auto* castTable = new std::unique_ptr<CastMember>[MaximumTableSize];
        frames = frameTable;
        casts = castTable;
        target.frames = frames;
        target.frameCount = static_cast<int16_t>(header.FrameTableSize());
        target.casts = casts;
        target.castCount = static_cast<int16_t>(header.CastTableSize());
        target.longForm = header.form == HeaderForm::Long;
    }
    ~Tables() {
        std::fill_n(frames, target.frameCount, nullptr);
        std::fill_n(casts, target.castCount, nullptr);
    }
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;

    RunResult Decode(const uint8_t* bytes, int32_t length) {
        return BlockDecoder(target).DecodeRun(bytes, length);
    }

    // The records in number order, in the words of Describe below.
    std::string Describe() const {
        std::ostringstream out;
        for (int n = 1; n <= target.frameCount; ++n) {
            if (const Frame* frame = frames[n - 1].get()) {
                out << "frame " << n << " sound " << frame->soundNumber << ':';
                for (int i = 0; i < frame->placementCount; ++i) {
                    const Placement& p = frame->placements[i];
                    out << ' ' << p.castNumber << '@' << p.x << ',' << p.y;
                }
                out << '\n';
            }
        }
        for (int n = 1; n <= target.castCount; ++n) {
            if (const CastMember* member = casts[n - 1].get()) {
                const win::RECT& r = member->MemberRect();
                out << "member " << n << ' ' << r.right - r.left << 'x' << r.bottom - r.top << ':';
                for (int i = 0; i < member->ObjectCount(); ++i) {
                    out << ' ';
                    if (const CastObject* object = member->Object(i)) {
                        DescribeObject(out, *object);
                    } else {
                        out << '-';
                    }
                }
                out << '\n';
            }
        }
        return out.str();
    }

private:
    static void DescribeObject(std::ostream& out, const CastObject& object) {
        const win::RECT& b = object.Bounds();
        out << static_cast<int>(object.Kind()) << '[' << b.left << ',' << b.top << ',' << b.right
            << ',' << b.bottom << ' ' << object.FillFore() << ',' << object.FillBack() << ','
            << object.PenFore() << ',' << object.PenBack() << ' ' << object.FillPattern() << ','
            << object.PenPattern() << ',' << object.PenSize();
        if (const auto* polygon = dynamic_cast<const PolygonCast*>(&object)) {
            for (int i = 0; i < polygon->PointCount(); ++i) {
                out << ' ' << polygon->Points()[i].x << ',' << polygon->Points()[i].y;
            }
        }
        if (const auto* round = dynamic_cast<const RoundRectCast*>(&object)) {
            out << ' ' << round->CornerWidth() << 'x' << round->CornerHeight();
        }
        out << ']';
    }

    DecodeTarget target;
    std::unique_ptr<Frame>* frames;
    std::unique_ptr<CastMember>* casts;
};

// What the tables must hold after decoding a stream the inspector read without warnings,
// in the words of Tables::Describe: the last record of each number inside the tables.
std::string DescribeExpected(const qvn::format::Stream& stream) {
    const qvn::format::Header& header = stream.header;
    const bool longForm = header.form == qvn::format::Form::Long;
    std::map<int, std::string> frames;
    std::map<int, std::string> members;
    for (const qvn::format::Block& block : stream.blocks) {
        const qvn::format::FrameRecord& frame = block.frame;
        if (frame.number >= 1 && frame.number <= header.frameCount) {
            std::ostringstream out;
            out << "frame " << frame.number << " sound " << (longForm ? frame.sound : 0) << ':';
            for (const qvn::format::Placement& p : frame.placements) {
                out << ' ' << p.cast << '@' << p.x << ',' << p.y;
            }
            frames[frame.number] = out.str();
        }
        for (const qvn::format::CastMemberRecord& member : block.members) {
            if (member.number < 1 || member.number > header.castCount) {
                continue;
            }
            std::ostringstream out;
            out << "member " << member.number << ' ' << member.width << 'x' << member.height << ':';
            for (const qvn::format::ObjectRecord& object : member.objects) {
                out << ' ';
                if (object.type >= static_cast<uint8_t>(qvn::format::ObjectKind::Note)) {
                    out << '-';
                    continue;
                }
                out << int{object.type} << '[' << int{object.bounds[0]} << ','
                    << int{object.bounds[1]} << ',' << int{object.bounds[2]} << ','
                    << int{object.bounds[3]} << ' ' << int{object.fillFore} << ','
                    << int{object.fillBack} << ',' << int{object.penFore} << ','
                    << int{object.penBack} << ' ' << int{object.fillPattern} << ','
                    << int{object.penPattern} << ',' << int{object.penSize};
                for (const auto& [x, y] : object.points) {
                    out << ' ' << int{x} << ',' << int{y};
                }
                if (object.type == static_cast<uint8_t>(qvn::format::ObjectKind::RoundRect)) {
                    out << ' ' << int{object.cornerWidth} << 'x' << int{object.cornerHeight};
                }
                out << ']';
            }
            members[member.number] = out.str();
        }
    }
    std::string text;
    for (const auto& [number, line] : frames) {
        text += line + '\n';
    }
    for (const auto& [number, line] : members) {
        text += line + '\n';
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const qvn::format::Stream stream = qvn::format::Parse(bytes);
    if (stream.headerComplete && stream.warnings.empty()) {
        Require(qvn::format::Serialize(stream) == std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    const std::optional<StreamHeader> header = CheckHeaderPrefixes(data, size);
    Require(header.has_value() == stream.headerComplete);
    if (!header || size > static_cast<size_t>(INT32_MAX)) {
        return 0;
    }
    const qvn::format::Header& read = stream.header;
    Require(header->width == read.width && header->height == read.height &&
            header->BackgroundIndex() == read.background && header->frameRate == read.frameRate &&
            header->castCount == read.castCount && header->frameCount == read.frameCount &&
            header->loopFlag == read.loop && header->holdFlag == read.hold);
    Tables tables(*header);
    const RunResult result =
        tables.Decode(data + header->Length(), static_cast<int32_t>(size) - header->Length());
    Require(result.end != RunEnd::MemoryShortage);
    if (stream.warnings.empty()) {
        Require(result.end == RunEnd::Complete);
        Require(tables.Describe() == DescribeExpected(stream));
    }
    return 0;
}

// A canonical text of everything an Animation has decoded: header values, every frame
// record with its placements, every cast member with its objects and all their fields.
// Two animations decoded from the same stream must give the same text, however the
// stream was cut into chunks.
#pragma once

#include "src/cast/arc_cast.h"
#include "src/cast/cast_member.h"
#include "src/cast/polygon_cast.h"
#include "src/cast/round_rect_cast.h"
#include "src/cast/text_cast.h"
#include "src/player/animation.h"
#include "src/player/frame.h"

#include <sstream>
#include <string>

// Turns decoded animation tables into plain text that tests can compare as strings. DumpTables
// writes one header line and appends DumpRecords, which walks frames and then cast members by
// number, handing each to DumpFrame or DumpMember; DumpMember in turn calls this function for each
// object it holds. Every function builds its own string and only reads what it is given, so a dump
// can be taken between chunks without disturbing decoding.
inline std::string DumpObject(const CastObject& object) {
    std::ostringstream out;
    const win::RECT& b = object.Bounds();
    out << "kind " << static_cast<int>(object.Kind()) << " bounds " << b.left << ',' << b.top << ','
        << b.right << ',' << b.bottom << " fill " << object.FillFore() << '/' << object.FillBack()
        << " pen " << object.PenFore() << '/' << object.PenBack() << " patterns "
        << object.FillPattern() << '/' << object.PenPattern() << " size " << object.PenSize();
    // A pointer dynamic_cast gives null for another type, so the fields shared by all objects are
    // followed only by the sections that fit the object's real class.
    if (auto* polygon = dynamic_cast<const PolygonCast*>(&object)) {
        out << " points";
        for (int i = 0; i < polygon->PointCount(); ++i) {
            out << ' ' << polygon->Points()[i].x << ',' << polygon->Points()[i].y;
        }
    }
    if (auto* round = dynamic_cast<const RoundRectCast*>(&object)) {
        out << " corner " << round->CornerWidth() << 'x' << round->CornerHeight();
    }
    if (auto* arc = dynamic_cast<const ArcCast*>(&object)) {
        out << " arc " << arc->StartPoint().x << ',' << arc->StartPoint().y << " to "
            << arc->EndPoint().x << ',' << arc->EndPoint().y;
    }
    // Streaming a null char pointer is undefined, so null text prints as an empty string; the
    // length is printed separately.
    if (auto* text = dynamic_cast<const TextCast*>(&object)) {
        out << " text colour " << text->TextColour() << " alignment " << text->Alignment() << " \""
            << (text->Text() ? text->Text() : "") << "\" length " << text->TextLength();
    }
    return out.str();
}

inline std::string DumpFrame(const Frame& frame) {
    std::ostringstream out;
    // int{} makes the count print as a number even if its type is character-sized. A frame with
    // sound 5 and cast 3 at (10, 20) gives "sound 5 placements 1: 3@10,20".
    out << "sound " << frame.soundNumber << " placements " << int{frame.placementCount} << ':';
    for (int i = 0; i < frame.placementCount; ++i) {
        const Placement& p = frame.placements[i];
        out << ' ' << p.castNumber << '@' << p.x << ',' << p.y;
    }
    return out.str();
}

inline std::string DumpMember(const CastMember& member) {
    std::ostringstream out;
    const win::RECT& r = member.MemberRect();
    // Only the size is printed, not the position: left 4 and right 20 give width 16.
    out << (r.right - r.left) << 'x' << (r.bottom - r.top) << " objects " << member.ObjectCount();
    for (int i = 0; i < member.ObjectCount(); ++i) {
        out << "\n    ";
        // A null slot still gets its line, so later objects keep their place in the list.
        if (const CastObject* object = member.Object(i)) {
            out << DumpObject(*object);
        } else {
            out << "empty";
        }
    }
    return out.str();
}

// Every record of a pair of tables, in number order. Tables is anything with FrameCount,
// CastCount, FrameAt and CastAt as the Animation has them.
template <class Tables> std::string DumpRecords(const Tables& tables) {
    std::ostringstream out;
    // Numbers run from 1 up to and including the count. A number without a record is skipped, but
    // the printed number shows the gap: "frame 1" is then followed by "frame 3".
    for (int n = 1; n <= tables.FrameCount(); ++n) {
        if (const Frame* frame = tables.FrameAt(n)) {
            out << "frame " << n << ' ' << DumpFrame(*frame) << '\n';
        }
    }
    for (int n = 1; n <= tables.CastCount(); ++n) {
        if (const CastMember* member = tables.CastAt(n)) {
            out << "member " << n << ' ' << DumpMember(*member) << '\n';
        }
    }
    return out.str();
}

inline std::string DumpTables(const Animation& animation) {
    std::ostringstream out;
    const win::RECT bounds = animation.GetBounds();
    // The right and bottom edges stand for width and height, which holds while the bounds start at
    // (0, 0). The pending length is part of the text, so dumps compare equal only when equally
    // many bytes await decoding.
    out << "version " << animation.Version() << " bounds " << bounds.right << 'x' << bounds.bottom
        << " rate " << int{animation.FrameRate()} << " frames " << animation.FrameCount()
        << " casts " << animation.CastCount() << " pending " << animation.PendingLength()
        << (animation.IsDecoding() ? "" : " stopped") << '\n';
    return out.str() + DumpRecords(animation);
}

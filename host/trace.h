// What the session saw, as a list of events, each a JSON object whose first two fields
// are the time "t" in milliseconds since the session started and the kind "ev":
//
//   {"t":120,"ev":"frame","instance":1,"n":3}        a frame reached an instance's window
//   {"t":100,"ev":"timer","instance":1,"on":true}    the movie timer started (false: stopped)
//   {"t":140,"ev":"mci","cmd":"play mci0 notify"}    a multimedia command ("error": its code
//                                                   when it failed)
//   {"t":0,"ev":"box","caption":"Error","text":"..."} a message box was shown
//   {"t":300,"ev":"cursor","id":110}                 the mouse cursor changed (the resource
//                                                   number it was loaded by; 0 for none)
//   {"t":0,"ev":"stream","instance":1,"state":"open","result":0}   NPP_NewStream returned
//   {"t":0,"ev":"stream","instance":1,"state":"end","reason":0,"why":"done"}
//                                                   NPP_DestroyStream is called
//   {"t":0,"ev":"write","instance":1,"offset":0,"bytes":512,"taken":512}  NPP_Write returned
//   {"t":1200,"ev":"input","action":"click","instance":1,"x":10,"y":20}
//   {"t":0,"ev":"instance","instance":1,"state":"new","mode":"embed","result":0}
//                                                   NPP_New returned; "window" when
//                                                   NPP_SetWindow returned, "destroy" when
//                                                   NPP_Destroy is called
//   {"t":0,"ev":"page","state":"open"} / "closed"
//   {"t":0,"ev":"plugin","state":"loaded"} / "terminated" (the plug-in's fatal stop)
//   {"t":0,"ev":"status","text":"..."}              the plug-in set the status line
//   {"t":0,"ev":"debug","text":"..."}               other debug output of the plug-in
//
// Events are recorded as they happen, so what a call sets off comes before the record of
// the call's return (a timer started inside NPP_Write comes before that write).
//
// The session keeps every event in memory and, when given a stream, writes each as one
// line of JSON as it happens.
#pragma once

#include "platform/windef.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>
#include <vector>

namespace qvn::host {

using TraceEvent = nlohmann::ordered_json;

class Trace {
public:
    explicit Trace(std::ostream* out = nullptr) : out(out) {}

    // Times are counted from this tick count.
    void SetOrigin(win::DWORD tick) { origin = tick; }
    win::DWORD Origin() const { return origin; }

    // Adds an event of the kind at the current tick count, with the given fields after "t"
    // and "ev".
    void Record(std::string_view kind, const TraceEvent& fields = TraceEvent::object());

    const std::vector<TraceEvent>& Events() const { return events; }
    std::vector<TraceEvent> EventsOf(std::string_view kind) const;
    void Flush();

private:
    std::ostream* out;
    win::DWORD origin = 0;
    std::vector<TraceEvent> events;
};

} // namespace qvn::host

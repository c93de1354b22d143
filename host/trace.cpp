#include "host/trace.h"

#include "platform/user/clock.h"

namespace qvn::host {

void Trace::Record(std::string_view kind, const TraceEvent& fields) {
    TraceEvent event = TraceEvent::object();
    event["t"] = static_cast<win::DWORD>(win::GetTickCount() - origin);
    event["ev"] = kind;
    for (const auto& [key, value] : fields.items()) {
        event[key] = value;
    }
    if (out) {
        // Bytes that are not UTF-8 (a message box's text in the system's 8-bit code page)
        // are written as the replacement character rather than failing the line.
        *out << event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
             << '\n';
    }
    events.push_back(std::move(event));
}

std::vector<TraceEvent> Trace::EventsOf(std::string_view kind) const {
    std::vector<TraceEvent> found;
    for (const TraceEvent& event : events) {
        if (event["ev"] == kind) {
            found.push_back(event);
        }
    }
    return found;
}

void Trace::Flush() {
    if (out) {
        out->flush();
    }
}

} // namespace qvn::host

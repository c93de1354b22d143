// The web archive reader on arbitrary bytes, read as a WARC file (plain, or gzip-compressed
// when the bytes begin like gzip), with small limits so that the bounds are reached often:
// no crash, no read outside the bytes, no payload beyond the limit, and every record and
// every damage reported at a place inside the data.
#include "apps/archive/web_archive.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvn::archive::MemoryInput input(data, size);
    qvn::archive::Limits limits;
    limits.headerBytes = 4096;
    limits.payloadBytes = 64 * 1024;
    qvn::archive::Visitor visitor;
    visitor.wants = [](const qvn::archive::Capture&) { return true; };
    visitor.payload = [&](const qvn::archive::Capture& capture, std::vector<uint8_t>* payload,
                          const std::string&) {
        if ((payload && payload->size() > limits.payloadBytes) ||
            capture.place.point.offset > size) {
            std::abort();
        }
    };
    visitor.damage = [&](const qvn::archive::Place& place, const std::string& reason) {
        if (place.point.offset > size || reason.empty()) {
            std::abort();
        }
    };
    qvn::archive::ReadWarc(input, "", limits, visitor);
    return 0;
}

/*
 * Works out a stream's timetable from its plan: a list of arrivals, each with a delay and the
 * running byte total by then, and the cap on a single write.
 */
#include "host/delivery_plan.h"

#include <algorithm>
#include <limits>

namespace qvn::host {

std::vector<Arrival> ScheduleArrivals(const DeliveryPlan& plan, size_t length) {
    const size_t total = plan.endAfter ? std::min(*plan.endAfter, length) : length;
    std::vector<Arrival> arrivals;
    if (total == 0 || plan.mode == DeliveryPlan::Mode::AllAtOnce) {
        arrivals.push_back({0, total});
        return arrivals;
    }
    // A chunk size of 0 counts as 1, because a step of 0 would never move end towards total.
    const size_t step = std::max<size_t>(plan.chunkSize, 1);
    for (size_t end = std::min(step, total), index = 0;; end = std::min(end + step, total)) {
        win::DWORD delay = 0;
        if (plan.mode == DeliveryPlan::Mode::Chunks) {
            const uint64_t wanted = static_cast<uint64_t>(index) * plan.chunkInterval;
            delay = static_cast<win::DWORD>(std::min<uint64_t>(wanted, 0x7FFFFFFF));
        } else {
            const uint64_t rate = std::max<uint32_t>(plan.bytesPerSecond, 1);
            // Adding rate - 1 rounds up: 512 bytes at 3000 per second take 171 ms, not 170. The
            // cap below keeps the delay positive when ticks are compared as signed 32-bit
            // differences.
            const uint64_t wanted = (static_cast<uint64_t>(end) * 1000 + rate - 1) / rate;
            delay = static_cast<win::DWORD>(std::min<uint64_t>(wanted, 0x7FFFFFFF));
        }
        arrivals.push_back({delay, end});
        ++index;
        if (end == total) {
            return arrivals;
        }
    }
}

size_t WriteLimit(const DeliveryPlan& plan, size_t length) {
    const size_t most = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    if (plan.mode == DeliveryPlan::Mode::AllAtOnce) {
        return std::clamp<size_t>(length, 1, most);
    }
    return std::clamp<size_t>(plan.chunkSize, 1, most);
}

} // namespace qvn::host

// The memory of the old machine. GDI objects (bitmaps, regions) and the surfaces of
// top-level windows take their pixels and spans from one budget for the whole process, as
// they took them from the few megabytes of the machine the plug-in was made for; a request
// past it fails as the real call fails when memory is short (CreateBitmap and
// CreateCompatibleBitmap return no handle, CreatePolygonRgn no region), so the caller goes
// down its own failure path. The host sets the budget (256 MiB unless told otherwise).
//
// Every refusal is told to the refusal observer, so that a host can say why an animation
// shows less than it asked for.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

namespace win {

constexpr std::size_t DefaultMemoryBudget = std::size_t{256} << 20;

// The budget in bytes; lowering it below what is in use refuses every request until
// enough has been given back.
void SetMemoryBudget(std::size_t bytes);
std::size_t MemoryBudget();
// Bytes held by live reservations.
std::size_t MemoryInUse();

// What a refused request asked for, in bytes, with a short description ("bitmap 9999 x
// 9999"). Returns the previous observer.
using MemoryRefusalObserver = std::function<void(std::size_t bytes, const char* what)>;
MemoryRefusalObserver SetMemoryRefusalObserver(MemoryRefusalObserver observer);

// A share of the budget, given back when it is destroyed. An empty reservation holds 0.
class MemoryReservation {
public:
    MemoryReservation() = default;
    // Nothing (an empty reservation) when the request does not fit; the observer is told.
    static MemoryReservation Take(std::size_t bytes, const char* what);
    // The same for a description that costs something to make (a formatted string):
    // describe() is called only when the request is refused.
    template <class Describe> static MemoryReservation Take(std::size_t bytes, Describe describe) {
        if (Fits(bytes)) {
            return Take(bytes, static_cast<const char*>(nullptr));
        }
        return Take(bytes, describe().c_str());
    }
    // Whether a request of bytes would be granted now.
    static bool Fits(std::size_t bytes);
    ~MemoryReservation() { Release(); }
    MemoryReservation(MemoryReservation&& other) noexcept
        : bytes(std::exchange(other.bytes, 0)), held(std::exchange(other.held, false)) {}
    MemoryReservation& operator=(MemoryReservation&& other) noexcept {
        if (this != &other) {
            Release();
            bytes = std::exchange(other.bytes, 0);
            held = std::exchange(other.held, false);
        }
        return *this;
    }
    MemoryReservation(const MemoryReservation&) = delete;
    MemoryReservation& operator=(const MemoryReservation&) = delete;

    bool Held() const { return held; }

private:
    void Release();

    std::size_t bytes = 0;
    bool held = false;
};

} // namespace win

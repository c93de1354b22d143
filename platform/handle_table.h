// A table that gives out handle numbers for owned objects and refuses numbers it did not
// give out or whose object is gone. Shared by the GDI, window, cursor and module tables.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace win {

// A handle number holds a slot index (low 20 bits, plus one so that 0 is never a handle)
// and the slot's generation (high 12 bits). Freed slots are reused oldest first and bump
// their generation, so a stale number is refused for 4096 reuses of its slot.
template <class Object> class HandleTable {
public:
    uint32_t Insert(std::unique_ptr<Object> object) {
        if (!object) {
            return 0;
        }
        uint32_t index;
        if (!freeSlots.empty() && (slots.size() >= kMaxSlots || freeSlots.size() > 64)) {
            index = freeSlots.front();
            freeSlots.pop_front();
        } else if (slots.size() < kMaxSlots) {
            index = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        } else {
            return 0;
        }
        Slot& slot = slots[index];
        slot.object = std::move(object);
        ++live;
        return ((slot.generation & kGenerationMask) << kIndexBits) | (index + 1);
    }

    Object* Find(uint32_t value) const {
        const Slot* slot = SlotFor(value);
        return slot ? slot->object.get() : nullptr;
    }

    std::unique_ptr<Object> Remove(uint32_t value) {
        Slot* slot = const_cast<Slot*>(SlotFor(value));
        if (!slot) {
            return nullptr;
        }
        std::unique_ptr<Object> object = std::move(slot->object);
        slot->generation = (slot->generation + 1) & kGenerationMask;
        freeSlots.push_back(static_cast<uint32_t>(slot - slots.data()));
        --live;
        return object;
    }

    size_t LiveCount() const { return live; }

    // Calls f(handleValue, object) for every live object, in slot order.
    template <class F> void ForEach(F&& f) const {
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].object) {
                f(((slots[i].generation & kGenerationMask) << kIndexBits) |
                      static_cast<uint32_t>(i + 1),
                  *slots[i].object);
            }
        }
    }

private:
    static constexpr uint32_t kIndexBits = 20;
    static constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
    static constexpr uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;
    static constexpr size_t kMaxSlots = kIndexMask - 1;

    struct Slot {
        std::unique_ptr<Object> object;
        uint32_t generation = 0;
    };

    const Slot* SlotFor(uint32_t value) const {
        uint32_t index = value & kIndexMask;
        if (index == 0 || index > slots.size()) {
            return nullptr;
        }
        const Slot& slot = slots[index - 1];
        if (!slot.object || (slot.generation & kGenerationMask) != (value >> kIndexBits)) {
            return nullptr;
        }
        return &slot;
    }

    std::vector<Slot> slots;
    std::deque<uint32_t> freeSlots;
    size_t live = 0;
};

} // namespace win

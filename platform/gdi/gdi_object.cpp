/*
 * Holds the GDI objects in one process-wide handle table, built on first use. Creation inserts
 * here, device contexts adjust selection counts, and deletion comes last. Functions take handles
 * and look them up afresh, so marking or counting an unknown handle does nothing.
 */
#include "platform/gdi/gdi_object.h"

#include "platform/gdi/display.h"
#include "platform/handle_table.h"

namespace win::gdi {
namespace {

struct Objects {
    HandleTable<GdiObject> table;
    size_t stockCount = 0;
};

// The table is never destroyed: objects of other parts (fonts) may refer to services
// that are gone at process exit, so nothing is torn down then.
Objects& TheObjects() {
    static Objects* objects = new Objects();
    return *objects;
}

} // namespace

int GdiObject::Describe(int, void*) const {
    return 0;
}

uint32_t InsertObject(std::unique_ptr<GdiObject> object) {
    return TheObjects().table.Insert(std::move(object));
}

GdiObject* FindObject(uint32_t handle) {
    return TheObjects().table.Find(handle);
}

GdiObject* FindObject(uint32_t handle, ObjectKind kind) {
    GdiObject* object = FindObject(handle);
    return object && object->kind == kind ? object : nullptr;
}

// Does not check selections; DeleteObject refuses held objects before calling this.
bool RemoveObject(uint32_t handle) {
    GdiObject* object = FindObject(handle);
    if (!object || object->stock) {
        return false;
    }
    std::unique_ptr<GdiObject> removed = TheObjects().table.Remove(handle);
    return removed != nullptr;
}

void MarkStock(uint32_t handle) {
    GdiObject* object = FindObject(handle);
    // Counting an object twice would make LiveGdiObjectCount too low.
    if (object && !object->stock) {
        object->stock = true;
        ++TheObjects().stockCount;
    }
}

void AddSelection(uint32_t handle) {
    if (GdiObject* object = FindObject(handle)) {
        ++object->selections;
    }
}

void RemoveSelection(uint32_t handle) {
    GdiObject* object = FindObject(handle);
    // A count of -1 would return to 0 on the next selection, letting DeleteObject destroy a held
    // object.
    if (object && object->selections > 0) {
        --object->selections;
    }
}

size_t LiveGdiObjectCount() {
    const Objects& objects = TheObjects();
    // RemoveObject refuses stock objects, so this unsigned subtraction cannot wrap: 12 live, 10
    // stock gives 2.
    return objects.table.LiveCount() - objects.stockCount;
}

} // namespace win::gdi

// The one table of GDI objects. Every object that a GDI handle names (device contexts
// included) is a GdiObject of some kind, owned by the table; a handle is looked up again
// on every call, so a stale handle, or a handle of the wrong kind, finds nothing and the
// call fails without touching memory.
//
// Ownership rules kept here and in the functions of gdi.h:
// - Stock objects (GetStockObject, and the 1 x 1 monochrome bitmap that every memory
//   device context starts with) are made once, are never deleted, and may be selected
//   into any number of device contexts. DeleteObject on one does nothing and succeeds.
// - selections counts the device contexts that hold an object. An object held by a
//   device context cannot be deleted: DeleteObject refuses it and returns FALSE, and the
//   object stays valid. A bitmap can be held by one device context at a time.
// - Other parts of the GDI (fonts) derive their objects from GdiObject and put them in
//   the table with InsertObject.
#pragma once

#include "platform/windef.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace win::gdi {

enum class ObjectKind { DeviceContext, Pen, Brush, Bitmap, Region, Palette, Font };

class GdiObject {
public:
    explicit GdiObject(ObjectKind objectKind) : kind(objectKind) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    // What GetObject copies out for this object: at most size bytes into buffer, returning
    // the number of bytes written; with a null buffer, the size of the full description.
    // 0 when the kind has nothing to describe.
    virtual int Describe(int size, void* buffer) const;

    const ObjectKind kind;
    bool stock = false;
    int selections = 0;
};

// Puts an object in the table and returns its handle value, or 0 when the table is full
// or object is null.
uint32_t InsertObject(std::unique_ptr<GdiObject> object);

// The object behind a handle value, or nullptr when there is none of that kind.
GdiObject* FindObject(uint32_t handle);
GdiObject* FindObject(uint32_t handle, ObjectKind kind);

template <class T> T* Find(uint32_t handle) {
    return static_cast<T*>(FindObject(handle, T::Kind));
}

// Removes and destroys an object; false when the handle names nothing.
bool RemoveObject(uint32_t handle);

// Makes an object a stock object: excluded from LiveGdiObjectCount and never deleted.
void MarkStock(uint32_t handle);

// Selection bookkeeping of a device context that starts or stops holding an object;
// both accept 0 and unknown handles.
void AddSelection(uint32_t handle);
void RemoveSelection(uint32_t handle);

} // namespace win::gdi

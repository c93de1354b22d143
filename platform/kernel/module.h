// Loaded modules and the resources they carry. A module (the plug-in, or a test that
// stands in for it) registers itself with its DOS file name and its numbered resources;
// LoadCursor and LoadBitmap then find them by module handle and number.
#pragma once

#include "platform/windef.h"

#include <cstdint>
#include <span>
#include <string>

namespace win {

enum class ResourceType { Cursor, Bitmap };

// The bytes of one numbered resource, laid out as in a Windows executable:
// - Cursor: WORD hot-spot x, WORD hot-spot y (little-endian), then a 1-bit DIB: a 40-byte
//   BITMAPINFOHEADER whose height is twice the cursor's (XOR mask above AND mask), two
//   RGBQUAD colour entries (black, white), the XOR mask rows bottom-up, then the AND mask
//   rows bottom-up, each row padded to 4 bytes.
// - Bitmap: a packed DIB: BITMAPINFOHEADER, colour table, rows bottom-up.
struct ResourceEntry {
    ResourceType type;
    int id;
    std::span<const uint8_t> data;
};

// Registers a module under a DOS path such as "C:\\NETSCAPE\\PLUGINS\\NPQVN16.DLL". The
// resource list must outlive the registration. Registering the same path again returns the
// existing handle.
HINSTANCE RegisterModule(const char* dosFileName, std::span<const ResourceEntry> resources);
void UnregisterModule(HINSTANCE module);

// The resource of that type and number, or nullptr.
const ResourceEntry* FindModuleResource(HINSTANCE module, ResourceType type, int id);

// Copies the module's DOS file name, cut to fit, and returns its length; 0 for an unknown
// module.
DWORD GetModuleFileName(HINSTANCE module, char* buffer, DWORD size);

} // namespace win

/*
 * Maps module handles to a DOS file name and a list of resources, all kept in one table.
 * Registration comes first; the lookups then go from handle to module to entry, and an unknown
 * handle yields nullptr or 0.
 */
#include "platform/kernel/module.h"

#include "platform/handle_table.h"

#include <cstring>
#include <vector>

namespace win {
namespace {

struct Module {
    std::string fileName;
    std::span<const ResourceEntry> resources;
};

HandleTable<Module>& Modules() {
    static HandleTable<Module> table;
    return table;
}

} // namespace

HINSTANCE RegisterModule(const char* dosFileName, std::span<const ResourceEntry> resources) {
    std::string name = dosFileName ? dosFileName : "";
    uint32_t existing = 0;
    Modules().ForEach([&](uint32_t value, const Module& module) {
        // The comparison is exact, so a path that differs in letter case becomes a second module.
        if (module.fileName == name) {
            existing = value;
        }
    });
    if (existing) {
        // The handle stays the same, but lookups now search the new list.
        Modules().Find(existing)->resources = resources;
        return HINSTANCE(existing);
    }
    auto module = std::make_unique<Module>();
    module->fileName = std::move(name);
    module->resources = resources;
    return HINSTANCE(Modules().Insert(std::move(module)));
}

void UnregisterModule(HINSTANCE module) { Modules().Remove(module.value); }

const ResourceEntry* FindModuleResource(HINSTANCE module, ResourceType type, int id) {
    const Module* found = Modules().Find(module.value);
    if (!found) {
        return nullptr;
    }
    for (const ResourceEntry& entry : found->resources) {
        if (entry.type == type && entry.id == id) {
            // Points into the list the registrant passed, not into a copy, so it is valid while
            // that list lives.
            return &entry;
        }
    }
    return nullptr;
}

DWORD GetModuleFileName(HINSTANCE module, char* buffer, DWORD size) {
    const Module* found = Modules().Find(module.value);
    if (!found || !buffer || size == 0) {
        return 0;
    }
    // One byte is kept for the NUL: with size 4, "C:\A.DLL" is cut to "C:\" and the result is 3.
    // The test for size 0 above keeps size - 1 from wrapping.
    size_t length = std::min<size_t>(found->fileName.size(), size - 1);
    std::memcpy(buffer, found->fileName.data(), length);
    buffer[length] = '\0';
    return static_cast<DWORD>(length);
}

} // namespace win

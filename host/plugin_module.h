// The plug-in module as the browser holds it: a loadable module found by the MIME type or
// file extension it registers, or the plug-in linked into the program. Either way the
// browser reaches it only through its entry points.
#pragma once

#include "src/plugin/npapi.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::host {

struct PluginEntryPoints {
    NPError (*getEntryPoints)(NPPluginFuncs*) = nullptr;
    NPError (*initialize)(NPNetscapeFuncs*) = nullptr;
    NPError (*shutdown)() = nullptr;
    // The registration in the form "type:extension,extension:description;type:...";
    // optional.
    const char* (*describe)() = nullptr;

    bool IsComplete() const { return getEntryPoints && initialize && shutdown; }
};

struct MimeRegistration {
    std::string mimeType;
    std::vector<std::string> extensions;
    std::string description;
};

// Reads a registration; entries without a MIME type are skipped.
std::vector<MimeRegistration> ParseMimeDescription(std::string_view description);

class PluginModule {
public:
    PluginModule() = default;
    ~PluginModule();
    PluginModule(PluginModule&& other) noexcept;
    PluginModule& operator=(PluginModule&& other) noexcept;
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Loads a module file and looks its entry points up by name. On failure the module is
    // empty and error says why.
    static PluginModule Load(const std::filesystem::path& file, std::string* error);
    // The first module of the folder, in file name order, whose registration names the
    // MIME type ("video/qvn") or the file extension (".qvn" or "qvn"), compared without
    // regard to case. Modules that do not are unloaded again.
    static PluginModule Find(const std::filesystem::path& folder, std::string_view typeOrExtension,
                             std::string* error);
    // A plug-in linked into the program (see linked_plugin.h).
    static PluginModule Linked(const PluginEntryPoints& entryPoints);

    bool IsValid() const { return entryPoints.IsComplete(); }
    bool IsLoadedFromFile() const { return handle != nullptr; }
    const PluginEntryPoints& EntryPoints() const { return entryPoints; }
    const std::filesystem::path& File() const { return file; }
    std::vector<MimeRegistration> Registrations() const;
    bool Registers(std::string_view typeOrExtension) const;

private:
    void Unload();

    void* handle = nullptr;
    std::filesystem::path file;
    PluginEntryPoints entryPoints;
};

} // namespace qvn::host

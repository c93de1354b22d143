/*
 * Loads plug-in modules, finds the one that registers a given type or extension, and owns the
 * library handle behind it. Load opens a file and looks up its entry points. Find loads a folder's
 * candidates in turn and asks Registers, which reads the module's own description through
 * Registrations and ParseMimeDescription. Moving a PluginModule hands its handle over, so the
 * library is closed once, by the last holder.
 */
#include "host/plugin_module.h"

#include <algorithm>
#include <cctype>
#include <dlfcn.h>
#include <system_error>
#include <utility>

namespace qvn::host {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Yields at least one part, even for empty text, so callers may read the first part unchecked.
// Neighbouring separators give empty parts: "a,,b" splits into "a", "" and "b". The parts are
// views into the text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// Null when the library does not export the name; Load relies on this for its completeness check.
template <class Function> Function Symbol(void* handle, const char* name) {
    return reinterpret_cast<Function>(dlsym(handle, name));
}

} // namespace

std::vector<MimeRegistration> ParseMimeDescription(std::string_view description) {
    std::vector<MimeRegistration> registrations;
    for (std::string_view entry : Split(description, ';')) {
        std::vector<std::string_view> fields = Split(entry, ':');
        MimeRegistration registration;
        registration.mimeType = Trimmed(fields[0]);
        if (registration.mimeType.empty()) {
            // An entry without a type is dropped, which also covers the empty part after a closing
            // semicolon.
            continue;
        }
        if (fields.size() > 1) {
            for (std::string_view extension : Split(fields[1], ',')) {
                extension = Trimmed(extension);
                if (!extension.empty()) {
                    registration.extensions.emplace_back(extension);
                }
            }
        }
        if (fields.size() > 2) {
            // The description may itself hold colons.
            const size_t start = fields[0].size() + fields[1].size() + 2;
            // Cuts from the entry itself, since Split broke the text at its later colons. For
            // "video/qvn:qvn:Qvn: a player" the start is 9 + 3 + 2 = 14, which leaves "Qvn: a
            // player".
            registration.description = Trimmed(entry.substr(std::min(start, entry.size())));
        }
        registrations.push_back(std::move(registration));
    }
    return registrations;
}

PluginModule::~PluginModule() {
    Unload();
}

PluginModule::PluginModule(PluginModule&& other) noexcept
    : handle(std::exchange(other.handle, nullptr)), file(std::move(other.file)),
      entryPoints(std::exchange(other.entryPoints, {})) {}

PluginModule& PluginModule::operator=(PluginModule&& other) noexcept {
    // Without this test a self-move would close the library and lose its entry points.
    if (this != &other) {
        Unload();
        handle = std::exchange(other.handle, nullptr);
        file = std::move(other.file);
        entryPoints = std::exchange(other.entryPoints, {});
    }
    return *this;
}

void PluginModule::Unload() {
    if (handle) {
        dlclose(handle);
        handle = nullptr;
    }
    // The pointers lead into the library just closed, so they must not outlive it. For a linked
    // module, which has no handle, this is the whole of unloading.
    entryPoints = {};
}

PluginModule PluginModule::Load(const std::filesystem::path& file, std::string* error) {
    PluginModule module;
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the plug-in's names from serving libraries loaded later.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            // dlerror clears its message when read, so the one result is kept for both the test
            // and the text.
            const char* reason = dlerror();
            *error = reason ? reason : "the module cannot be loaded";
        }
        return module;
    }
    // The module takes the handle before the exports are checked, so the early return below closes
    // the library through its destructor.
    module.handle = handle;
    module.file = file;
    module.entryPoints.getEntryPoints =
        Symbol<NPError (*)(NPPluginFuncs*)>(handle, "NP_GETENTRYPOINTS");
    module.entryPoints.initialize = Symbol<NPError (*)(NPNetscapeFuncs*)>(handle, "NP_INITIALIZE");
    module.entryPoints.shutdown = Symbol<NPError (*)()>(handle, "NP_SHUTDOWN");
    module.entryPoints.describe = Symbol<const char* (*)()>(handle, "NP_GetMIMEDescription");
    if (!module.entryPoints.IsComplete()) {
        if (error) {
            *error = file.string() + " does not export NP_GETENTRYPOINTS, NP_INITIALIZE and "
                                     "NP_SHUTDOWN";
        }
        return PluginModule();
    }
    return module;
}

PluginModule PluginModule::Find(const std::filesystem::path& folder,
                                std::string_view typeOrExtension, std::string* error) {
    std::vector<std::filesystem::path> candidates;
    std::error_code listing;
    // A listing error ends the loop and is reported below, so a folder read only in part is never
    // searched.
    for (std::filesystem::directory_iterator it(folder, listing), end; !listing && it != end;
         it.increment(listing)) {
        if (it->path().extension() == ".so" && it->is_regular_file(listing)) {
            candidates.push_back(it->path());
        }
    }
    if (listing) {
        if (error) {
            *error = folder.string() + ": " + listing.message();
        }
        return PluginModule();
    }
    // Directory order is unspecified; sorting makes the choice repeatable when several modules
    // register the same type.
    std::sort(candidates.begin(), candidates.end());
    for (const std::filesystem::path& candidate : candidates) {
        // A candidate that fails to load is passed over without a message, and one that does not
        // match is unloaded at the end of its turn.
        PluginModule module = Load(candidate, nullptr);
        if (module.IsValid() && module.Registers(typeOrExtension)) {
            return module;
        }
    }
    if (error) {
        *error = "no plug-in in " + folder.string() + " registers " + std::string(typeOrExtension);
    }
    return PluginModule();
}

PluginModule PluginModule::Linked(const PluginEntryPoints& entryPoints) {
    PluginModule module;
    module.entryPoints = entryPoints;
    return module;
}

std::vector<MimeRegistration> PluginModule::Registrations() const {
    // A module without a description function registers nothing, so Find passes it over.
    const char* description = entryPoints.describe ? entryPoints.describe() : nullptr;
    return description ? ParseMimeDescription(description) : std::vector<MimeRegistration>{};
}

bool PluginModule::Registers(std::string_view typeOrExtension) const {
    // Only the extension comparison drops a leading dot: ".qvn" and "QVN" both match a registered
    // "qvn", while a MIME type is compared as given. An empty query matches nothing, because empty
    // types and extensions were left out in parsing.
    std::string_view extension = typeOrExtension;
    if (!extension.empty() && extension.front() == '.') {
        extension.remove_prefix(1);
    }
    for (const MimeRegistration& registration : Registrations()) {
        if (SameIgnoringCase(registration.mimeType, typeOrExtension)) {
            return true;
        }
        for (const std::string& registered : registration.extensions) {
            if (SameIgnoringCase(registered, extension)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace qvn::host

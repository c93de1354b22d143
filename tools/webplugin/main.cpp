// qvnwebplugin MODULE TEMPLATE OUT
//
// Reads the plug-in's registration (its version resource) out of the module file MODULE
// without loading it, as a browser did when it looked through its plug-in folder, and
// writes TEMPLATE to OUT with the line holding the marker @QVN_REGISTRATION@ replaced by
// the registration as a JavaScript object: the MIME type, its suffixes and description,
// the version, and the plug-in's name and file name as the original module was called.
#include "host/module_section.h"
#include "src/plugin/registration.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

constexpr const char* Marker = "@QVN_REGISTRATION@";

std::string Find(const std::vector<VersionString>& strings, std::string_view key) {
    for (const VersionString& entry : strings) {
        if (entry.key == key) {
            return entry.value;
        }
    }
    return {};
}

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    constexpr const char* usage =
        "usage: qvnwebplugin MODULE TEMPLATE OUT\n"
        "Writes the web player's loader TEMPLATE to OUT with the registration of the plug-in\n"
        "module MODULE in place of the line marked @QVN_REGISTRATION@.\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage;
        return 0;
    }
    if (argc != 4) {
        std::cerr
            << "qvnwebplugin: expected MODULE TEMPLATE OUT\nRun 'qvnwebplugin --help' for usage.\n";
        return 2;
    }
    const std::string module = argv[1];
    const auto resource = qvn::host::ReadModuleSection(module, VersionResourceSection);
    if (!resource) {
        std::cerr << "qvnwebplugin: " << module << ": no version resource in the module\n";
        return 1;
    }
    const std::vector<VersionString> strings = ReadVersionStrings(*resource);
    const std::string type = Find(strings, "MIMEType");
    if (type.empty()) {
        std::cerr << "qvnwebplugin: " << module << ": the version resource names no MIME type\n";
        return 1;
    }
    // The original module file was the DLL of the same name.
    const std::string stem = Upper(std::filesystem::path(module).stem().string());
    const nlohmann::json registration = {
        {"type", type},
        {"suffixes", Find(strings, "FileExtents")},
        {"description", Find(strings, "FileOpenName")},
        {"version", Find(strings, "FileVersion")},
        {"name", stem},
        {"filename", stem + ".DLL"},
    };

    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "qvnwebplugin: " << argv[2] << ": cannot be read\n";
        return 1;
    }
    std::ostringstream out;
    std::string line;
    bool replaced = false;
    while (std::getline(in, line)) {
        const size_t at = line.find(Marker);
        if (at != std::string::npos && !replaced) {
            const size_t start = line.find_first_not_of(' ');
            out << line.substr(0, start) << "const REGISTRATION = " << registration.dump() << ";\n";
            replaced = true;
            continue;
        }
        out << line << "\n";
    }
    if (!replaced) {
        std::cerr << "qvnwebplugin: " << argv[2] << ": no line marked " << Marker << "\n";
        return 1;
    }
    std::ofstream written(argv[3], std::ios::binary);
    written << out.str();
    if (!written) {
        std::cerr << "qvnwebplugin: " << argv[3] << ": cannot be written\n";
        return 1;
    }
    return 0;
}

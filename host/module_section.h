// Reads one named section out of a 64-bit ELF module file, the way a host finds the
// plug-in's version resource in the module file without loading it, as a browser read the
// version resource of a plug-in it had not loaded yet. Header-only: native hosts and tools
// use it; the web build never reads module files.
#pragma once

#include <cstdint>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace qvn::host {

// The bytes of the section, or nothing when the file is not a 64-bit ELF file or has no
// section of that name inside its bounds.
inline std::optional<std::vector<uint8_t>> ReadModuleSection(const std::string& path,
                                                             const std::string& name) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    auto within = [&](uint64_t offset, uint64_t size) {
        return offset <= bytes.size() && size <= bytes.size() - offset;
    };
    Elf64_Ehdr header;
    if (!within(0, sizeof header)) {
        return std::nullopt;
    }
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr)) {
        return std::nullopt;
    }
    auto section = [&](unsigned index) -> std::optional<Elf64_Shdr> {
        uint64_t offset = header.e_shoff + uint64_t{index} * sizeof(Elf64_Shdr);
        if (index >= header.e_shnum || !within(offset, sizeof(Elf64_Shdr))) {
            return std::nullopt;
        }
        Elf64_Shdr entry;
        std::memcpy(&entry, bytes.data() + offset, sizeof entry);
        return entry;
    };
    std::optional<Elf64_Shdr> names = section(header.e_shstrndx);
    if (!names || !within(names->sh_offset, names->sh_size)) {
        return std::nullopt;
    }
    for (unsigned index = 0; index < header.e_shnum; ++index) {
        std::optional<Elf64_Shdr> entry = section(index);
        if (!entry || entry->sh_name >= names->sh_size) {
            continue;
        }
        const char* start = reinterpret_cast<const char*>(bytes.data() + names->sh_offset);
        std::string sectionName(start + entry->sh_name,
                                strnlen(start + entry->sh_name, names->sh_size - entry->sh_name));
        if (sectionName == name && within(entry->sh_offset, entry->sh_size)) {
            return std::vector<uint8_t>(bytes.begin() + static_cast<long>(entry->sh_offset),
                                        bytes.begin() +
                                            static_cast<long>(entry->sh_offset + entry->sh_size));
        }
    }
    return std::nullopt;
}

} // namespace qvn::host

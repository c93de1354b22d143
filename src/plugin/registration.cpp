#include "src/plugin/registration.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::size_t AlignedToFour(std::size_t offset) {
    return (offset + 3) & ~std::size_t{3};
}

// Writes version-information blocks into a fixed buffer at compile time. Writing past the
// buffer is a compile-time error, which is how the exact size is found: a first pass into a
// roomy buffer measures, the second fills a buffer of that size.
template <std::size_t Capacity> struct BlockWriter {
    std::array<uint8_t, Capacity> bytes{};
    std::size_t size = 0;

    constexpr void Byte(uint8_t value) { bytes.at(size++) = value; }
    constexpr void Word(uint16_t value) {
        Byte(static_cast<uint8_t>(value));
        Byte(static_cast<uint8_t>(value >> 8));
    }
    constexpr void Dword(uint32_t value) {
        Word(static_cast<uint16_t>(value));
        Word(static_cast<uint16_t>(value >> 16));
    }
    constexpr void Text(std::string_view text) {
        for (char c : text) {
            Byte(static_cast<uint8_t>(c));
        }
        Byte(0);
    }
    constexpr void Align() {
        while (size % 4 != 0) {
            Byte(0);
        }
    }
    // Starts a block at the next 4-byte boundary; returns where it starts, for End.
    constexpr std::size_t Begin(std::string_view key, uint16_t valueLength) {
        Align();
        std::size_t start = size;
        Word(0);
        Word(valueLength);
        Text(key);
        Align();
        return start;
    }
    constexpr void End(std::size_t start) {
        std::size_t length = size - start;
        bytes.at(start) = static_cast<uint8_t>(length);
        bytes.at(start + 1) = static_cast<uint8_t>(length >> 8);
    }
    constexpr void String(std::string_view key, std::string_view value) {
        std::size_t start = Begin(key, static_cast<uint16_t>(value.size() + 1));
        Text(value);
        End(start);
    }
};

constexpr std::string_view StringTableKey = "040904E4";
constexpr uint16_t LanguageUsEnglish = 0x0409;
constexpr uint16_t CodePageWindowsLatin1 = 0x04E4;
constexpr std::size_t FixedInfoSize = 52;

template <std::size_t Capacity> constexpr BlockWriter<Capacity> WriteVersionResource() {
    BlockWriter<Capacity> out;
    std::size_t root = out.Begin("VS_VERSION_INFO", FixedInfoSize);
    out.Dword(VersionSignature);
    out.Dword(0x00010000); // structure version 1.0
    out.Dword(0x00010005); // file version 1.5
    out.Dword(0x00000000); //              .0.0
    out.Dword(0x00010005); // product version, the same
    out.Dword(0x00000000);
    out.Dword(0x0000003F); // every flag bit is meaningful ...
    out.Dword(0x00000000); // ... and none is set: a release build
    out.Dword(VOS_DOS_WINDOWS16);
    out.Dword(VFT_DLL);
    out.Dword(0); // no subtype
    out.Dword(0); // no file date
    out.Dword(0);

    std::size_t stringInfo = out.Begin("StringFileInfo", 0);
    std::size_t table = out.Begin(StringTableKey, 0);
    out.String("MIMEType", RegisteredMimeType);
    out.String("FileExtents", RegisteredFileExtents);
    out.String("FileOpenName", RegisteredFileOpenName);
    out.String("FileVersion", RegisteredFileVersion);
    out.End(table);
    out.End(stringInfo);

    std::size_t varInfo = out.Begin("VarFileInfo", 0);
    std::size_t translation = out.Begin("Translation", 4);
    out.Word(LanguageUsEnglish);
    out.Word(CodePageWindowsLatin1);
    out.End(translation);
    out.End(varInfo);
    out.End(root);
    return out;
}

constexpr std::size_t VersionResourceSize = WriteVersionResource<4096>().size;

// Kept in the module file under its own section name, and kept even though no code of the
// module reads it through this name.
[[gnu::used, gnu::section(".qvn.version")]] constexpr std::array<uint8_t, VersionResourceSize>
    VersionResourceBytes = WriteVersionResource<VersionResourceSize>().bytes;

// One block of a resource, with its bounds checked against the bytes around it.
struct Block {
    std::string_view key;
    std::span<const uint8_t> value;
    std::span<const uint8_t> children;
};

uint16_t ReadWordLE(std::span<const uint8_t> bytes, std::size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

uint32_t ReadDwordLE(std::span<const uint8_t> bytes, std::size_t offset) {
    return ReadWordLE(bytes, offset) | (static_cast<uint32_t>(ReadWordLE(bytes, offset + 2)) << 16);
}

// The block at the start of the bytes, or nothing when its lengths or key do not fit.
std::optional<Block> ReadBlock(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4) {
        return std::nullopt;
    }
    std::size_t length = ReadWordLE(bytes, 0);
    std::size_t valueLength = ReadWordLE(bytes, 2);
    if (length < 4 || length > bytes.size()) {
        return std::nullopt;
    }
    std::span<const uint8_t> block = bytes.first(length);
    std::size_t keyEnd = 4;
    while (keyEnd < length && block[keyEnd] != 0) {
        ++keyEnd;
    }
    if (keyEnd == length) {
        return std::nullopt;
    }
    std::string_view key(reinterpret_cast<const char*>(block.data() + 4), keyEnd - 4);
    std::size_t valueStart = AlignedToFour(keyEnd + 1);
    if (valueStart > length || valueLength > length - valueStart) {
        return std::nullopt;
    }
    std::size_t childrenStart = std::min(AlignedToFour(valueStart + valueLength), length);
    return Block{key, block.subspan(valueStart, valueLength), block.subspan(childrenStart)};
}

// Calls visit for each child block, in order, until one does not fit.
template <class Visit> void ForEachChild(std::span<const uint8_t> children, Visit visit) {
    std::size_t offset = 0;
    while (offset < children.size()) {
        std::optional<Block> child = ReadBlock(children.subspan(offset));
        if (!child) {
            return;
        }
        visit(*child);
        offset = AlignedToFour(offset + ReadWordLE(children, offset));
    }
}

std::optional<Block> RootBlock(std::span<const uint8_t> resource) {
    std::optional<Block> root = ReadBlock(resource);
    if (!root || root->key != "VS_VERSION_INFO") {
        return std::nullopt;
    }
    return root;
}

} // namespace

extern "C" const char* NP_GetMIMEDescription() {
    return "video/qvn:qvn:Quivern Animation (*.qvn)";
}

std::span<const uint8_t> VersionResource() {
    return VersionResourceBytes;
}

std::optional<FixedVersionInfo> ReadFixedVersionInfo(std::span<const uint8_t> resource) {
    std::optional<Block> root = RootBlock(resource);
    if (!root || root->value.size() < FixedInfoSize) {
        return std::nullopt;
    }
    FixedVersionInfo info;
    info.signature = ReadDwordLE(root->value, 0);
    info.fileVersionHigh = ReadDwordLE(root->value, 8);
    info.fileVersionLow = ReadDwordLE(root->value, 12);
    info.fileOs = ReadDwordLE(root->value, 32);
    info.fileType = ReadDwordLE(root->value, 36);
    return info;
}

std::vector<VersionString> ReadVersionStrings(std::span<const uint8_t> resource) {
    std::vector<VersionString> strings;
    std::optional<Block> root = RootBlock(resource);
    if (!root) {
        return strings;
    }
    ForEachChild(root->children, [&](const Block& info) {
        if (info.key != "StringFileInfo") {
            return;
        }
        ForEachChild(info.children, [&](const Block& table) {
            ForEachChild(table.children, [&](const Block& entry) {
                // The value is NUL-terminated inside its declared length.
                std::string_view value(reinterpret_cast<const char*>(entry.value.data()),
                                       entry.value.size());
                value = value.substr(0, value.find('\0'));
                strings.push_back(
                    {std::string(table.key), std::string(entry.key), std::string(value)});
            });
        });
    });
    return strings;
}

std::vector<std::pair<uint16_t, uint16_t>> ReadTranslations(std::span<const uint8_t> resource) {
    std::vector<std::pair<uint16_t, uint16_t>> translations;
    std::optional<Block> root = RootBlock(resource);
    if (!root) {
        return translations;
    }
    ForEachChild(root->children, [&](const Block& info) {
        if (info.key != "VarFileInfo") {
            return;
        }
        ForEachChild(info.children, [&](const Block& entry) {
            if (entry.key != "Translation") {
                return;
            }
            for (std::size_t offset = 0; offset + 4 <= entry.value.size(); offset += 4) {
                translations.emplace_back(ReadWordLE(entry.value, offset),
                                          ReadWordLE(entry.value, offset + 2));
            }
        });
    });
    return translations;
}

// The data by which a browser recognises the plug-in without running it.
//
// The version resource keeps the 16-bit Windows version-information layout: every block is
// a 16-bit length (of the block with its children), a 16-bit value length, a NUL-terminated
// 8-bit key, the value aligned to 4 bytes, then the children, each aligned to 4 bytes. All
// words are little-endian. The root block "VS_VERSION_INFO" holds the fixed part (a
// VS_FIXEDFILEINFO record: a dynamic-link library for 16-bit Windows, file version 1.5.0.0)
// and the children "StringFileInfo" (one string table "040904E4": US English, Windows
// Latin-1) and "VarFileInfo" (its "Translation" value 0x0409, 0x04E4).
//
// In the loadable module the resource's bytes sit in the section ".qvn.version" of the
// module file, where a host finds them as the browser found the version resource in the
// original module; NP_GetMIMEDescription gives the same registration in the form that
// browsers on Unix-like systems ask of a plug-in.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr std::string_view RegisteredMimeType = "video/qvn";
inline constexpr std::string_view RegisteredFileExtents = "qvn";
inline constexpr std::string_view RegisteredFileOpenName = "Quivern Animation (*.qvn)";
inline constexpr std::string_view RegisteredFileVersion = "1.5.0.0";
inline constexpr const char* VersionResourceSection = ".qvn.version";

// "MIME type:extensions:description", one entry, no list separators.
extern "C" [[gnu::visibility("default")]] const char* NP_GetMIMEDescription();

std::span<const uint8_t> VersionResource();

// Values of VS_FIXEDFILEINFO that tell what the module is.
constexpr uint32_t VersionSignature = 0xFEEF04BD;
constexpr uint32_t VOS_DOS_WINDOWS16 = 0x00010001;
constexpr uint32_t VFT_DLL = 0x00000002;

struct FixedVersionInfo {
    uint32_t signature = 0;
    uint32_t fileVersionHigh = 0;
    uint32_t fileVersionLow = 0;
    uint32_t fileOs = 0;
    uint32_t fileType = 0;
};

// Readers of a version resource, for hosts and checks. They walk only inside the bytes
// given and inside the lengths each block declares; a damaged resource gives nothing.
std::optional<FixedVersionInfo> ReadFixedVersionInfo(std::span<const uint8_t> resource);
struct VersionString {
    std::string table; // the string table's key, such as "040904E4"
    std::string key;
    std::string value;
};
// Every string of every string table, in resource order.
std::vector<VersionString> ReadVersionStrings(std::span<const uint8_t> resource);
// Every (language, code page) pair of the "Translation" value.
std::vector<std::pair<uint16_t, uint16_t>> ReadTranslations(std::span<const uint8_t> resource);

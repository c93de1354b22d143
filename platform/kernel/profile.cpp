/*
 * Looks up settings by reading the whole INI file afresh on each request, so nothing is cached and
 * edits to the file show at the next call. The text is cut at the end mark, scanned for one
 * section, and the section's entries are then searched for a key or listed by name. Entries are
 * views into the file's text, which has to stay alive until the answer has been copied to the
 * caller's buffer. Whatever cannot be found along the way ends in the caller's default.
 */
#include "platform/kernel/profile.h"

#include "platform/kernel/dos_path.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {
namespace {

// Windows 3.1 could not edit INI files above 64 KB; far larger files are not settings but
// something else under the name, and are read as missing.
constexpr std::streamoff kMaxProfileBytes = 4 * 1024 * 1024;
constexpr char kEndOfFile = 0x1A;

std::string& WindowsDirectory() {
    static std::string directory = "C:\\WINDOWS";
    return directory;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> ReadProfileFile(const char* fileName) {
    std::string dosPath = fileName ? fileName : "";
    // A bare name is taken from the Windows directory: "WIN.INI" becomes "C:\WINDOWS\WIN.INI". A
    // name with a colon or slash, such as "SUB\A.INI", goes to the drive mapping as it stands.
    if (dosPath.find_first_of(":\\/") == std::string::npos) {
        dosPath = WindowsDirectory() + "\\" + dosPath;
    }
    dos::HostPath hostPath = dos::MapDosPath(dosPath);
    if (!hostPath) {
        return std::nullopt;
    }
    std::ifstream file(hostPath.path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    file.seekg(0, std::ios::end);
    std::streamoff length = file.tellg();
    // Checked before the string is allocated; a negative length means that tellg failed.
    if (length < 0 || length > kMaxProfileBytes) {
        return std::nullopt;
    }
    file.seekg(0, std::ios::beg);
    std::string contents(static_cast<size_t>(length), '\0');
    if (!file.read(contents.data(), length)) {
        return std::nullopt;
    }
    if (size_t end = contents.find(kEndOfFile); end != std::string::npos) {
        contents.resize(end);
    }
    return contents;
}

// Both views point into the contents given to FindSection and dangle once that string is gone.
struct Entry {
    std::string_view key;
    std::string_view value;
};

// The entries of the first section of that name, in file order; nullopt when the file has
// no such section.
std::optional<std::vector<Entry>> FindSection(std::string_view contents, std::string_view name) {
    std::optional<std::vector<Entry>> entries;
    bool inSection = false;
    while (!contents.empty()) {
        size_t lineEnd = contents.find('\n');
        std::string_view line = contents.substr(0, lineEnd);
        contents.remove_prefix(lineEnd == std::string_view::npos ? contents.size() : lineEnd + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        line = Trim(line);
        // Tested after trimming, so an indented ';' starts a comment too.
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            // The next header ends the section whatever its name, so a later section of the same
            // name adds nothing.
            if (inSection) {
                break;
            }
            std::string_view header = line.substr(1);
            // Without a closing ']' the find gives npos and the rest of the line is the name.
            header = Trim(header.substr(0, header.find(']')));
            if (SameIgnoringCase(header, name)) {
                inSection = true;
                // An empty list, unlike nullopt, says that the section exists: a null key then
                // yields an empty list of names, not the default.
                entries.emplace();
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        std::string_view key = Trim(line.substr(0, equals));
        if (key.empty()) {
            continue;
        }
        std::string_view value = Trim(line.substr(equals + 1));
        // The size test keeps a lone quotation mark from pairing with itself. Blanks inside the
        // marks survive, as trimming came first.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        entries->push_back({key, value});
    }
    return entries;
}

int CopyString(std::string_view text, char* buffer, int size) {
    // Needs size to be at least 1, which GetPrivateProfileString checks before any copying.
    size_t count = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

// Keys "ab" and "cd" with size 10 give "ab", NUL, "cd", NUL, NUL and the result 6. With size 6 the
// second key no longer fits: one character of it is copied, giving "ab", NUL, "c", NUL, NUL and
// the result 4.
int CopyKeyList(const std::vector<Entry>& entries, char* buffer, int size) {
    size_t capacity = static_cast<size_t>(size);
    size_t used = 0;
    for (const Entry& entry : entries) {
        // Each name needs its own NUL, and the list one more after the last.
        if (used + entry.key.size() + 2 > capacity) {
            if (capacity < 2) {
                buffer[0] = '\0';
                return 0;
            }
            // After a key that fitted exactly, used can be capacity - 1; the min then makes room 0
            // instead of letting the subtraction wrap.
            size_t room = capacity - 2 - std::min(used, capacity - 2);
            std::memcpy(buffer + used, entry.key.data(), room);
            buffer[capacity - 2] = '\0';
            buffer[capacity - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + used, entry.key.data(), entry.key.size());
        used += entry.key.size();
        buffer[used++] = '\0';
    }
    buffer[used] = '\0';
    // An empty list also ends in two NULs where the buffer has room for them.
    if (used == 0 && capacity > 1) {
        buffer[1] = '\0';
    }
    return static_cast<int>(used);
}

std::string_view DefaultWithoutTrailingBlanks(const char* defaultValue) {
    std::string_view text = defaultValue ? defaultValue : "";
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName) {
    if (!buffer || size <= 0) {
        return 0;
    }
    std::optional<std::string> contents = ReadProfileFile(fileName);
    std::optional<std::vector<Entry>> entries;
    // A null section skips the search and gets the default.
    if (contents && section) {
        entries = FindSection(*contents, section);
    }
    if (entries) {
        if (!key) {
            return CopyKeyList(*entries, buffer, size);
        }
        for (const Entry& entry : *entries) {
            if (SameIgnoringCase(entry.key, key)) {
                return CopyString(entry.value, buffer, size);
            }
        }
    }
    return CopyString(DefaultWithoutTrailingBlanks(defaultValue), buffer, size);
}

int GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     int size) {
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
}

UINT GetWindowsDirectory(char* buffer, UINT size) {
    const std::string& directory = WindowsDirectory();
    // "C:\WINDOWS" has 10 characters: a buffer of 11 or more receives it and the result is 10,
    // while a smaller or null one gets the result 11.
    if (!buffer || directory.size() + 1 > size) {
        if (buffer && size > 0) {
            buffer[0] = '\0';
        }
        return static_cast<UINT>(directory.size() + 1);
    }
    std::memcpy(buffer, directory.c_str(), directory.size() + 1);
    return static_cast<UINT>(directory.size());
}

void SetWindowsDirectory(const char* dosPath) {
    std::string directory = dosPath ? dosPath : "";
    // ReadProfileFile adds its own backslash when it joins a file name to the directory.
    while (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) {
        directory.pop_back();
    }
    WindowsDirectory() = directory;
}

} // namespace win

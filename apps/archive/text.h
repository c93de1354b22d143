// Small text helpers of the archive reader: header names and URLs are compared in lower
// case, header values trimmed of blanks.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace qvn::archive {

inline std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Without the spaces and tabs around it (and a carriage return at its end).
inline std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

inline bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace qvn::archive

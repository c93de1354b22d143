/*
 * Replaces text within one buffer in two passes: the first counts the matches to learn whether the
 * result fits, the second rewrites the text. Nothing is written until the size check has passed.
 * Neither search nor replacement may point into the buffer, as both are read while it changes.
 */
#include "src/cast/replace_all.h"

#include <cstring>

bool ReplaceAll(char* buffer, size_t capacity, std::string_view search,
                std::string_view replacement) {
    if (!buffer || capacity == 0) {
        return false;
    }
    size_t length = 0;
    while (length < capacity && buffer[length] != '\0') {
        ++length;
    }
    if (length == capacity) {
        return false;
    }
    if (search.empty()) {
        return true;
    }
    std::string_view text(buffer, length);
    size_t count = 0;
    // Matches do not overlap: "aa" occurs once in "aaa".
    for (size_t at = text.find(search); at != std::string_view::npos;
         at = text.find(search, at + search.size())) {
        ++count;
    }
    if (count == 0) {
        return true;
    }
    size_t room = capacity - 1 - length;
    bool grows = replacement.size() > search.size();
    // Dividing avoids an overflowing product. With 4 characters in 8 bytes, room is 3, so two
    // matches may each grow by 1; in 6 bytes room is 1, 1 / 2 gives 0, and the call fails.
    if (grows && replacement.size() - search.size() > room / count) {
        return false;
    }

    // A growing result is written from the front while the text is read from a copy moved
    // to the end of the buffer; the room check keeps the writing behind the reading.
    size_t read = grows ? room : 0;
    if (grows) {
        std::memmove(buffer + read, buffer, length);
    }
    size_t end = read + length;
    size_t write = 0;
    while (read < end) {
        std::string_view rest(buffer + read, end - read);
        size_t at = rest.find(search);
        size_t plain = at == std::string_view::npos ? rest.size() : at;
        // Source and destination can overlap here, which memcpy does not allow.
        std::memmove(buffer + write, buffer + read, plain);
        write += plain;
        read += plain;
        if (at == std::string_view::npos) {
            break;
        }
        read += search.size();
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!replacement.empty()) {
            std::memcpy(buffer + write, replacement.data(), replacement.size());
        }
        write += replacement.size();
    }
    // The loop moves only the text, so the terminator is written anew.
    buffer[write] = '\0';
    return true;
}

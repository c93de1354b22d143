// In-place replacement of every occurrence of one string by another in a zero-terminated
// buffer, as the text cast uses it to turn the stream's lone carriage returns into
// carriage return and line feed.
#pragma once

#include <cstddef>
#include <string_view>

// Replaces the occurrences of search found from left to right, each search resuming after
// the text just inserted, and keeps the buffer zero-terminated. capacity is the size of
// the buffer in bytes, terminating zero included. When the result would not fit, or the
// buffer holds no terminating zero within capacity, the buffer is left as it was and the
// result is false. An empty search string replaces nothing.
bool ReplaceAll(char* buffer, size_t capacity, std::string_view search,
                std::string_view replacement);

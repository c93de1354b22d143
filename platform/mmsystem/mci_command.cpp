/*
 * Cuts a command string into words and compares words without regard to case. One pass from left
 * to right skips blanks and then takes a quoted or a bare word; an unclosed quote discards the
 * words found so far.
 */
#include "platform/mmsystem/mci_command.h"

#include <algorithm>
#include <cctype>

namespace win::mci {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

MCIERROR SplitCommand(std::string_view command, std::vector<std::string>* words) {
    words->clear();
    size_t at = 0;
    while (true) {
        while (at < command.size() && IsBlank(command[at])) {
            ++at;
        }
        if (at == command.size()) {
            break;
        }
        std::string word;
        // A quote counts only at the start of a word: a"b c" gives the two words a"b and c". An
        // empty pair of quotes gives an empty word.
        if (command[at] == '"') {
            size_t close = command.find('"', at + 1);
            if (close == std::string_view::npos) {
                words->clear();
                return MCIERR_NO_CLOSING_QUOTE;
            }
            word.assign(command.substr(at + 1, close - at - 1));
            at = close + 1;
        } else {
            size_t end = at;
            while (end < command.size() && !IsBlank(command[end])) {
                ++end;
            }
            word.assign(command.substr(at, end - at));
            at = end;
        }
        words->push_back(std::move(word));
    }
    return words->empty() ? MCIERR_MISSING_COMMAND_STRING : 0;
}

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Where char is signed, a byte above 127 would reach tolower as a negative value,
               // for which it is undefined.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace win::mci

/*
 * Reads an input script line by line into events sorted by time. Each line is cut into words, the
 * time is read, an "on N" ending is taken off, and the words left must fit the action exactly. The
 * first bad line stops the parse, and the result then holds no events, only the line's number and
 * a message.
 */
#include "host/input_script.h"

#include "platform/user/user.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace qvn::host {
namespace {

// The casts are needed because tolower is undefined for a negative char other than EOF, and bytes
// above 127 can be negative.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The words are views into line, so they are valid only as long as the text behind it. A carriage
// return counts as space, so CRLF files read the same.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) {
            ++at;
        }
        const size_t start = at;
        while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at]))) {
            ++at;
        }
        if (at > start) {
            words.push_back(line.substr(start, at - start));
        }
    }
    return words;
}

// The whole word must be the number: "12ms" stops before the end and is refused, as are an empty
// word and a value too large for the type.
template <class Number> bool ParseNumber(std::string_view word, Number* value) {
    const char* end = word.data() + word.size();
    auto [stop, error] = std::from_chars(word.data(), end, *value);
    return error == std::errc() && stop == end;
}

} // namespace

int VirtualKeyNamed(std::string_view name) {
    struct Named {
        const char* name;
        int key;
    };
    static constexpr Named kNames[] = {
        {"Escape", win::VK_ESCAPE},  {"Esc", win::VK_ESCAPE},      {"Return", win::VK_RETURN},
        {"Enter", win::VK_RETURN},   {"Space", win::VK_SPACE},     {"Tab", win::VK_TAB},
        {"Backspace", win::VK_BACK}, {"Left", win::VK_LEFT},       {"Right", win::VK_RIGHT},
        {"Up", win::VK_UP},          {"Down", win::VK_DOWN},       {"Delete", win::VK_DELETE},
        {"Shift", win::VK_SHIFT},    {"Control", win::VK_CONTROL},
    };
    for (const Named& named : kNames) {
        if (SameIgnoringCase(name, named.name)) {
            return named.key;
        }
    }
    // Virtual keys of letters and digits equal their uppercase ASCII codes, so "a" gives 65. This
    // test comes before the function keys, so a lone "F" is the letter.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        return std::toupper(static_cast<unsigned char>(name[0]));
    }
    int function = 0;
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') &&
        ParseNumber(name.substr(1), &function) && function >= 1 && function <= 12) {
        return win::VK_F1 + function - 1;
    }
    return 0;
}

InputScript ParseInputScript(std::string_view text) {
    InputScript script;
    int lineNumber = 0;
    // Clears the events already read, so a caller never gets half a script. It sees lineNumber by
    // reference and so reports the line being parsed.
    auto fail = [&](std::string message) {
        script.events.clear();
        script.error = InputScriptError{lineNumber, std::move(message)};
        return script;
    };
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::vector<std::string_view> words = Words(line);
        if (words.empty() || words[0].front() == '#') {
            continue;
        }
        InputEvent event;
        if (!ParseNumber(words[0], &event.time)) {
            return fail("the line does not start with a time in milliseconds");
        }
        // Taken off before the arguments are counted: "1250 click 10 20 on 2" has six words, and
        // the four left give click its two arguments.
        if (words.size() >= 4 && words[words.size() - 2] == "on") {
            if (!ParseNumber(words.back(), &event.instance) || event.instance < 1) {
                return fail("\"on\" needs an instance number from 1");
            }
            words.resize(words.size() - 2);
        }
        if (words.size() < 2) {
            return fail("the time is not followed by an action");
        }
        const std::string_view action = words[1];
        const size_t arguments = words.size() - 2;
        auto readPoint = [&]() {
            win::POINT point;
            if (!ParseNumber(words[2], &point.x) || !ParseNumber(words[3], &point.y)) {
                return false;
            }
            event.point = point;
            return true;
        };
        if (action == "click") {
            event.action = InputEvent::Action::Click;
            // The count is tested before readPoint runs, which reads words 2 and 3 without
            // checking that they exist.
            if (arguments != 0 && (arguments != 2 || !readPoint())) {
                return fail("click takes nothing or a point: click X Y");
            }
        } else if (action == "move") {
            event.action = InputEvent::Action::Move;
            if (arguments != 2 || !readPoint()) {
                return fail("move takes a point: move X Y");
            }
        } else if (action == "key") {
            event.action = InputEvent::Action::Key;
            // The assignment is also the test, as VirtualKeyNamed gives 0 for an unknown name.
            if (arguments != 1 || !(event.virtualKey = VirtualKeyNamed(words[2]))) {
                return fail("key takes one key name, such as Escape");
            }
            event.keyName = words[2];
        } else if (action == "close") {
            event.action = InputEvent::Action::Close;
            if (arguments != 0) {
                return fail("close takes nothing");
            }
        } else {
            return fail("unknown action \"" + std::string(action) + "\"");
        }
        script.events.push_back(std::move(event));
    }
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
    return script;
}

} // namespace qvn::host

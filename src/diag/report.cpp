/*
 * The four severity calls collect their arguments and pass them to ShowMessage, which checks the
 * format, formats into a stack buffer and opens the box. ShowPlainMessage skips the formatting and
 * takes its caption from the module's file name.
 */
#include "src/diag/report.h"

#include "platform/windows.h"
#include "src/plugin/module_instance.h"

#include <cstdio>

namespace {

constexpr win::UINT ReportBoxStyle = win::MB_OK | win::MB_ICONEXCLAMATION;

// The name shown when the module's own file name cannot be had.
constexpr const char* FallbackModuleTitle = "NPQVN16";

// Looks at no more than 156 characters, however long the format is: 155 characters with the zero
// at index 155 pass, 156 do not.
bool IsOverlong(const char* format) {
    for (std::size_t length = 0; length <= LongestFormat; ++length) {
        if (format[length] == '\0') {
            return false;
        }
    }
    return true;
}

} // namespace

int ShowMessage(const char* format, va_list arguments, const char* caption) {
    if (!format) {
        format = "";
    }
    if (IsOverlong(format)) {
        // The replacement holds no conversions, so the caller's arguments are left unread.
        format = OverlongFormatText;
    }
    // On the stack rather than from the heap: it cannot fail to be had, and a report made
    // from inside another report's box gets a buffer of its own.
    char text[MessageBufferSize];
    // Keeps the buffer a valid empty string should formatting fail before it writes anything.
    text[0] = '\0';
    std::vsnprintf(text, sizeof text, format, arguments);
    text[MessageBufferSize - 1] = '\0';
    return win::MessageBox(nullptr, text, caption, ReportBoxStyle);
}

int ReportDebugNote(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int result = ShowMessage(format, arguments, "Debug Note");
    va_end(arguments);
    return result;
}

int ReportWarning(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int result = ShowMessage(format, arguments, "Warning");
    va_end(arguments);
    return result;
}

int ReportError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int result = ShowMessage(format, arguments, "Error");
    va_end(arguments);
    return result;
}

void ReportFatal(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    ShowMessage(format, arguments, "Fatal");
    va_end(arguments);
    win::AbnormalTermination();
}

std::string TitleFromFileName(std::string_view fileName) {
    // The colon counts as a separator too, so "C:NAME.DLL" gives "NAME".
    std::size_t folderEnd = fileName.find_last_of("\\/:");
    std::string_view name =
        folderEnd == std::string_view::npos ? fileName : fileName.substr(folderEnd + 1);
    // Searched only after the folder is cut off, so a dot in a folder name does no harm:
    // "C:\A.B\NAME" gives "NAME". Only the last extension goes: "A.B.DLL" gives "A.B".
    std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        name = name.substr(0, dot);
    }
    return std::string(name);
}

std::string ModuleTitle() {
    char fileName[260];
    if (win::GetModuleFileName(ModuleInstance(), fileName, sizeof fileName) == 0) {
        return FallbackModuleTitle;
    }
    std::string title = TitleFromFileName(fileName);
    // A name such as ".DLL" leaves an empty title.
    return title.empty() ? FallbackModuleTitle : title;
}

int ShowPlainMessage(const char* text) {
    // The temporary title lives until the end of this full expression, so its characters stay
    // valid while the box is open.
    return win::MessageBox(nullptr, text ? text : "", ModuleTitle().c_str(), ReportBoxStyle);
}

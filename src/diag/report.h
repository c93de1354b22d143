// Telling the user about problems: one printf-style call per severity, each showing its
// text in a modal message box captioned with the severity, with an OK button and the
// exclamation icon. While a box is open the thread's messages keep flowing, so the
// plug-in's timers and paints can run before the call returns.
//
// A format longer than LongestFormat characters is not used; "whoops, string too long to
// display!" is shown instead. The formatted text is cut to fit MessageBufferSize bytes
// (254 characters and the terminating NUL). The formats follow printf; in the system's own
// messages "%d" takes a 16-bit value, which reaches the call promoted to int.
//
// The boxes have no owner window: a report may come while the window of the instance
// concerned is being attached, painted or destroyed.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t LongestFormat = 155;
constexpr std::size_t MessageBufferSize = 255;
inline constexpr const char* OverlongFormatText = "whoops, string too long to display!";

// Each returns the message box's result.
[[gnu::format(printf, 1, 2)]] int ReportDebugNote(const char* format, ...);
[[gnu::format(printf, 1, 2)]] int ReportWarning(const char* format, ...);
[[gnu::format(printf, 1, 2)]] int ReportError(const char* format, ...);

// Shows the box captioned "Fatal" and, once the user has closed it, ends the process
// through the run time's abnormal-termination path without further cleanup.
[[noreturn, gnu::format(printf, 1, 2)]] void ReportFatal(const char* format, ...);

// The step behind the four reports: formats and shows one box with the given caption.
[[gnu::format(printf, 1, 0)]] int ShowMessage(const char* format, va_list arguments,
                                              const char* caption);

// Shows the text as it is, captioned with the module's name (ModuleTitle()).
int ShowPlainMessage(const char* text);

// The module's file name without folder and extension, such as "NPQVN16".
std::string ModuleTitle();
// The same for any DOS file name: "C:\\NETSCAPE\\PLUGINS\\NPQVN16.DLL" gives "NPQVN16".
std::string TitleFromFileName(std::string_view fileName);

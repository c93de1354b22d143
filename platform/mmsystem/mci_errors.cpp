/*
 * Turns a numeric MCI error code into a sentence that can be shown to the user. The sentences
 * stand in one constant table, which the lookup walks from the top until a code matches; the match
 * is then copied into the caller's buffer, cut if need be and terminated. The return value depends
 * on the lookup alone, so a cut text or a missing buffer does not count as a failure. Nothing is
 * allocated and no state is kept between calls.
 */
#include "platform/mmsystem/mmsystem.h"

#include <algorithm>
#include <cstring>

namespace win {
namespace {

// One row of the table: a code and its sentence. The pointer refers to a string literal, which
// lives as long as the program, so rows need no cleanup.
struct ErrorText {
    MCIERROR code;
    const char* text;
};

// Each text tells the user what went wrong and, where it helps, what to check.
constexpr ErrorText kErrorTexts[] = {
    {0, "The command was carried out."},
    {MCIERR_INVALID_DEVICE_ID, "No open device has this number. Open the device first."},
    {MCIERR_UNRECOGNIZED_KEYWORD, "The command holds a word the device does not know."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The device does not know this command."},
    {MCIERR_HARDWARE, "The sound hardware reported a problem. Check that it is working."},
    {MCIERR_INVALID_DEVICE_NAME,
     "No device of this name is open, and no device type of this name is known."},
    {MCIERR_OUT_OF_MEMORY, "There is not enough memory for this command."},
    {MCIERR_DEVICE_OPEN, "This device name is already in use. Give the device another name."},
    {MCIERR_CANNOT_LOAD_DRIVER, "The driver of this device could not be loaded."},
    {MCIERR_MISSING_COMMAND_STRING, "No command was given."},
    {MCIERR_PARAM_OVERFLOW, "The result is longer than the place given for it."},
    {MCIERR_MISSING_STRING_ARGUMENT, "A word of the command needs a value after it."},
    {MCIERR_BAD_INTEGER, "A number in the command is not a valid integer."},
    {MCIERR_PARSER_INTERNAL, "The command could not be read because of an internal fault."},
    {MCIERR_DRIVER_INTERNAL, "The device driver ran into an internal fault."},
    {MCIERR_MISSING_PARAMETER, "The command needs a parameter that is missing."},
    {MCIERR_UNSUPPORTED_FUNCTION, "The device cannot do what this command asks."},
    {MCIERR_FILE_NOT_FOUND, "The file was not found. Check that its path and name are right."},
    {MCIERR_DEVICE_NOT_READY, "The device is not ready yet. Wait a moment and try again."},
    {MCIERR_INTERNAL, "The multimedia system ran into an internal fault."},
    {MCIERR_DRIVER, "The device driver reported an error."},
    {MCIERR_CANNOT_USE_ALL, "The device name \"all\" cannot be used with this command."},
    {MCIERR_MULTIPLE, "Several devices failed; the command could not be completed."},
    {MCIERR_EXTENSION_NOT_FOUND,
     "No device type goes with the extension of this file. Name the type with the command."},
    {MCIERR_OUTOFRANGE, "A value in the command lies outside what the device accepts."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "Two words of the command cannot be used together."},
    {MCIERR_FILE_NOT_SAVED, "The file was not saved."},
    {MCIERR_DEVICE_TYPE_REQUIRED, "The device could not be found. Name its type with the command."},
    {MCIERR_DEVICE_LOCKED, "The device is closing. Wait a moment and try again."},
    {MCIERR_DUPLICATE_ALIAS, "This alias is already in use. Choose another alias."},
    {MCIERR_BAD_CONSTANT, "A value in the command is not one the device knows."},
    {MCIERR_MUST_USE_SHAREABLE, "The device is in use. Open it as shareable to use it too."},
    {MCIERR_MISSING_DEVICE_NAME, "The command names no device."},
    {MCIERR_BAD_TIME_FORMAT, "The device does not know this time format."},
    {MCIERR_NO_CLOSING_QUOTE, "A quoted word of the command has no closing quotation mark."},
    {MCIERR_DUPLICATE_FLAGS, "A word of the command was given twice."},
    {MCIERR_INVALID_FILE, "This file cannot be played on this device: it may be damaged or in "
                          "a format the device does not take."},
    {MCIERR_NULL_PARAMETER_BLOCK, "The command was passed without its parameters."},
    {MCIERR_UNNAMED_RESOURCE, "A file cannot be saved without a name."},
    {MCIERR_NEW_REQUIRES_ALIAS, "A new file needs an alias when it is opened."},
    {MCIERR_NOTIFY_ON_AUTO_OPEN,
     "A device opened by the command itself cannot notify. Open it first."},
    {MCIERR_NO_ELEMENT_ALLOWED, "This device does not take a file name."},
    {MCIERR_NONAPPLICABLE_FUNCTION,
     "The commands were given in an order the device cannot follow."},
    {MCIERR_ILLEGAL_FOR_AUTO_OPEN,
     "This command needs a device that was opened before. Open it first."},
    {MCIERR_FILENAME_REQUIRED, "The command needs a file name."},
    {MCIERR_EXTRA_CHARACTERS, "A value of the command is followed by something unexpected."},
    {MCIERR_DEVICE_NOT_INSTALLED, "This device type is not installed."},
    {MCIERR_WAVE_OUTPUTSINUSE,
     "All sound outputs are in use. Wait until one is free and try again."},
    {MCIERR_WAVE_SETOUTPUTINUSE, "The chosen sound output is in use."},
    {MCIERR_WAVE_OUTPUTSUNSUITABLE, "No sound output can play this file's format."},
    {MCIERR_WAVE_OUTPUTUNSPECIFIED, "No sound output has been chosen."},
    {MCIERR_NO_WINDOW, "There is no window to show the output in."},
    {MCIERR_CREATEWINDOW, "A window for the device could not be made."},
    {MCIERR_FILE_READ, "The file could not be read. Check that it is there and readable."},
    {MCIERR_FILE_WRITE, "The file could not be written."},
};

} // namespace

// Code 0 has a row of its own, so success yields a text and a return of 1 like the error codes do.
// A code without a row, such as 258 (MCIERR_BASE + 2), returns 0.
BOOL mciGetErrorString(MCIERROR error, char* buffer, UINT length) {
    const char* text = nullptr;
    // The codes have gaps, so the table is searched by value and not indexed by code. The order of
    // the rows does not matter, but if a code stood in two rows, only the first would be found.
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == error) {
            text = entry.text;
            break;
        }
    }
    // Without a buffer, or with a length of 0, nothing is written, not even the terminator, and
    // the caller still learns whether the code is known. The length check also keeps length - 1
    // below from wrapping around to a huge unsigned value.
    if (buffer && length > 0) {
        // One place is kept for the terminator. "No command was given." has 21 characters: a
        // length of 11 copies the first 10, giving "No command", while a length of 22 or more
        // holds it whole.
        size_t count = text ? std::min<size_t>(std::strlen(text), length - 1) : 0;
        // For an unknown code the text is null, and memcpy must not be handed a null pointer even
        // for a count of 0.
        if (text) {
            std::memcpy(buffer, text, count);
        }
        // Runs for an unknown code too: count is then 0, so the buffer becomes an empty string and
        // does not keep its former contents.
        buffer[count] = '\0';
    }
    return text ? 1 : 0;
}

} // namespace win

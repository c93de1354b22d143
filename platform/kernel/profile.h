// Profile strings: the settings that Windows 3.1 programs read from INI files. WIN.INI
// lives in the Windows directory, itself a DOS path that the drive mapping of dos_path.h
// resolves; private profiles are named by DOS paths.
//
// The INI files are read as Windows read them: "[section]" lines open sections,
// "key=value" lines give entries, lines starting with ';' are comments, a Ctrl+Z ends the
// file. Sections and keys match without regard to case; the first section of a name and
// the first entry of a key count. Blanks around keys and values are dropped, and so is one
// pair of single or double quotation marks enclosing a whole value.
#pragma once

#include "platform/windef.h"

namespace win {

// Copies the value of key in section, or the default (with its trailing blanks dropped)
// when the file, the section or the key is missing. At most size - 1 characters are
// copied, always followed by a NUL; the result is the number of characters copied. A null
// key copies the names of all keys of the section instead, each followed by a NUL and the
// last by a second NUL; when they do not fit, the list is cut, ends in two NULs, and the
// result is size - 2.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName);

// The same for WIN.INI in the Windows directory.
int GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     int size);

// Copies the Windows directory (a DOS path without a trailing backslash) and returns its
// length; when it does not fit, copies nothing (an empty string where there is room) and
// returns the size the buffer needs, terminator included.
UINT GetWindowsDirectory(char* buffer, UINT size);

// Not part of Windows' interface: where the host keeps the Windows directory, as a DOS
// path. "C:\WINDOWS" unless set.
void SetWindowsDirectory(const char* dosPath);

} // namespace win

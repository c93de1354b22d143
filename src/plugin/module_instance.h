// The module handle under which the plug-in's own resources (cursors, the pattern sheet)
// and its file name are found. It is set when the module is loaded and cleared when it is
// unloaded.
#pragma once

#include "platform/windows.h"

win::HINSTANCE ModuleInstance();

// The file name under which the module registers itself, as the browser loaded it.
inline constexpr const char* ModuleFileName = "C:\\NETSCAPE\\PLUGINS\\NPQVN16.DLL";

// Everything the plug-in's code calls on from the platform, as <windows.h> gave it on the
// original system. Plug-in code includes this header and nothing else of the platform.
#pragma once

#include "platform/windef.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/termination.h"
#include "platform/user/clock.h"
#include "platform/user/message_box.h"
#include "platform/gdi/gdi.h"
#include "platform/user/rect.h"
#include "platform/user/user.h"

// The module's three exports, through which the browser exchanges function tables with the
// plug-in, and the browser table that the plug-in keeps between them.
#pragma once

#include "src/plugin/npapi.h"

// Fills the plug-in's table: the version word and the nine per-instance operations. Slots
// past the event slot are left as the browser set them.
extern "C" [[gnu::visibility("default")]] NPError NP_GETENTRYPOINTS(NPPluginFuncs* pluginFuncs);

// Keeps the browser's table and checks its version and size. The table is kept even when
// it is refused, as the browser may still call NP_SHUTDOWN.
extern "C" [[gnu::visibility("default")]] NPError NP_INITIALIZE(NPNetscapeFuncs* netscapeFuncs);

// Forgets the browser's table.
extern "C" [[gnu::visibility("default")]] NPError NP_SHUTDOWN();

// The browser's table as given to NP_INITIALIZE; null before it and after NP_SHUTDOWN. It
// belongs to the browser and is never copied or written.
extern NPNetscapeFuncs* hostFuncs;

/*
 * Fills the entry-point table with the addresses of functions linked into the program itself, so
 * no library handle is involved.
 */
#include "host/linked_plugin.h"

#include "src/plugin/entry_points.h"
#include "src/plugin/registration.h"

namespace qvn::host {

PluginEntryPoints LinkedPluginEntryPoints() {
    PluginEntryPoints entryPoints;
    entryPoints.getEntryPoints = NP_GETENTRYPOINTS;
    entryPoints.initialize = NP_INITIALIZE;
    entryPoints.shutdown = NP_SHUTDOWN;
    entryPoints.describe = NP_GetMIMEDescription;
    return entryPoints;
}

} // namespace qvn::host

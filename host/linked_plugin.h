// The plug-in linked into the program instead of loaded from its module file: for tests
// and for the web build. Programs that use it link qvn_host_linked, which brings the
// plug-in's static library; they must not also load the module file, which would hold a
// second copy of the plug-in.
#pragma once

#include "host/plugin_module.h"

namespace qvn::host {

PluginEntryPoints LinkedPluginEntryPoints();

} // namespace qvn::host

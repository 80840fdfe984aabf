// rtosview: the debugger's RTOS-awareness plug-in, whose knowledge of the operating system
// comes from the project's ORTI file.
#include "debugger/kit/DpPlugin.h"
#include "debugger/plugins/rtosview/OrtiPlugin.h"

DpPlugin* DpGetPluginInstance() {
    static OrtiPlugin plugin;
    return &plugin;
}

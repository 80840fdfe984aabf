// Stands in for the pod vendor's configuration library: its dialog entry notes each call in
// the file that PODCONFIG_CALLS names.
#include <cstdio>
#include <cstdlib>

#include "platform/ModuleExport.h"

ZT_MODULE_ENTRY void i500_Config_View() {
    if (const char* path = std::getenv("PODCONFIG_CALLS")) {
        if (std::FILE* f = std::fopen(path, "a")) {
            std::fputs("called\n", f);
            std::fclose(f);
        }
    }
}

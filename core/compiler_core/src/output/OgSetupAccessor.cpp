#include "core/compiler_core/src/output/OgSetupAccessor.h"

#include "ToolUtil/console/MsConsole.h"

#include <string>

void OgSettingsConcrete::SetObjectFormatLevel(int level) {
    if (level < 0 || level > 3) {
        MsConsole::Instance().InternalError("OgSettings", "Unexpected object format version " + std::to_string(level));
        return;
    }
    objectFormatLevel = level;
}

#include "core/compiler_core/src/optimizer/GoMain.h"

#include "core/compiler_core/src/optimizer/GoMessageTable.h"
#include "ToolUtil/console/MsConsole.h"

GoMain& GoMain::Instance() {
    static GoMain optimizer;
    return optimizer;
}

GoMain::GoMain() {
    MsConsole::Instance().AddSubSystem("Go", GoMessageTable, GoMessageCount, "Go");
}

void GoMain::Configure(std::int32_t level, bool forSpeed,
                       const std::array<std::uint8_t, GoTargetControlRecord::SwitchCount>& switches) {
    GoSettings settings;
    settings.effortClass = level <= 2 ? 1 : level == 3 ? 2 : level <= 6 ? 3 : 4;
    settings.forSpeed = forSpeed;
    settings.switches = switches;
    settings_ = settings;
}

// The simulator library as a GUI module, loaded as the debugger GUI loads it: it brings its
// window factories and its menu, answers its commands, and takes them all away again.
#include <gtest/gtest.h>

#include "debugger/gui/windows/test/QtTestApp.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfMenuMerger.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

namespace {

TEST(TdSimGuiModule, StartsWithItsWindowsAndMenuAndGoesAway) {
    IfGuiModuleHandle module = IfLoadGuiModule(MIMICDRV_PATH);
    ASSERT_NE(module, nullptr);
    for (const char* name : {"ForcedInterrupt", "InterruptLog", "Breakpoints"})
        EXPECT_NE(IfPersistentWndFactory::Find(name), nullptr) << name;
    EXPECT_EQ(IfPersistentWndFactory::Find("ForcedInterrupt")->DisplayName(), "Forced Interrupt");
    // Before an application was loaded the interrupt windows' commands open nothing, but they
    // are the module's; the Breakpoints window's menu command is too.
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(40005));
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(40004));
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(37406));
    EXPECT_FALSE(IfGlobalCmdTarget::DispatchCmdMsg(40999));
    IfFreeGuiModule(module);
    EXPECT_EQ(IfPersistentWndFactory::Find("Breakpoints"), nullptr);
    EXPECT_EQ(IfPersistentWndFactory::Find("ForcedInterrupt"), nullptr);
    EXPECT_FALSE(IfGlobalCmdTarget::DispatchCmdMsg(40005));
    EXPECT_FALSE(IfGlobalCmdTarget::DispatchCmdMsg(37406));

    // The interrupt windows' factories are statics of the library: the unloaded library took
    // its own along, and loaded again it has them once more.
    module = IfLoadGuiModule(MIMICDRV_PATH);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(IfPersistentWndFactory::Find("ForcedInterrupt"), nullptr);
    EXPECT_NE(IfPersistentWndFactory::Find("Breakpoints"), nullptr);
    IfFreeGuiModule(module);
}

}  // namespace

#include <gtest/gtest.h>

#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoSetupAccessor.h"
#include "core/compiler_core/src/target/TSuTargetSetup.h"
#include "core/compiler_core/src/target/TaGlobalState.h"

namespace {

TEST(TaSetupOptimizer, SwitchesAndInliningLimit) {
    for (bool regvarDisabled : {false, true}) {
        GoTargetControlRecord record;
        GoSetupAccessorConcrete accessor(record);
        TaSetupOptimizer(accessor, regvarDisabled);
        EXPECT_EQ(record.switches[3], 0);
        EXPECT_EQ(record.switches[11], 0);
        EXPECT_EQ(record.switches[4], 1);
        EXPECT_EQ(record.switches[7], regvarDisabled ? 0 : 1);
        EXPECT_EQ(record.parameters[2], 100);
        EXPECT_EQ(record.switches[5], 1) << "a switch the target leaves alone";
    }
}

TEST(TaHeaderLines, CoreModelsAndEeprom) {
    const struct {
        std::uint32_t core;
        bool rc;
        std::int32_t code, data;
        bool eeprom;
        const char* coreName;
    } cases[] = {
        {0, false, 0, 0, false, "SAM8"},   {1, false, 1, 0, true, "SAM8X"},      {1, true, 0, 1, false, "SAM8XRC"},
        {2, false, 1, 1, false, "SAM8XRI"}, {2, true, 0, 0, true, "SAM8XRCRI"},
    };
    for (const auto& c : cases) {
        TaGlobalState state;
        state.coreFamily = c.core;
        state.rcVariant = c.rc;
        state.codeModel = c.code;
        state.dataModel = c.data;
        state.eepromSupport = c.eeprom;
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"Core", c.coreName},
            {"Code model", c.code ? "Large" : "Small"},
            {"Data model", c.data ? "Large" : "Small"},
            {"EEPROM", c.eeprom ? "Enabled" : "Disabled"},
            {" ", " "}};
        EXPECT_EQ(TaHeaderLines(state), expected) << c.coreName;
    }
}

}  // namespace

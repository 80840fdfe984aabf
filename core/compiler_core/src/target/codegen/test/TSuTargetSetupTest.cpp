/*
 * Checks what the target writes into the settings of the optimizer and of the output, and the
 * header lines that describe the chosen core and models. Each case fills a fresh record or state
 * object of its own, so nothing carries over to the next case or to other tests. The header lines
 * and the output settings are tied together: the output must hand on the same keys, starting with
 * the same core name.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoSetupAccessor.h"
#include "core/compiler_core/src/output/OgSetupAccessor.h"
#include "core/compiler_core/src/target/support/TSuTargetSetup.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"

namespace {

TEST(TaSetupOptimizer, SwitchesAndInliningLimit) {
    for (bool regvarDisabled : {false, true}) {
        GoTargetControlRecord record;
        GoSetupAccessorConcrete accessor(record);
        TaSetupOptimizer(accessor, regvarDisabled);
        // Of the switches checked here only 7 follows the argument, and inverted: regvarDisabled
        // true gives 0. The others have the same value in both runs.
        EXPECT_EQ(record.switches[3], 0);
        EXPECT_EQ(record.switches[11], 0);
        EXPECT_EQ(record.switches[4], 1);
        EXPECT_EQ(record.switches[7], regvarDisabled ? 0 : 1);
        EXPECT_EQ(record.parameters[2], 100);
        EXPECT_EQ(record.switches[5], 1) << "a switch the target leaves alone";
    }
}

TEST(TaHeaderLines, CoreModelsAndEeprom) {
    // The RC variant is inserted into the core's name, not always appended: SAM8X becomes SAM8XRC,
    // but SAM8XRI becomes SAM8XRCRI.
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
        // The whole list is compared, so the order counts, and so does the pair of blanks that
        // closes it.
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

namespace {

TEST(TaSetupOutput, RuntimeModelAndObjectSettingsPerCore) {
    // The core attribute ignores the RC variant: core 2 gives sam8xri with and without it. The
    // processor number is not simply the core number, as core 2 maps to 3.
    const struct {
        std::uint32_t core;
        bool rc;
        std::int32_t code, data;
        std::int32_t processor;
        const char* coreAttribute;
    } cases[] = {
        {0, false, 0, 0, 0, "sam8"}, {1, true, 1, 0, 1, "sam8x"}, {2, true, 0, 1, 3, "sam8xri"}, {2, false, 1, 1, 3, "sam8xri"},
    };
    for (const auto& c : cases) {
        TaGlobalState state;
        state.coreFamily = c.core;
        state.rcVariant = c.rc;
        state.codeModel = c.code;
        state.dataModel = c.data;
        OgSettingsConcrete settings;
        TaSetupOutput(settings, state);
        EXPECT_EQ(settings.processorNumber, c.processor);
        EXPECT_TRUE(settings.moduleFlagBit1Set);
        EXPECT_EQ(settings.moduleFlagBit1, 1);
        // Comparing the whole map also catches an attribute too many.
        const std::map<std::string, std::string> model = {
            {"__rt_version", "2"},
            {"__core", c.coreAttribute},
            {"__code_model", c.code ? "large" : "small"},
            {"__data_model", c.data ? "large" : "small"}};
        EXPECT_EQ(settings.runtimeModel, model) << c.coreAttribute;
        EXPECT_EQ(settings.headerKeys, (std::vector<std::string>{"Core", "Code model", "Data model", "EEPROM", " "}));
        // Values stand in the order of the keys, so entry 0 is the core name.
        EXPECT_EQ(settings.headerValues[0], TaHeaderLines(state)[0].second);
        EXPECT_TRUE(settings.runtimeOption.present);
        EXPECT_EQ(settings.runtimeOption.option, 1);
    }
}

}  // namespace

namespace {

TEST(TaRegisterOptimizerOperations, CompoundAssignmentsAndBitFieldsAreRegistered) {
    // Each core gets a fresh record, so a registration made for one cannot hide that it is absent
    // for another.
    for (std::uint32_t core : {0u, 1u, 2u}) {
        GoTargetControlRecord record;
        GoSetupAccessorConcrete accessor(record);
        TaRegisterOptimizerOperations(accessor, core);
        EXPECT_TRUE(record.support.RegisteredOther()) << core;
        // Bit loads and bit stores of one-bit fields are offered on every core.
        EXPECT_TRUE(record.support.RegisteredBitPair()) << core;
    }
}

}  // namespace

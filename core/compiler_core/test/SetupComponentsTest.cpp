// Pieces of the option subsystems that the end-to-end runs cannot see.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/compiler_core/src/message/MsConsoleFactory.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoSetupAccessor.h"
#include "core/compiler_core/src/output/OgSubSystem.h"
#include "core/compiler_core/src/setup/SuCommandFileArg.h"
#include "ToolUtil/cmdline/ClLine.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/test/TestFolder.h"

TEST(OgCommandLineText, OptionFileWordsStandInParenthesesAfterTheirOption) {
    MsInstallConsoleFactory();
    const TestFolder folder;
    const std::filesystem::path& dir = folder.Path();
    const std::string outer = (dir / "opts.xcl").string(), inner = (dir / "inner.xcl").string();
    // The streams are temporaries that close at the end of their statement, so both files are
    // complete before ClLine reads them.
    std::ofstream(outer) << "-r\n-f " << inner << "\n";
    std::ofstream(inner) << "\"a b\"\n";

    SuCommandFileArg commandFiles;
    const char* argv[] = {"quillc", "-f", outer.c_str(), "main.c"};
    ClLine line(4, argv, &commandFiles);
    // The inner file nests inside the outer's parentheses, and the word with a blank keeps its
    // quotes so that it still reads as one word.
    EXPECT_EQ(OgCommandLineText(line), "-f " + outer + " (-r -f " + inner + " (\"a b\")) main.c");
    EXPECT_EQ(commandFiles.OpenedFiles(), (std::vector<std::string>{outer, inner}));
}

TEST(GoSetupAccessor, SwitchesAndChipSizes) {
    GoTargetControlRecord record;
    GoSetupAccessorConcrete accessor(record);
    // No switch has been touched yet, so these values come from the construction of record and
    // accessor.
    for (int off : {12, 13, 14, 17, 19, 22})
        EXPECT_EQ(record.switches[off], 0) << off;
    EXPECT_EQ(record.switches[11], 1);

    accessor.DisableSwitch(11);
    accessor.EnableSwitch(12);
    accessor.DisableSwitch(23);  // outside 0 to 22: ignored
    accessor.EnableSwitch(-1);
    EXPECT_EQ(record.switches[11], 0);
    EXPECT_EQ(record.switches[12], 1);

    // Rows are chip sizes 0 to 3, columns the first four parameters.
    const std::int32_t expected[4][4] = {{35, 1, 25, 16}, {50, 1, 25, 32}, {100, 3, 50, 64}, {200, 7, 100, 128}};
    for (int size = 0; size < 4; ++size) {
        accessor.SetChipSize(size);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(record.parameters[i], expected[size][i]) << size << " " << i;
    }
    accessor.SetSizeParameter3(100);
    EXPECT_EQ(record.parameters[2], 100);
}

TEST(GoMain, LevelsChooseTheEffortClass) {
    GoMain& optimizer = GoMain::Instance();
    // Levels 0 to 2 give class 1, level 3 class 2, levels 4 to 6 class 3 and levels 7 to 9 class
    // 4.
    const int classes[10] = {1, 1, 1, 2, 3, 3, 3, 4, 4, 4};
    for (int level = 0; level <= 9; ++level) {
        // Speed is asked for at even levels, so it changes with every step and a value left from
        // the previous call would show.
        optimizer.Configure(level, level % 2 == 0, optimizer.TargetControlRecord().switches);
        EXPECT_EQ(optimizer.Settings().Level(), classes[level]) << level;
        EXPECT_EQ(optimizer.Settings().ForSpeed(), level % 2 == 0);
    }
}

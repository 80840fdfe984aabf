#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "ide/build/IaArgVarExpander.h"
#include "ide/build/IaLongPath.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

TEST(IaArgVarExpander, ProgramVariables)
{
    std::string text = "$CUR_DIR$";
    EXPECT_TRUE(IaArgVarExpander::ExpandProgramVariable(text));
    EXPECT_EQ(text, platform::ToStoredPath(fs::current_path().string()));
    // Names are compared exactly; this test program does not lie in a "common/bin" folder.
    for (const char* name : {"$cur_dir$", "$ZT_DIR$", "$PROJ_DIR$"}) {
        std::string unknown = name;
        EXPECT_FALSE(IaArgVarExpander::ExpandProgramVariable(unknown)) << name;
        EXPECT_EQ(unknown, name);
    }
}

TEST(IaLongPath, ComponentsAsTheFileSystemListsThem)
{
    fs::path folder = fs::temp_directory_path() / ("ialong" + std::to_string(::getpid()));
    fs::create_directories(folder / "Common" / "Bin");
    std::string result;
    EXPECT_TRUE(ToLongPath((folder / "COMMON" / "bin").string(), result));
    EXPECT_EQ(result, platform::ToStoredPath((folder / "Common" / "Bin").string()));
    // A missing component ends the conversion with what was found so far.
    EXPECT_FALSE(ToLongPath((folder / "common" / "nothing" / "x").string(), result));
    EXPECT_EQ(result, platform::ToStoredPath((folder / "Common").string()));
    // A network path and a bare name stay as they are.
    EXPECT_TRUE(ToLongPath("\\\\server\\share\\x", result));
    EXPECT_EQ(result, "\\\\server\\share\\x");
    EXPECT_TRUE(ToLongPath("name", result));
    EXPECT_EQ(result, "name");
    fs::remove_all(folder);
}

}  // namespace

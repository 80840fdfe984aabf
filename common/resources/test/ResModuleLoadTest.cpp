#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"
#include "platform/DynamicLibrary.h"

namespace {

constexpr ResStringEntry kProgramTexts[] = {{1, "program English %1%"}};
const ResStringTable gProgramTexts(kProgramTexts);

std::string Message(const platform::DynamicLibrary& module, unsigned id, const char* argument) {
    std::string error;
    auto message = module.EntryAs<void(unsigned, const char*, char*, size_t)>("ResTestModuleMessage", error);
    if (!message)
        return error;
    char buffer[256];
    message(id, argument, buffer, sizeof buffer);
    return buffer;
}

// A loaded module finds its language file beside itself, and keeps its own resource state
// apart from the program's copy.
TEST(ResModuleLoad, AModuleFindsItsLanguageFileBesideItself) {
    DbuCheckFrameworkVersion(&gProgramTexts);
    const std::filesystem::path modulePath = RES_TEST_MODULE_PATH;
    const std::filesystem::path languageFile = modulePath.parent_path() / "res_test_module.ENU.lang";
    std::filesystem::remove(languageFile);

    std::string error;
    std::unique_ptr<platform::DynamicLibrary> module = platform::DynamicLibrary::Load(modulePath.string(), error);
    ASSERT_TRUE(module) << error;
    auto start = module->EntryAs<void()>("ResTestModuleStart", error);
    auto stop = module->EntryAs<void()>("ResTestModuleStop", error);
    auto usesFile = module->EntryAs<bool()>("ResTestModuleUsesLanguageFile", error);
    ASSERT_TRUE(start && stop && usesFile) << error;

    // No language file: the compiled-in English texts.
    start();
    EXPECT_FALSE(usesFile());
    EXPECT_EQ(Message(*module, 1, "x"), "module English x");
    stop();

    // With the English file beside the module (no language is set without the framework).
    std::ofstream(languageFile) << "1=from the file %1%\n";
    start();
    std::filesystem::remove(languageFile);
    EXPECT_TRUE(usesFile());
    EXPECT_EQ(Message(*module, 1, "x"), "from the file x");
    EXPECT_EQ(Message(*module, 2, "x"), "<?not found?>");
    EXPECT_EQ(ResString(1), "program English %1%");  // the program's copy is untouched
    EXPECT_EQ(DbuGetResourceInstance(), &gProgramTexts);

    stop();
    EXPECT_FALSE(usesFile());
    EXPECT_EQ(Message(*module, 2, "x"), "only compiled in");
}

}  // namespace

/*
 * Checks the rules that tie files to a language, the registry that maps a module to its resource
 * module, and the searches in UTF-8 text. The file name rules work on the strings they are given,
 * while the neutral name and installed language checks depend on what lies beside the test
 * program.
 */
#include <gtest/gtest.h>

#include "common/resources/ResFrameworkServices.h"
#include "common/shellkit/IfLanguage.h"

namespace {

using namespace IfLanguageRules;

TEST(IfLanguage, FileNamesForALanguage)
{
    EXPECT_EQ(SpecificFileName("help.chm", "ENU"), "help.ENU.chm");
    EXPECT_EQ(SpecificFileName("x.chm", ""), "x..chm");
    EXPECT_EQ(SpecificFileName("README", "ENU"), "README");
    // The dot in the directory name must not be taken for the start of an extension.
    EXPECT_EQ(SpecificFileName("/a.b/README", "ENU"), "/a.b/README");

    struct Case {
        const char* path;
        bool active;
    };
    // The code is compared with its case, so help.enu.chm is not active for ENU, while a file
    // without a language part is active for it.
    const Case cases[] = {
        {"help.chm", true},         {"/doc/help.ENU.chm", true}, {"help.JPN.chm", false},
        {"help.enu.chm", false},    {"help", true},              {"/menu.d/help.chm", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsActiveLanguageFile(c.path, "ENU"), c.active) << c.path;

    size_t dot = 0;
    std::string code;
    ASSERT_TRUE(FindLanguagePart("/usr/menu/Help.Enu.CHM", dot, code));
    EXPECT_EQ(code, "Enu");
    // The position is that of the dot before the code: "/usr/menu/" takes offsets 0 to 9 and
    // "Help" 10 to 13.
    EXPECT_EQ(dot, 14u);
}

TEST(IfLanguage, InstalledLanguagesNeedAKnownLocale)
{
    std::vector<IfLangStrings> languages =
        InstalledLanguages({"/zt/bin/benchide.DEU.lang", "/zt/bin/benchide.XQZ.lang", "/zt/bin/Benchide.ENU.LANG",
                            "/zt/bin/benchide.so"});
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages[0].code, "DEU");
    EXPECT_EQ(languages[0].name, "German");
    EXPECT_EQ(languages[1].code, "ENU");
}

TEST(IfLanguage, NeutralNamesOnlyForInstalledLanguages)
{
    // Nothing is installed beside the test program, so no language part is removed.
    EXPECT_EQ(IfLanguageNeutralFileName("/doc/help.ENU.chm"), "/doc/help.ENU.chm");
    EXPECT_FALSE(IfIsInstalledLanguage(L"ENU"));
}

TEST(IfLanguage, ResourceModuleRegistry)
{
    struct Fake : ResInstance {
        std::optional<std::string_view> FindString(unsigned) const override { return std::nullopt; }
    } module, library;
    EXPECT_EQ(IfGetResourceModuleHandle(&module), &module);
    IfRegisterResourceModuleHandle(&module, &library);
    EXPECT_EQ(IfGetResourceModuleHandle(&module), &library);
    IfUnregisterResourceModuleHandle(&module);
    EXPECT_EQ(IfGetResourceModuleHandle(&module), &module);

    // The resource helpers of every module reach the same registry through the framework.
    ResFrameworkServices& services = ResCurrentFrameworkServices();
    services.IfRegisterResourceModuleHandle(&module, &library);
    EXPECT_EQ(IfGetResourceModuleHandle(&module), &library);
    // Both modules are locals, so their entry must leave the registry before the test returns.
    services.IfUnregisterResourceModuleHandle(&module);
}

TEST(IfLanguage, MultibyteSearches)
{
    // Positions are byte offsets: the first letter takes bytes 0 and 1, t is 2, the next letter 3
    // and 4, the slash 5 and the euro sign 6 to 8. A lone trail byte such as \xA9 therefore
    // matches nothing.
    const std::string text = "\xC3\xA9t\xC3\xA9/\xE2\x82\xAC";  // "été/€"
    EXPECT_EQ(IfMbFind(text, '/'), 5u);
    EXPECT_EQ(IfMbFind(text, std::string("\xC3\xA9"), 1), 3u);
    EXPECT_EQ(IfMbFind(text, '\xA9'), std::string::npos);
    EXPECT_EQ(IfMbRFind(text, 't'), 2u);
    EXPECT_EQ(IfMbFindFirstOf(text, "/\xE2\x82\xAC"), 5u);
    EXPECT_EQ(IfMbFindLastOf(text, "t/"), 5u);
    // The count is in characters, not bytes: 2 gives the slash and the three-byte euro sign, and 3
    // on a text of two characters gives all of it.
    EXPECT_EQ(IfMbCStringRight(text, 2), "/\xE2\x82\xAC");
    EXPECT_EQ(IfMbCStringRight("\xC3\xA9\xC3\xA9", 3), "\xC3\xA9\xC3\xA9");
}

}  // namespace

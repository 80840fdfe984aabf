// The installed components against the platform description: version notes read from real
// files of the build (the framework library carries one), descriptions written per case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/resources/ResString.h"
#include "ide/app/IaFileVersion.h"
#include "ide/app/IaPlatformVersions.h"
#include "ide/app/IaResources.h"

namespace {

namespace fs = std::filesystem;

// A library from the build whose version note is known to equal Build() with a fourth number
// added, which makes it the installed component in the cases below.
const std::string kFramework = std::string(ZT_DIST_DIR) + "/common/bin/libshellkitgui.so";

// Three numbers, the form a description uses. The file's own note has four, hence the ".0" added
// where IaFileVersion is tested.
std::string Build() { return std::to_string(ZT_VERSION_MAJOR) + "." + std::to_string(ZT_VERSION_MINOR) + ".0"; }

// Outcome of one check: the verdict, and each text handed to the callback in the order it came.
struct Checked {
    bool passed;
    std::vector<std::string> shown;
};

Checked Check(const std::string& xml)
{
    // The cases compare the beginnings of English messages, so the English texts are set up before
    // each check.
    DbuCheckFrameworkVersion(IaRes::EnglishTexts());
    // A name of this process's own: ctest runs this program's tests side by side, and a
    // description another process is rewriting can be read half written.
    const fs::path file =
        fs::path(ZT_TEST_BINARY_DIR) / ("CheckedPlatformVersions-" + std::to_string(::getpid()) + ".xml");
    // The stream is a temporary that closes at the end of this statement, so the whole description
    // is on disk before Check opens it.
    std::ofstream(file) << xml;
    Checked result;
    result.passed = IaPlatformVersions::Check(file.string(), [&](const std::string& text) { result.shown.push_back(text); });
    fs::remove(file);
    return result;
}

std::string Component(const std::string& path, const std::string& version, const std::string& optional)
{
    return "<component><path>" + path + "</path><version>" + version + "</version><optional>" + optional + "</optional></component>";
}

TEST(IaFileVersion, ReadsTheNoteOfBuiltFilesOnly)
{
    EXPECT_EQ(IaFileVersion(kFramework), Build() + ".0");
    EXPECT_EQ(IaFileVersion(""), "");
    // A device that never ends must be turned down rather than read to its end. Like the text
    // file, the missing file and the empty path, it gives an empty version.
    EXPECT_EQ(IaFileVersion("/dev/zero"), "");
    EXPECT_EQ(IaFileVersion(ZT_SOURCE_DIR "/CMakeLists.txt"), "");
    EXPECT_EQ(IaFileVersion("/nonexistent/libx.so"), "");
}

TEST(IaPlatformVersions, ComparesThreeNumbersAsText)
{
    const std::string missing = "/nonexistent/component.so";
    struct Case {
        std::string components;
        bool passes;
        const char* message;  // the start of what is shown, or null for nothing
    };
    const std::string build = Build();
    // Both variants equal the build as numbers but not as text. For 1.2.0 they are 1.2.00 and
    // 01.2.0, and both must be refused.
    const std::string wrong = build + "0";
    const std::string padded = "0" + build;
    // "optional" excuses a missing file only; an installed file with the wrong version fails even
    // when optional. With two bad components only the first is reported. A component without a
    // version makes the description itself faulty, and an empty platform passes.
    const std::vector<Case> cases = {
        {Component(kFramework, build, "no"), true, nullptr},
        {Component(kFramework, wrong, "yes"), false, "The component"},
        {Component(kFramework, padded, "yes"), false, "The component"},
        {Component(missing, build, "yes"), true, nullptr},
        {Component(missing, build, "no"), false, "The component /nonexistent/component.so"},
        {Component(missing, build, "no") + Component(kFramework, wrong, "no"), false, "The component /nonexistent"},
        {"<component><path>x</path><optional>no</optional></component>", false, "The platform description"},
        {"", true, nullptr},
    };
    for (const Case& c : cases) {
        const Checked checked = Check("<platform>" + c.components + "</platform>");
        EXPECT_EQ(checked.passed, c.passes) << c.components;
        if (c.message) {
            ASSERT_EQ(checked.shown.size(), 1u) << c.components;
            // rfind from position 0 matches only at the start, so this is a prefix test.
            EXPECT_EQ(checked.shown[0].rfind(c.message, 0), 0u) << checked.shown[0];
        } else {
            EXPECT_TRUE(checked.shown.empty()) << c.components;
        }
    }
}

TEST(IaPlatformVersions, UnreadableDescriptionPassesMalformedOneRefuses)
{
    // Not well-formed XML: the user is told, but the check passes. "<other/>" below can be parsed
    // yet has the wrong root, and that refuses.
    Checked broken = Check("<platform><component>");
    EXPECT_TRUE(broken.passed);
    ASSERT_EQ(broken.shown.size(), 1u);
    EXPECT_NE(broken.shown[0].find("could not be read"), std::string::npos);
    Checked none = Check("<other/>");
    EXPECT_FALSE(none.passed);
    ASSERT_EQ(none.shown.size(), 1u);
    EXPECT_NE(none.shown[0].find(ResString(IaRes::kStrPlatformAdvice)), std::string::npos);
}

}  // namespace

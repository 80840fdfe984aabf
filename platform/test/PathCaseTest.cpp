#include <gtest/gtest.h>

#include <filesystem>

#include "platform/PathCase.h"
#include "platform/test/TempFolder.h"

// Names that the system's texts spell in another letter case find the shipped lower-case files,
// component by component; anything else comes back as written.

namespace {

TEST(PathCase, MatchesEachComponentWithoutRegardToCase) {
    TempFolder root;
    std::filesystem::create_directories(root / "sam8/config");
    WriteFileText(root / "sam8/config/lnksam8.xcl", "x");
    WriteFileText(root / "sam8/config/Ab", "1");
    WriteFileText(root / "sam8/config/aB", "2");
    struct Case {
        const char* asked;
        const char* found;
    };
    const Case cases[] = {
        {"sam8/config/lnksam8.xcl", "sam8/config/lnksam8.xcl"},  // exists as written
        {"SAM8/CONFIG/LNKSAM8.XCL", "sam8/config/lnksam8.xcl"},
        {"sam8/Config/lnkSAM8.xcl", "sam8/config/lnksam8.xcl"},
        {"sam8/CONFIG/", "sam8/config/"},                        // a folder keeps its slash
        {"SAM8/config/AB", "sam8/config/Ab"},                    // of two matches, the first in name order
        {"sam8/CONFIG/missing.xcl", "sam8/CONFIG/missing.xcl"},  // no match: as written
        {"SAM9/config/lnksam8.xcl", "SAM9/config/lnksam8.xcl"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::FindPathIgnoringCase(root / c.asked), root / c.found) << c.asked;
    EXPECT_EQ(platform::FindPathIgnoringCase(""), "");
}

}  // namespace

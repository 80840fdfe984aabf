// The adaptor's front-end entry points around a compilation: the release of the source files at
// the very end, and the raw listing the front end provides only when a list file needs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/compiler_core/src/backend/BeBackend.h"
#include "core/compiler_core/src/message/MsConsoleFactory.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/output/OgSymbolFacts.h"
#include "core/compiler_core/src/parser/edg_specific/PaFrontEndWrapUp.h"
#include "core/compiler_core/src/output/PaRawLines.h"
#include "core/compiler_core/src/parser/edg_specific/PaSetupAll.h"
#include "core/compiler_core/src/parser/edg_specific/PaSubSystem.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/setup/SuContinuation.h"
#include "core/compiler_core/src/driver/SuDriver.h"
#include "core/compiler_core/src/backend/BeSetup.h"
#include "core/compiler_core/src/message/MsSubSystem.h"
#include "core/compiler_core/src/optimizer/GoSetup.h"
#include "core/compiler_core/src/output/OgSubSystem.h"
#include "core/compiler_core/src/setup/SuRunSetup.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "core/compiler_core/src/target/support/TaInitFrontEndTypes.h"

namespace {

TEST(PaFrontEndEntry, ReleasingTheSourceFilesForgetsThem) {
    // The process number keeps test processes running at the same time out of each other's folder.
    const std::string dir = testing::TempDir() + "pa_release_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "m.c") << "int a;\nint b;\n";
    fe::ResetConfiguration();
    fe::Configuration& config = fe::Config();
    config.sourceFile = dir + "m.c";
    config.hasPreprocessOutput = true;
    // The output file is part of the configuration, so it is set before the compilation starts;
    // PreprocessToOutput() takes no name.
    config.preprocessOutput.fileName = dir + "m.i";
    fe::InstallHooks(fe::HookTable());
    fe::StartCompilation();
    ASSERT_TRUE(fe::PreprocessToOutput());
    ASSERT_NE(fe::PrimaryFileRecord(), nullptr);
    // Shows that there is something to forget: the two source lines have taken at least two
    // sequence numbers. Without this check, the zeros after the release would prove nothing.
    EXPECT_GE(fe::CurrentSequenceCount(), 2u);

    PaReleaseSourceFiles();
    EXPECT_EQ(fe::PrimaryFileRecord(), nullptr);
    EXPECT_EQ(fe::CurrentSequenceCount(), 0u);
    // Looking up a number that was in use before the release must give an empty answer, not a
    // record that is gone.
    EXPECT_EQ(fe::SourceFileForSeq(1).file, nullptr);
    std::filesystem::remove_all(dir);
}

TEST(PaFrontEndEntry, RawListingOnlyForListFilesWithCSource) {
    struct Case {
        const char* what;
        std::vector<OgListFlags> lists;
        bool wanted;
    };
    // Kinds 2 and 3 want the raw listing whatever their second flag is. Kinds 0 and 1 want it only
    // when that flag asks for C source, as "A" does against "a". One such list file is enough, so
    // "a and c" answers true.
    const Case cases[] = {
        {"no list file", {}, false},
        {"C listing (c)", {{2, false, true, false}}, true},
        {"C listing with assembly (C)", {{2, true, true, false}}, true},
        {"pure assembly listing (D)", {{3, true, true, false}}, true},
        {"assembler file (a)", {{0, false, true, false}}, false},
        {"assembler file with C source (A)", {{0, true, true, false}}, true},
        {"basic assembler file (b)", {{1, false, true, false}}, false},
        {"a and c", {{0, false, true, false}, {2, false, true, false}}, true},
    };
    // Without an output object there is nothing to list for, and null must be accepted.
    EXPECT_FALSE(PaRawListingWanted(nullptr));
    for (const Case& c : cases) {
        // Each case gets its own settings, since list files add up. They are added before the
        // output is built from the settings.
        OgSettingsConcrete settings;
        int n = 0;
        for (const OgListFlags& flags : c.lists)
            settings.AddListFile("list" + std::to_string(n++), flags);
        const OgFrontEndSymbolFacts facts;
        const OgOutputConcrete output(settings, facts);
        EXPECT_EQ(PaRawListingWanted(&output), c.wanted) << c.what;
    }
}

// The target of the SAM8 set-up, reduced to what the chain needs.
class ChainTarget : public SuTargetSetupSystem {
public:
    // The object format, the extensions and the back end are set before the continuation runs the
    // rest of the chain. The front-end types and numbers are set only after it has returned, so
    // moving a line across Run() changes what the later steps see.
    void Setup(SuTargetSetup& setup, SuContinuation& continuation) override {
        setup.GetOgSetupAccessor()->SetObjectFormatLevel(2);
        setup.GetOgSetupAccessor()->SetObjectExtension("r18");
        setup.GetOgSetupAccessor()->SetAssemblerExtension("s18");
        setup.GetBeSettings()->SetBackEnd(new BeBackend());
        continuation.Run();
        TaInitFrontEndTypes(*setup.FrontEnd());
        setup.FrontEnd()->SetTid(0x0800);
        setup.FrontEnd()->SetVer(230);
    }
};

SuTargetSetupSystem* MakeChainTarget() { return new ChainTarget(); }

// Runs the compiler's set-up chain with the list-file flags `listFlags` (empty: no list file)
// and answers whether the front end was told to report its lines for the listing (0 or 1), or 2
// when the set-up failed.
int RawListingAfterSetup(const std::string& listFlags) {
    MsInstallConsoleFactory();
    // The 5 passed to SuRunSetup is the length of this array, so the two must change together.
    const SuSubSystemFactory factories[] = {MsCreateSubSystem, PaCreateSubSystem, GoCreateSetup, BeCreateSetup,
                                            OgCreateSubSystem};
    const std::string dir = testing::TempDir() + "pa_listing_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir);
    // The flags are joined to the option and the folder follows as its own argument, for example
    // "-lC" and then the folder. main.c is only named here and never written, as the test stops
    // after the set-up.
    std::string program = "quillc", output = "-o" + dir, source = dir + "main.c", list = "-l" + listFlags,
                listDir = dir;
    // The pointers lead into the strings above, which must stay alive and unchanged until
    // SuRunSetup returns.
    std::vector<char*> argv = {program.data(), output.data(), source.data()};
    if (!listFlags.empty()) {
        argv.push_back(list.data());
        argv.push_back(listDir.data());
    }
    // Ends the array with a null pointer, as main's argv does. It isn't counted, hence the size
    // less 1: without a list file there are 4 entries and 3 arguments.
    argv.push_back(nullptr);
    const bool ok = SuRunSetup(static_cast<int>(argv.size()) - 1, argv.data(), MakeChainTarget, factories, 5);
    std::filesystem::remove_all(dir);
    // The 2 keeps a failed set-up apart from a real "no", so it can't pass for the 0 some cases
    // expect.
    return ok ? (fe::Config().rawListing ? 1 : 0) : 2;
}

// In child processes: the set-up chain closes the process's console.
TEST(PaFrontEndEntryDeathTest, TheListFileOptionSwitchesTheRawListingOn) {
    // The answer leaves the child process as its exit code, because changes to the child's memory
    // are lost to the parent. The empty pattern accepts whatever the child writes to its error
    // stream.
    EXPECT_EXIT(std::exit(RawListingAfterSetup("C")), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(std::exit(RawListingAfterSetup("A")), testing::ExitedWithCode(1), "");
    // "a" has a list file but no C source in it, so the answer is the same as without a list file
    // in the next line.
    EXPECT_EXIT(std::exit(RawListingAfterSetup("a")), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(RawListingAfterSetup("")), testing::ExitedWithCode(0), "");
}

}  // namespace

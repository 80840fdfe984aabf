/*
 * Compiles and links a small application and a flash loader in a temporary folder, starts a
 * simulator session inside the test process, then runs the loader through its manager and compares
 * the kernel's macro file count before and after. The fixture's set-up must finish first, because
 * the test opens the two linked programs by the names given there. The kernel, processor and
 * driver are loaded in that order before the session starts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "debugger/flashloader/DkFlashLoaderManager.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKit.h"
#include "tests/e2e/ToolRun.h"

// The flash-loader manager in this process, over the installed kernel, processor descriptor and
// simulator, with the "functions" loader of probixbat's tests: what the batch debugger cannot
// show, because it ends at the first failure.

namespace {

// Reads the whole file unchanged; one that cannot be opened gives an empty string rather than an
// error here.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(FLASH_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class KitFlashLoader : public ::testing::Test {
protected:
    e2e::RunResult Tool(const std::string& name, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), e2e::ToolPath(name));
        return e2e::Run({.argv = arguments, .dir = box_.Dir(), .unset = {"ZEDOZE8"}});
    }

    void SetUp() override {
        const std::string kit = e2e::DistDir() + "/sam8/";
        for (const char* name : {"hello.c", "floader.c", "fentry.msa"}) box_.Write(name, Fixture(name));
        ASSERT_EQ(Tool("quillc", {"-r", "hello.c"}).code, 0);
        ASSERT_EQ(Tool("joinex", {"hello.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f", kit + "config/lnksam8.xcl",
                                  "-s", "__program_start", "-rt", "-o", "hello.d18"})
                      .code,
                  0);
        // The loader gets its own copy of the configuration: a line's "=0100-FFFF" becomes
        // "=8000-FFFF", which keeps what it places clear of the flash range 0 to 1FFF used by the
        // test. Both texts are 10 characters long, and other lines pass through as they are.
        std::string config;
        std::ifstream in(kit + "config/lnksam8.xcl");
        for (std::string line; std::getline(in, line);) {
            const std::size_t at = line.find("=0100-FFFF");
            if (at != std::string::npos) line.replace(at, 10, "=8000-FFFF");
            config += line + "\n";
        }
        box_.Write("loader.xcl", config);
        // The checksum is off by one: the loader fails after it has programmed the image.
        ASSERT_EQ(Tool("quillc", {"-r", "-DWRONG_CHECKSUM", "floader.c"}).code, 0);
        ASSERT_EQ(Tool("quilla", {"fentry.msa", "-r"}).code, 0);
        ASSERT_EQ(Tool("joinex", {"floader.r18", "fentry.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f", "loader.xcl",
                                  "-s", "FlashInitEntry", "-rt", "-o", "floader.d18"})
                      .code,
                  0);

        DkSetClientIdentity("Flash test", "1");
        ASSERT_EQ(DkInit((e2e::DistDir() + "/common/bin/kernel.so").c_str()), 0);
        ASSERT_EQ(DkLoadProcessor(e2e::ToolPath("coredesc.so").c_str()), 0);
        ASSERT_EQ(DkLoadDriver(e2e::ToolPath("mimicdrv.so").c_str()), 0);
        // A named string, so that the pointer stored in the argument array stays valid during the
        // call below.
        const std::string ddf = kit + "config/iosam8.ddf";
        const char* backend[] = {"--core", "sam8", "-d", "sim", "-p", ddf.c_str()};
        ASSERT_EQ(DkStartSession(6, backend, nullptr), 0);
        started_ = true;
        dkit::DkZone::LoadZones();
    }

    void TearDown() override {
        // googletest calls this even after a failed assertion in SetUp, so the flag limits the
        // exit call to a session that did start.
        if (started_) DkExit();
    }

    e2e::Folder box_{"kit-flash"};
    bool started_ = false;
};

// A loader's macro file is unloaded after a failed run too: left behind, its hooks would answer
// the next loader's and the application's set-up.
TEST_F(KitFlashLoader, TheMacroFileOfAFailedLoaderIsUnloaded) {
    box_.Write("loader.mac", "execUserFlashInit() { __message \"flash init\"; }\n");
    std::vector<std::string> sunk;
    DkFlashLoaderManager manager(
        [&](const char* text) {
            // A null text is recorded too, so the final emptiness check notices every call of the
            // sink.
            sunk.push_back(text ? text : "(logged)");
            return 0;
        },
        true);
    FlashLoaderDescription d;
    d.kind = FlashLoaderDescription::kFunctions;
    d.programPath = box_.Path("floader.d18");
    d.arguments = "fast\nverify";
    d.macroPath = box_.Path("loader.mac");
    d.pageSize = 16;
    // Eight blocks of 0x400 bytes make 0x2000, exactly the range 0 to 1FFF.
    const std::vector<std::string> blocks = {"8 0x400"};
    ASSERT_TRUE(ParseFlashRange(d, "CODE 0 1FFF", &blocks));
    ASSERT_TRUE(manager.AddLoader(d));
    ASSERT_TRUE(manager.ConvertImage(box_.Path("hello.d18")));
    // Counted after the loader is added and the image converted, so a difference can only come
    // from the run.
    const std::uint32_t before = DkKernelTable()->GetMacroFileCount();
    EXPECT_EQ(manager.Run(), -1);
    EXPECT_EQ(DkKernelTable()->GetMacroFileCount(), before);
    EXPECT_TRUE(sunk.empty());
}

}  // namespace

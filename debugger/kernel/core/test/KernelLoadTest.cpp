#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKernelFunctions.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/kit/DkNotify.h"

namespace {

namespace fs = std::filesystem;

std::string Driver() { return std::string(FAKE_DRIVERS_DIR) + "/fake_driver_2_2.so"; }

std::vector<std::uint8_t> Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Codes : DkNotifySubscriber {
    std::vector<std::uint32_t> seen;
    void OnNotify(std::uint32_t code) override { seen.push_back(code); }
    bool Saw(std::uint32_t code) const { return std::find(seen.begin(), seen.end(), code) != seen.end(); }
};

// The debug log as "severity:text" lines.
struct Log : DkLoggingSubscriber {
    std::vector<std::string> lines;
    void OnLog(std::uint32_t severity, const std::string& text) override {
        lines.push_back(std::to_string(severity) + ":" + text);
    }
};

// An application built by gcc, loaded as an Intel hex image made by objcopy and as the ELF
// itself, through the kernel's reader table into the fake driver's memory.
class KernelLoad : public testing::Test {
protected:
    void SetUp() override {
        if (!gcc_test::Have("gcc") || !gcc_test::Have("objcopy")) GTEST_SKIP() << "gcc or objcopy is not installed";
        folder_ = std::make_unique<gcc_test::GccFolder>(
            "kernel-load", "int counter = 5;\nint table[4] = {1, 2, 3, 4};\n"
                           "void _start(void) { for (;;) counter += table[counter & 3]; }\n");
        const std::string dir = folder_->Path().string();
        if (!gcc_test::Succeeds("cd " + dir + " && gcc " + gcc_test::kFlags +
                                " -O1 -Wl,--build-id=none -Wl,-N -Wl,-Ttext=0x1000 -o app.elf prog.c"))
            GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib)";
        ASSERT_TRUE(gcc_test::Succeeds("cd " + dir + " && objcopy -O ihex app.elf app.hex && "
                                       "objcopy -O binary -j .text app.elf text.bin"));
        text_ = Slurp(folder_->Path() / "text.bin");
        ASSERT_FALSE(text_.empty());

        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(Driver().c_str()), 0);
        const char* args[] = {"--core", "sam8", "-d", "sim"};
        ASSERT_EQ(DkStartSession(4, args, nullptr), 0);
        DkSessionStarted();
        started_ = true;
    }
    void TearDown() override {
        if (!started_) return;
        DkExit();
        DkUnloadKernel();
    }
    std::vector<std::uint8_t> CodeAt(std::uint64_t address, std::size_t n) {
        DkZone code;
        EXPECT_TRUE(DkZone::Find("Code", code));
        std::vector<std::uint8_t> bytes(n), status(n);
        EXPECT_EQ(DkReadMemory8(DcLocation(code, address), static_cast<std::uint32_t>(n), bytes.data(), 8, status.data()), 0);
        return bytes;
    }
    // Fills the text's range with a pattern, so that a load has to put the program there.
    void Scribble() {
        DkZone code;
        DkZone::Find("Code", code);
        const std::vector<std::uint8_t> ff(text_.size(), 0x5A);
        ASSERT_EQ(DkWriteMemory8(DcLocation(code, 0x1000), static_cast<std::uint32_t>(ff.size()), ff.data(), 8, nullptr), 0);
    }

    std::unique_ptr<gcc_test::GccFolder> folder_;
    std::vector<std::uint8_t> text_;
    bool started_ = false;
};

TEST_F(KernelLoad, IntelHexAndElfThroughTheReaderTable) {
    Codes codes;
    Scribble();
    ASSERT_EQ(DkLoadApplication((folder_->Path() / "app.hex").c_str(), nullptr), 0);
    EXPECT_EQ(CodeAt(0x1000, text_.size()), text_);
    EXPECT_TRUE(codes.Saw(kDkNotifyLoadStarting));
    EXPECT_TRUE(codes.Saw(kDkNotifyLoaded));

    Scribble();
    codes.seen.clear();
    const std::uint8_t flagged[4] = {1, 1, 1, 0};
    ASSERT_EQ(DkLoadApplication((folder_->Path() / "app.elf").c_str(), flagged), 0);
    EXPECT_EQ(CodeAt(0x1000, text_.size()), text_);
    EXPECT_TRUE(codes.Saw(kDkNotifyLoadedFlagged));
}

TEST_F(KernelLoad, FilesThatDoNotLoad) {
    EXPECT_EQ(DkLoadApplication((folder_->Path() / "missing.hex").c_str(), nullptr), 0xffff);
    std::ofstream(folder_->Path() / "text.txt") << "no reader claims this\n";
    EXPECT_NE(DkLoadApplication((folder_->Path() / "text.txt").c_str(), nullptr), 0);
}

// Each set-up hook says its name in the log; `fails` names the hook that fails after saying it.
std::string HookFile(const std::string& fails) {
    std::string text;
    for (const char* hook : {"execUserPreload", "execUserReset", "execUserSetup", "execUserFlashInit", "execUserFlashReset"}) {
        text += std::string(hook) + "() { __message \"" + hook + "\";";
        if (fails == hook) text += " nowhere;";
        text += " }\n";
    }
    return text;
}

// The hooks and the loader's own messages in the order they came; notifications 7 and 8 as
// "loaded".
std::vector<std::string> Trace(const Log& log, const Codes& codes) {
    std::vector<std::string> trace;
    for (const std::string& line : log.lines) {
        if (line.rfind("0:execUser", 0) == 0) trace.push_back(line.substr(2));
        else if (line.find("The setup macro") != std::string::npos) trace.push_back(line.substr(0, 1) + ":failed");
        else if (line.rfind("3:", 0) == 0) trace.push_back("3:error");
    }
    if (codes.Saw(kDkNotifyLoaded) || codes.Saw(kDkNotifyLoadedFlagged)) trace.push_back("loaded");
    return trace;
}

// Normal and flash mode, with and without a reset after loading: which hooks run, in what
// order, and how a failing hook ends the load or does not.
TEST_F(KernelLoad, SetUpHooksOfNormalAndFlashMode) {
    struct Case {
        const char* name;
        std::uint8_t options[4];
        std::string fails;
        std::uint16_t status;
        bool loads;  // the program reaches the target
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {"normal", {1, 1, 0, 0}, "", 0, true, {"execUserPreload", "execUserReset", "execUserSetup", "loaded"}},
        {"normal without reset", {0, 1, 0, 0}, "", 0, true, {"execUserPreload", "execUserSetup", "loaded"}},
        {"flash", {1, 0, 0, 0}, "", 0, true, {"execUserFlashInit", "execUserFlashReset", "loaded"}},
        {"flash without reset", {0, 0, 1, 0}, "", 0, true, {"execUserFlashInit", "loaded"}},
        // Normal-mode hooks that fail are warnings; the load goes on.
        {"normal, failing hooks", {1, 1, 0, 0}, "execUserPreload", 0, true,
         {"execUserPreload", "3:error", "2:failed", "execUserReset", "execUserSetup", "loaded"}},
        // A failing flash hook ends the load with its status: a warning before the program is
        // read, an error after.
        {"flash init fails", {1, 0, 0, 0}, "execUserFlashInit", 0xffff, false, {"execUserFlashInit", "3:error", "2:failed"}},
        {"flash reset fails", {1, 0, 0, 0}, "execUserFlashReset", 0xffff, true,
         {"execUserFlashInit", "execUserFlashReset", "3:error", "3:failed"}},
    };
    const fs::path hooks = folder_->Path() / "hooks.mac";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(hooks) << HookFile(c.fails);
        char error[256] = {};
        ASSERT_EQ(DkKernelTable()->AddMacroFile(hooks.c_str(), 0, error, sizeof error), 0u) << error;
        Scribble();
        Log log;
        Codes codes;
        EXPECT_EQ(DkLoadApplication((folder_->Path() / "app.hex").c_str(), c.options), c.status);
        EXPECT_EQ(Trace(log, codes), c.trace);
        EXPECT_EQ(CodeAt(0x1000, text_.size()) == text_, c.loads);
        ASSERT_EQ(DkKernelTable()->RemoveAllMacroFiles(), 0u);
    }
}

// A reset of the target runs the reset hook after the driver's reset.
TEST_F(KernelLoad, AResetRunsTheResetHook) {
    const fs::path hooks = folder_->Path() / "hooks.mac";
    std::ofstream(hooks) << HookFile("");
    char error[256] = {};
    ASSERT_EQ(DkKernelTable()->AddMacroFile(hooks.c_str(), 0, error, sizeof error), 0u) << error;
    Log log;
    Codes codes;
    ASSERT_EQ(DkKernelTable()->Reset(), 0u);
    EXPECT_EQ(Trace(log, codes), std::vector<std::string>{"execUserReset"});
    EXPECT_TRUE(codes.Saw(kDkNotifyReset));
    ASSERT_EQ(DkKernelTable()->RemoveAllMacroFiles(), 0u);
}

}  // namespace

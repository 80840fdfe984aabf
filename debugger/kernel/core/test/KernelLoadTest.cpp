#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKit.h"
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

}  // namespace

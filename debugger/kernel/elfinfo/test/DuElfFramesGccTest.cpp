// Programs built by the installed gcc, loaded through the kernel's loader with the ELF model: the
// model's frame information must compute the frame address and the return address that readelf's
// interpretation of .debug_frame gives at every row of every function.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/elfinfo/DuElfInfo.h"
#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kernel/frames/ElfRegisterDescription.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/test/FakeTarget.h"

namespace {

namespace fs = std::filesystem;
// Compiles a small C program at several optimization levels, has readelf print its frame tables as
// rows, and checks the debugger's own unwinding against them on a fake target. For a row, the test
// places the pc in its range, gives esp and ebp fixed values, works out the frame address and save
// slots from the row's text, and compares these with what the context answers. The register
// description must be reachable through the file-level pointer before a program is loaded, because
// loading reads the frame section with it. Two further tests take that description away and damage
// the frame section.
constexpr std::uint32_t kMemory = 1;
constexpr std::uint32_t kRegisters = 2;

// The i386 registers in DWARF order; eip is the return-address column.
const char* const kRegisterNames[] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi", "eip"};

// The function sum has external linkage, so nm lists it with the letter T, which a test below
// greps for. _start ends in an endless loop because it has no caller to return to.
const char kProgram[] = R"(
int g;
static int leaf(int x) { return x * 3 + g; }
int sum(int *p, int n) { int s = 0; for (int i = 0; i < n; ++i) s += leaf(p[i]); return s; }
int many(int a, int b, int c, int d, int e) {
    int arr[10];
    for (int i = 0; i < 10; ++i) arr[i] = a + b * i + c * d + e / (i + 1);
    return sum(arr, 10) + sum(arr + 1, a) * sum(arr + 2, b);
}
void _start(void) { int v[3] = {1, 2, 3}; g = sum(v, 3) + many(1, 2, 3, 4, 5); for (;;) {} }
)";

// The processor hook is a function without arguments, so it reaches the fixture's description
// through this pointer. SetUp points it at a fixture member and TearDown clears it before that
// member dies; null stands for a target without register names.
ElfRegisterDescription* description = nullptr;
ElfRegisterDescription* CurrentDescription() { return description; }

// One FDE of `readelf --debug-dump=frames-interp`: its code range, its column names after LOC
// and CFA, and its rows (LOC, CFA, one entry per column).
struct ReadelfFde {
    // The end is exclusive: the last address a row can cover is end - 1.
    std::uint32_t begin = 0, end = 0;
    // LOC and CFA are left out here but kept in the rows, so the entry for columns[i] is row[i +
    // 2].
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

// An FDE without instructions gets no rows of its own from readelf: its CIE's initial row holds
// over the whole range.
std::vector<ReadelfFde> ParseReadelf(const std::string& text) {
    std::vector<ReadelfFde> fdes;
    // Collects the rows of the CIE read last, in the same shape as an FDE, so that one parsing
    // path serves both.
    ReadelfFde cie;
    ReadelfFde* current = nullptr;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // This cannot match an FDE line, which spells its reference "cie=" in lower case.
        if (line.find(" CIE ") != std::string::npos) {
            cie = ReadelfFde();
            current = &cie;
            continue;
        }
        if (line.find(" FDE cie=") != std::string::npos) {
            // The range reads like "pc=08049000..0804902b": the start is 3 characters after the
            // match, and the end is at 3 + 8 + 2 = 13.
            const auto range = line.find("pc=");
            ReadelfFde fde;
            fde.begin = static_cast<std::uint32_t>(std::stoul(line.substr(range + 3, 8), nullptr, 16));
            fde.end = static_cast<std::uint32_t>(std::stoul(line.substr(range + 13, 8), nullptr, 16));
            fdes.push_back(fde);
            // A push_back may move the elements, so the pointer is taken anew right after it and
            // is not used across the next one.
            current = &fdes.back();
            continue;
        }
        if (!current) continue;
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string w; words >> w;) fields.push_back(w);
        // A heading such as "LOC CFA ebp ra" gives the columns ebp and ra. Below it, a line counts
        // as a row if its first word has eight characters, the width of a printed address, and a
        // heading has been seen; other lines are dropped.
        if (fields.size() >= 2 && fields[0] == "LOC")
            current->columns.assign(fields.begin() + 2, fields.end());
        else if (!fields.empty() && fields[0].size() == 8 && !current->columns.empty())
            current->rows.push_back(fields);
    }
    for (ReadelfFde& fde : fdes) {
        // An FDE with rows of its own is left alone, and without a CIE row there is nothing to
        // copy.
        if (!fde.rows.empty() || cie.rows.empty()) continue;
        fde.columns = cie.columns;
        fde.rows = {cie.rows.front()};
        // The copied row still carries the CIE's own LOC, so it is replaced by the start of the
        // range, as eight hex digits like the other rows.
        fde.rows[0][0] = (std::ostringstream() << std::hex << std::setw(8) << std::setfill('0') << fde.begin).str();
    }
    return fdes;
}

// Connects the fake target, the register description and the ELF reader, so that a test needs only
// to build, load and set registers.
class DuElfFramesGccTest : public testing::Test {
protected:
    void SetUp() override {
        if (!gcc_test::Have("gcc") || !gcc_test::Have("readelf"))
            GTEST_SKIP() << "gcc or readelf is not installed";
        folder_ = std::make_unique<gcc_test::GccFolder>("elfframes-gcc", kProgram);
        dir_ = folder_->Path();
        if (!Build("probe", "-O0"))
            GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib)";
        target_.AddZone({kMemory, "MEM", 0, 0xFFFFFFFF, 8, false});
        target_.AddZone({kRegisters, "REG", 0, 0xFF, 8, false});
        // Both memory types lead to one zone. Type 3 is also the stack segment type set below,
        // which is why frame addresses are expected in kMemory.
        target_.memoryTypeZone[1] = kMemory;
        target_.memoryTypeZone[3] = kMemory;
        // Register i lies at byte 4 * i of the register zone and has DWARF number i: esp is 4 at
        // byte 16, eip is 8 at byte 32. SetRegister relies on the same layout.
        for (std::uint32_t i = 0; i < 9; ++i) {
            target_.registers[kRegisterNames[i]] = DcLocation(kRegisters, 4 * i);
            registers_.registers[kRegisterNames[i]] = {32, i};
        }
        registers_.stackPointerNumber = 4;
        registers_.stackSegmentType = 3;
        description = &registers_;
        target_.processor.CfiRegisterDescription = &CurrentDescription;
        InitDebugInfo();
        InitContexts();
        oldFactory_ = DuSetReaderFactory(&DuElfReader);
        SetDebugInfoRanges({});
    }
    void TearDown() override {
        // gtest runs TearDown after a skip too. An empty dir_ means SetUp stopped at the tool
        // check, before it changed the global reader factory or set up the contexts.
        if (dir_.empty()) return;
        DuSetReaderFactory(oldFactory_);
        FreeContexts();
        FreeDebugInfo();
        description = nullptr;
    }

    // DWARF 2 is asked for explicitly because the compiler's default may be a newer version, and
    // the reader refuses version 4.
    bool Build(const std::string& name, const std::string& options) {
        return folder_->Build(name, "-gdwarf-2 " + options);
    }

    std::int16_t LoadFile(const std::string& name) {
        std::ifstream file(dir_ / name, std::ios::binary);
        return LoadDebugInfo(name, file, 0);
    }

    // Stores the value low byte first, as i386 does: 0x10000 becomes 00 00 01 00.
    void SetRegister(std::uint32_t number, std::uint32_t value) {
        target_.Poke(DcLocation(kRegisters, 4 * number),
                     {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16), std::uint8_t(value >> 24)});
    }

    // The value of readelf's CFA text ("esp+4", "ebp+8") with the registers as SetRegister left them.
    static std::uint32_t CfaValue(const std::string& text) {
        // For "esp+4" the sign is at index 3, so the base is kEsp and the offset, parsed with its
        // sign, is 4: 0x10004. Another base register gives 0 and fails the check below.
        const std::size_t sign = text.find_first_of("+-");
        const std::string name = text.substr(0, sign);
        const std::uint32_t base = name == "esp" ? kEsp : name == "ebp" ? kEbp : 0;
        EXPECT_NE(base, 0u) << text;
        return base + static_cast<std::uint32_t>(std::stol(text.substr(sign)));
    }

    // The two values lie 64 KiB apart, so a frame address computed from the wrong register cannot
    // pass for the right one.
    static constexpr std::uint32_t kEsp = 0x10000;
    static constexpr std::uint32_t kEbp = 0x20000;

    std::unique_ptr<gcc_test::GccFolder> folder_;
    fs::path dir_;
    FakeTarget target_;
    ElfRegisterDescription registers_;
    DuReaderFactory oldFactory_ = nullptr;
};

TEST_F(DuElfFramesGccTest, FrameAddressesAndReturnAddressesFollowReadelfRows) {
    // Without optimization a function sets up ebp and its frame address rule changes from esp to
    // ebp; with -fomit-frame-pointer the rule has to follow esp as the stack moves.
    for (const char* level : {"-O0", "-O2", "-Os -fomit-frame-pointer"}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(Build("prog.elf", level));
        const std::vector<ReadelfFde> fdes = ParseReadelf(gcc_test::Output("readelf --debug-dump=frames-interp " + (dir_ / "prog.elf").string()));
        ASSERT_FALSE(fdes.empty());
        ASSERT_EQ(LoadFile("prog.elf"), 0) << (target_.log.empty() ? "" : target_.log.front());

        std::size_t checked = 0;
        std::size_t savedRegisters = 0;
        for (const ReadelfFde& fde : fdes) {
            const auto ra = std::find(fde.columns.begin(), fde.columns.end(), "ra");
            ASSERT_NE(ra, fde.columns.end());
            for (std::size_t i = 0; i < fde.rows.size(); ++i) {
                const std::vector<std::string>& row = fde.rows[i];
                const std::uint32_t loc = static_cast<std::uint32_t>(std::stoul(row[0], nullptr, 16));
                // A row holds up to the LOC of the next one, and the last row up to the end of the
                // range.
                const std::uint32_t next =
                    i + 1 < fde.rows.size() ? static_cast<std::uint32_t>(std::stoul(fde.rows[i + 1][0], nullptr, 16)) : fde.end;
                // The first and last address of a row catch a rule that is applied one instruction
                // early or late. For a row one byte long both are the same address.
                for (std::uint32_t at : {loc, next - 1}) {
                    SCOPED_TRACE(testing::Message() << "at 0x" << std::hex << at);
                    target_.pc = DcLocation(kMemory, at);
                    SetRegister(4, kEsp);
                    SetRegister(5, kEbp);
                    const std::uint32_t cfa = CfaValue(row[1]);
                    DcLocation frame;
                    ASSERT_TRUE(DuContext::Global().FrameLocation(0, frame));
                    EXPECT_EQ(frame, DcLocation(kMemory, cfa));

                    // The return address is saved at the offset readelf gives from the frame address.
                    const std::string& saved = row[2 + (ra - fde.columns.begin())];
                    // A rule such as "c-4" means saved at the frame address minus 4. Other rules
                    // name no memory slot to fill, so the return address must have this form.
                    ASSERT_EQ(saved.rfind("c", 0), 0u) << saved;
                    // The value depends on the probed address, so what an earlier probe left in
                    // the same slot does not pass unless the address is the same.
                    const std::uint32_t returnAddress = 0x1000 + at;
                    // On entry to a function the rule is esp+4, so the frame address is 0x10004,
                    // and "c-4" puts the slot at 0x10000, where esp points.
                    const std::uint32_t slot = cfa + static_cast<std::uint32_t>(std::stol(saved.substr(1)));
                    target_.Poke(DcLocation(kMemory, slot), {std::uint8_t(returnAddress), std::uint8_t(returnAddress >> 8),
                                                             std::uint8_t(returnAddress >> 16), std::uint8_t(returnAddress >> 24)});
                    const DuContext caller = DuContext::Global().Caller();
                    ASSERT_NE(caller.Remapper(), nullptr);
                    DcLocation callerPc;
                    ASSERT_EQ(caller.GetLocation(callerPc), 0);
                    EXPECT_EQ(callerPc, DcLocation(kMemory, returnAddress));

                    // Where readelf says ebp is saved, the caller's ebp is what that slot holds.
                    const auto ebp = std::find(fde.columns.begin(), fde.columns.end(), "ebp");
                    const std::string ebpRule = ebp == fde.columns.end() ? "" : row[2 + (ebp - fde.columns.begin())];
                    // An ebp that has no column, or is not saved at this address, has no slot to
                    // compare and is passed over.
                    if (ebpRule.rfind("c", 0) == 0) {
                        const std::uint32_t savedEbp = 0x30000 + at;
                        const std::uint32_t ebpSlot = cfa + static_cast<std::uint32_t>(std::stol(ebpRule.substr(1)));
                        // The slot is filled after the caller context was made, so the check below
                        // passes only if the caller looks the register up when it is read.
                        target_.Poke(DcLocation(kMemory, ebpSlot), {std::uint8_t(savedEbp), std::uint8_t(savedEbp >> 8),
                                                                    std::uint8_t(savedEbp >> 16), std::uint8_t(savedEbp >> 24)});
                        std::uint32_t callerEbp = 0;
                        // This names the live ebp's location, which holds kEbp. Read through the
                        // caller, it must be redirected to the saved slot instead.
                        ASSERT_EQ(caller.Read32(DcLocation(kRegisters, 4 * 5), 1, &callerEbp, 32, nullptr), 0);
                        EXPECT_EQ(callerEbp, savedEbp);
                        ++savedRegisters;
                    }
                    ++checked;
                }
            }
        }
        // Guards against a pass in which the parser found almost no rows and hardly anything was
        // compared.
        EXPECT_GT(checked, 10u);
        // Saved ebp slots are required only here, since optimized code need not save ebp at all.
        if (std::string(level) == "-O0") {
            EXPECT_GT(savedRegisters, 4u);
        }
    }
}

// Without the target's register names the frame section cannot be read; the program still loads,
// and no frame information answers.
TEST_F(DuElfFramesGccTest, WithoutRegisterNamesTheProgramLoadsWithoutFrames) {
    // SetUp has already set the pointer, so it is cleared before the load, which is when the frame
    // section is read.
    description = nullptr;
    ASSERT_TRUE(Build("prog.elf", "-O0"));
    ASSERT_EQ(LoadFile("prog.elf"), 0) << (target_.log.empty() ? "" : target_.log.front());
    // The pc is put inside sum, a function with frame rows in the other test, so a missing answer
    // is not due to the address. stoul stops at the blank after nm's address.
    target_.pc = DcLocation(kMemory, static_cast<std::uint32_t>(
                                         std::stoul(gcc_test::Output("nm " + (dir_ / "prog.elf").string() + " | grep ' T sum$'"), nullptr, 16)));
    DcLocation frame;
    EXPECT_FALSE(DuContext::Global().FrameLocation(0, frame));
}

// Damaged frame sections are refused or read, never a crash; a refusal leaves the load failed as
// a whole with the reason logged.
TEST_F(DuElfFramesGccTest, DamagedFrameSectionsNeverCrash) {
    ASSERT_TRUE(Build("prog.elf", "-O2"));
    std::ifstream in(dir_ / "prog.elf", std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), {});
    const std::string header = gcc_test::Output("readelf -SW " + (dir_ / "prog.elf").string() + " | grep ' .debug_frame '");
    std::smatch match;
    // After PROGBITS come address, file offset and size; the address is matched but not captured.
    ASSERT_TRUE(std::regex_search(header, match, std::regex(R"(PROGBITS\s+[0-9a-f]+\s+([0-9a-f]+)\s+([0-9a-f]+))")));
    const std::size_t offset = std::stoul(match[1], nullptr, 16);
    const std::size_t size = std::stoul(match[2], nullptr, 16);
    ASSERT_LE(offset + size, good.size());
    std::uint32_t seed = 7;
    // The fixed seed and the unsigned wrap at 32 bits give the same bytes on each run, so a
    // failing round number can be reproduced.
    auto next = [&seed] { return seed = seed * 1664525 + 1013904223; };
    // Instructions naming registers the target lacks are reported as checks as well; keep them quiet.
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler([](const char*) {});
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        // The position is taken modulo the section size, so the damage stays inside .debug_frame
        // and the rest of the file remains valid.
        for (int k = 0; k < 3; ++k) bytes[offset + next() % size] = static_cast<char>(next() >> 24);
        // Cleared in each round so that the message examined below belongs to this load.
        target_.log.clear();
        std::istringstream file(bytes);
        const std::int16_t status = LoadDebugInfo("damaged.elf", file, 1);
        EXPECT_TRUE(status == 0 || status == -1) << round;
        if (status == -1) {
            ++refused;
            ASSERT_FALSE(target_.log.empty()) << round;
            EXPECT_EQ(target_.log.back().rfind("3 ELF/DWARF Error: ", 0), 0u) << target_.log.back();
        }
    }
    GeSetInternalErrorHandler(previous);
    // If no round were refused, the checks on the logged reason would never have run.
    EXPECT_GT(refused, 0);
}

}  // namespace

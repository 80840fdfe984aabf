/*
 * Loads the processor descriptor as a dynamic library, takes its function table from the exported
 * entry and drives it as a kernel would. The fixture passes in a kernel table whose callbacks read
 * and record in a KernelFake, reached through the global `fake`, so one test at a time can run in
 * a process. Init comes first and registers the client; tests of zones and disassembly then call
 * Configure, and EndSession closes the session. Failure statuses are compared by their low 16
 * bits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "debugger/kit/DbProcFunctions.h"
#include "debugger/kit/DkClientFunctions.h"
#include "debugger/kit/DkKernelFunctions.h"
#include "platform/DynamicLibrary.h"

namespace {

// The kernel side the descriptor needs: client registration, the log, and target memory
// through a context's remapper.
struct KernelFake {
    std::vector<const DkClientFunctions_1*> clients;
    // Keyed by address alone, so a read through the wrong zone would still find its bytes;
    // `readZones` is what tells the zones apart.
    std::map<std::uint64_t, std::uint8_t> code;
    // The zones the raw reads asked for.
    std::vector<std::uint32_t> readZones;
    std::vector<std::string> log;
    DkKernelFunctions_1 table{};
};
// The table's callbacks are lambdas without captures, as plain function pointers require, so the
// state of the running test has to be reachable from here.
KernelFake* fake = nullptr;

std::uint32_t Fail() { return 0xffff; }

void FillKernel(KernelFake& k) {
    auto** slots = reinterpret_cast<DkKernelSlot*>(&k.table);
    // Fills each slot before the callbacks below overwrite theirs, so a kernel function the fake
    // does not implement answers 0xffff instead of being a null pointer. Done after the
    // assignments, it would wipe them.
    for (int i = 0; i < kDkKernelSlotCount; ++i) slots[i] = Fail;
    k.table.RegisterClient = [](const DkClientFunctions_1* client, std::uint32_t* id) {
        *id = static_cast<std::uint32_t>(fake->clients.size());
        fake->clients.push_back(client);
        return std::uint32_t{0};
    };
    k.table.GetZoneCount = [] { return std::uint32_t{0}; };
    // The call succeeds even when bytes are absent; failure is reported per byte, with status 1
    // and a zero. With 0x100 to 0x105 filled, four bytes from 0x104 give the statuses 0, 0, 1, 1.
    k.table.RemapReadMemory = [](void*, const DkLocationRecord* location, std::uint32_t count, std::uint8_t* bytes,
                                 std::uint8_t* status) {
        fake->readZones.push_back(location->zone);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto it = fake->code.find(location->address + i);
            status[i] = it == fake->code.end();
            bytes[i] = it == fake->code.end() ? 0 : it->second;
        }
        return std::uint32_t{0};
    };
    k.table.Log = [](std::uint32_t severity, const char* text) { fake->log.push_back(std::to_string(severity) + ":" + text); };
}

class CoreDesc : public testing::Test {
protected:
    // `fake` and the table must be ready before Init, because the client is registered during it.
    // If an assertion fails here, gtest skips the test body but still runs TearDown.
    void SetUp() override {
        fake = &kernel_;
        FillKernel(kernel_);
        std::string error;
        module_ = platform::DynamicLibrary::Load(COREDESC_PATH, error);
        ASSERT_TRUE(module_) << error;
        auto entry = module_->EntryAs<const DbProcFunctions_1*()>("ProcApi_3", error);
        ASSERT_TRUE(entry);
        proc = entry();
        ASSERT_EQ(proc, entry());  // one table
        ASSERT_EQ(proc->Init(&kernel_.table), 0u);
    }
    void TearDown() override {
        // `proc` is still null when loading failed. The session ends before `fake` is cleared so
        // that a callback made on the way out finds its state.
        if (proc) proc->EndSession();
        fake = nullptr;
    }
    std::uint32_t Configure(std::vector<const char*> args) {
        return proc->Configure(static_cast<std::int32_t>(args.size()), args.data());
    }
    const DbProcFunctions_1* proc = nullptr;
    KernelFake kernel_;

private:
    // Declared after `kernel_` and so destroyed before it: the kernel table the library was given
    // is still there while the library is released.
    std::unique_ptr<platform::DynamicLibrary> module_;
};

TEST_F(CoreDesc, VersionIdentityAndFixedAnswers) {
    EXPECT_EQ(proc->GetApiMajorVersion(), 2u);
    EXPECT_EQ(proc->GetApiMinorVersion(), 4u);
    ASSERT_EQ(kernel_.clients.size(), 1u);
    EXPECT_STREQ(kernel_.clients[0]->GetIdentity().name, "Norvik Probix Processor Descriptor for Samsung SAM8");
    EXPECT_EQ(proc->Unsupported39() & 0xFFFF, 0xffffu);
    EXPECT_EQ(proc->Unsupported40(), 0u);
    EXPECT_EQ(proc->HasTypeModel(), 1u);
    EXPECT_EQ(proc->Unsupported102() & 0xFFFF, 0xffffu);
    EXPECT_EQ(proc->Query103(0, 0, 0), 0u);
    EXPECT_EQ(proc->Query104(0, 0, 0, 0, 0) & 0xFFFF, 0xff9cu);
    EXPECT_EQ(proc->Query105(0, 0, 0) & 0xFFFF, 0xff9cu);
}

TEST_F(CoreDesc, ZonesOfTheCoreWithoutADeviceFile) {
    ASSERT_EQ(Configure({"--core", "sam8xri", "-d", "sim"}), 0u);
    ASSERT_EQ(proc->GetZoneCount(), 9u);
    const char* names[] = {"Bank0", "Bank1", "Code", "Page", "Xram", "Registers", "NamedSfr", "HwIrqPending", "CycleTimers"};
    for (std::uint32_t i = 0; i < 9; ++i) {
        DkZoneInfo info;
        ASSERT_EQ(proc->GetZoneInfo(i, &info), 0u);
        EXPECT_STREQ(info.name, names[i]);
        EXPECT_EQ(info.id, i);
    }
    DkZoneInfo page, bank1, untouched;
    proc->GetZoneInfo(3, &page);
    EXPECT_EQ(page.end, 0x3FFu);  // ri cores have four pages
    proc->GetZoneInfo(1, &bank1);
    EXPECT_EQ(bank1.start, 0xE0u);
    EXPECT_EQ(bank1.selectable, 0);
    // Index 9 is the first past the end; a refused call has to leave the caller's record as it
    // was.
    untouched.name = "kept";
    EXPECT_EQ(proc->GetZoneInfo(9, &untouched), 0xffffu);
    EXPECT_STREQ(untouched.name, "kept");

    struct Case { DkLocationRecord location; bool valid; const char* text; };
    // Validity and text are separate answers. Page addresses run on through the pages, so 0x2AB is
    // shown as page 2, offset 0xAB. Bank0 0x10 is refused as a location yet still formatted, zone
    // 5 is accepted but has no text of its own, and zone 42 does not exist.
    const Case cases[] = {
        {{2, 0, 0x1234}, true, "Code: 0x1234"},
        {{3, 0, 0x2AB}, true, "Page2: 0xAB"},
        {{0, 0, 0xC5}, true, "Bank0: 0xC5"},
        {{0, 0, 0x10}, false, "Bank0: 0x10"},
        {{8, 0, 2}, true, "Reg:2"},
        {{5, 0, 3}, true, "<Illegal address>"},
        {{42, 0, 0}, false, "<Illegal address>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(proc->IsValidLocation(&c.location), c.valid ? 1u : 0u) << c.text;
        char text[64];
        ASSERT_EQ(proc->FormatLocation(&c.location, 0, text, sizeof text), 0u);
        EXPECT_STREQ(text, c.text);
    }
    char tiny[6];
    const DkLocationRecord code{2, 0, 0x1234};
    proc->FormatLocation(&code, 0, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "Code:");  // cut to the buffer
}

TEST_F(CoreDesc, DisassemblesThroughTheKernelsMemory) {
    ASSERT_EQ(Configure({"--core", "sam8"}), 0u);
    // A three-byte LD at 0x100, then a three-byte CALL at 0x103. The first ends at 0x103, which is
    // the `next` handed to the query; the call's record holds its return address, 0x103 + 3 =
    // 0x106.
    const std::uint8_t program[] = {0xE6, 0x20, 0x55, 0xF6, 0x01, 0x00};
    for (std::size_t i = 0; i < sizeof program; ++i) kernel_.code[0x100 + i] = program[i];
    const DbDisassemblyLayout layout{1, 1, 0, 0};
    char text[128];
    DkLocationRecord at{2, 0, 0x100}, next;
    ASSERT_EQ(proc->DisassembleRange(&at, nullptr, &layout, text, sizeof text, &next), 0u);
    EXPECT_STREQ(text, "    0100    E62055      LD       0x20, #0x55");
    EXPECT_EQ(next.address, 0x103u);
    DbStepRecord step;
    ASSERT_EQ(proc->DisassemblerQuery(nullptr, &next, &step), 0u);
    EXPECT_EQ(step.kind, 5u);
    EXPECT_EQ(step.location.address, 0x106u);
    EXPECT_EQ(proc->DisassembleInstruction(&at, nullptr, &layout, text, sizeof text, &next) & 0xFFFF, 0xffffu);
}

// A zone of the device description file shows the memory of its base zone: the driver is asked
// for the built-in zone's bytes.
TEST_F(CoreDesc, DeviceFileZonesReadTheirBaseZonesMemory) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("coredesc-base-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / "rom.ddf";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Configure opens it.
    std::ofstream(path) << "[Memory]\nMemory0 = ROM Code 0 FFFF R\n";
    const std::string file = path.string();
    ASSERT_EQ(Configure({"-B", "-p", file.c_str()}), 0u);
    const std::uint8_t program[] = {0xE6, 0x20, 0x55};
    for (std::size_t i = 0; i < sizeof program; ++i) kernel_.code[0x100 + i] = program[i];
    // The core's own zones take 0 to 8, so the first zone of the file is 9.
    const DkLocationRecord inRom{9, 0, 0x100};
    std::uint8_t bytes[3] = {}, status[3] = {1, 1, 1};
    ASSERT_EQ(proc->ReadMemory8(nullptr, &inRom, 3, bytes, 8, status), 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 3), std::vector<std::uint8_t>(program, program + 3));
    EXPECT_EQ(status[0], 0);
    const DbDisassemblyLayout layout{1, 1, 0, 0};
    char text[128];
    DkLocationRecord next;
    ASSERT_EQ(proc->DisassembleRange(&inRom, nullptr, &layout, text, sizeof text, &next), 0u);
    EXPECT_STREQ(text, "    0100    E62055      LD       0x20, #0x55");
    // Without this the loop would pass on an empty list. Zone 2 is Code, the base that Memory0
    // names.
    ASSERT_FALSE(kernel_.readZones.empty());
    for (std::uint32_t zone : kernel_.readZones) EXPECT_EQ(zone, 2u);
    fs::remove_all(dir);
}

TEST_F(CoreDesc, TargetByteOrderIsBigEndian) {
    std::uint8_t bytes[4];
    ASSERT_EQ(proc->ValueToTargetBytes(0, 0x12345678, 4, bytes), 0u);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[3], 0x78);
    std::uint64_t value = 0;
    ASSERT_EQ(proc->TargetBytesToValue(0, bytes, 3, &value), 0u);
    EXPECT_EQ(value, 0x123456u);
    // The buffer has four bytes, so a count of nine has to be refused before the first write.
    EXPECT_EQ(proc->ValueToTargetBytes(0, 0, 9, bytes) & 0xFFFF, 0xffffu);  // no overflow
}

TEST_F(CoreDesc, OptionErrorsAreFatalAndThenPending) {
    struct Case { std::vector<const char*> args; const char* message; };
    const Case cases[] = {
        {{"-B", "-B"}, "Option: '-B' (enable batch mode) multiply defined"},
        {{"-Bx"}, "Option: '-B' (enable batch mode) syntax error"},
        {{"-p"}, "Option: '-p file' (device description file name) missing argument"},
        {{"-pfile"}, "Option: '-p file' (device description file name) syntax error"},
    };
    for (const Case& c : cases) {
        // SetUp or the previous case has left a session open; each case ends it and starts from
        // Init so that no option or error carries over.
        proc->EndSession();
        ASSERT_EQ(proc->Init(&kernel_.table), 0u);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Configure(c.args) & 0xFFFF, 0xfffcu);  // fatal: -4
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(proc->StartSession() & 0xFFFF, 10u);  // reported once, then handled
    }
}

TEST_F(CoreDesc, DeviceFileZonesAreBoundedAndChecked) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("coredesc-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string ddf = "[Memory]\n"
                      "Memory0 = ROM Code 0 FFFF R\n"
                      "Memory1 = ODD Nowhere 0 FF RW\n"
                      "Memory2 = BIG Page 0 FFFFF RW\n";
    // 197 more zones: with the nine of the core and ROM that makes 207, well past the limit of
    // 100.
    for (int i = 3; i < 200; ++i) ddf += "Memory" + std::to_string(i) + " = R" + std::to_string(i) + " Xram 0 FF RW\n";
    const fs::path path = dir / "many.ddf";
    std::ofstream(path) << ddf;
    const std::string file = path.string();
    testing::internal::CaptureStderr();
    // The rejected lines are reported on stderr, but Configure still succeeds: unlike option
    // errors they do not stop it.
    ASSERT_EQ(Configure({"-B", "-p", file.c_str()}), 0u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("No such Address Space: 'Nowhere'"), std::string::npos);
    EXPECT_NE(err.find("Area for BIG is not within address space limits for the Page definition"), std::string::npos);
    EXPECT_NE(err.find("more than 100 zones"), std::string::npos);
    EXPECT_EQ(proc->GetZoneCount(), 100u);
    DkZoneInfo rom;
    ASSERT_EQ(proc->GetZoneInfo(9, &rom), 0u);
    EXPECT_STREQ(rom.name, "ROM");
    const DkLocationRecord inRom{9, 0, 0x10};
    char text[64];
    // Shown under the base zone's name, and without the blank that the built-in zone puts after
    // the colon.
    proc->FormatLocation(&inRom, 0, text, sizeof text);
    EXPECT_STREQ(text, "Code:0x10");
    fs::remove_all(dir);
}

}  // namespace

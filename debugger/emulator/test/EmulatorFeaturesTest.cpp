// The emulator's special runs and set-ups against the pod simulator, and the trace views over
// what they collect.
#include "debugger/emulator/EmulatorFeatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>

#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/emulator/PodProtocol.h"
#include "debugger/emulator/TdVadeTrace.h"
#include "debugger/emulator/test/PodLine.h"

namespace {

namespace fs = std::filesystem;
using emutest::PodLine;

// The debugger around the features: a disassembler of the test programs (NOP 0xFF one byte,
// JR 0x8B two), variables by name, and every text it was given.
class FakeHost : public EmulatorFeatures::Host {
public:
    // A negative stopAfterLogs never stops a run. Otherwise the stop comes once that many texts
    // were logged: 2 lets two values through, and 0 stops at the first query.
    bool StopRequested() override { return stopAfterLogs >= 0 && static_cast<int>(logs.size()) >= stopAfterLogs; }
    // Goes by the address alone and does not look at pod memory, so jumpAt has to match where
    // LoadLoop puts its jump: 0x100 plus sixteen NOPs is 0x110. next steps over two bytes there
    // and one elsewhere.
    bool Disassemble(std::uint16_t address, std::string& text, std::uint16_t& next) override {
        char line[64];
        const bool jump = address == jumpAt;
        std::snprintf(line, sizeof line, "%04X  %-8s  %s", address, jump ? "8B EE" : "FF",
                      jump ? "JR      0100" : "NOP");
        text = line;
        next = static_cast<std::uint16_t>(address + (jump ? 2 : 1));
        return true;
    }
    // The one register known here is IMR, at the same place EvaluateVariable gives for it, which
    // lets the live watch test tell a register from a plain variable.
    bool FindSfr(const std::string& name, EmuLocation& location) override {
        if (name != "IMR") return false;
        location = {EmulatorFeatures::kBank0, 0xDD};
        return true;
    }
    // Resolves three names by exact match; an expression built on them, such as counter+1, fails.
    // total is the only one two bytes wide.
    bool EvaluateVariable(const std::string& expression, EmuLocation& location, std::uint32_t& size) override {
        evaluated.push_back(expression);
        if (expression == "counter")
            location = {EmulatorFeatures::kBank0, 0x20}, size = 1;
        else if (expression == "total")
            location = {EmulatorFeatures::kBank0, 0x22}, size = 2;
        else if (expression == "IMR")
            location = {EmulatorFeatures::kBank0, 0xDD}, size = 1;
        else
            return false;
        return true;
    }
    bool InMemoryMap(const EmuLocation& location, std::uint32_t count) override {
        return location.address + count <= 0x100;
    }
    void Message(const std::string& text) override { messages.push_back(text); }
    void Warning(const std::string& text) override { warnings.push_back(text); }
    void Log(const std::string& text) override { logs.push_back(text); }
    bool AskRetryStop() override { return false; }
    std::string LiveWatchExpressions() override { return watch; }

    std::uint16_t jumpAt = 0x110;
    int stopAfterLogs = -1;
    std::string watch;
    std::vector<std::string> messages, warnings, logs, evaluated;
};

// The fill request as the pod receives it, with its check byte.
std::string FillFrame(std::uint16_t address, std::uint16_t count, std::uint8_t value, std::uint8_t space) {
    // Address and count go high byte first. For 0x8030, 0x10, 0x5A and space 11 the ten bytes read
    // 00 05 80 30 04 00 00 10 5A 0B, and the check byte is taken over exactly these.
    const std::uint8_t frame[] = {
        0x00,  0x05, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address),
        0x04,  0x00, static_cast<std::uint8_t>(count >> 8),   static_cast<std::uint8_t>(count),
        value, space};
    std::string text = ">";
    char hex[4];
    for (std::uint8_t b : frame) std::snprintf(hex, sizeof hex, " %02X", b), text += hex;
    std::snprintf(hex, sizeof hex, " %02X", pod::CheckByte(frame, sizeof frame));
    return text + hex;
}

// A link to a simulated pod, opened and identified by the constructor, with the features under
// test on top. A test builds its own, so frames captured for another do not mix in.
struct Pod {
    explicit Pod(PodSimulator::Options options = {}) : line(true, std::move(options)) {
        link.Open("COM1", "");
        link.Identify();
        link.ReadEmulatorText(100, true);
    }
    // Sixteen NOPs from 0x100, then JR 0x100.
    void LoadLoop() {
        std::vector<std::uint8_t> code(16, 0xFF);
        code.push_back(0x8B);
        // The second byte is a signed distance from the next instruction: 0x112 plus 0xEE, which
        // is -18, gives 0x100.
        code.push_back(0xEE);
        // A failed ASSERT leaves only this function, not the calling test, and gtest allows it
        // only where the return type is void.
        ASSERT_EQ(link.WriteBlock(0x0100, code.data(), code.size()), 0);
    }
    // Wants the whole frame, check byte included. Frames compares just the beginning and keeps the
    // captured order, so its last entry is the latest match.
    bool Wire(const std::string& frame) const {
        const std::vector<std::string> wire = line.Captured();
        return std::find(wire.begin(), wire.end(), frame) != wire.end();
    }
    std::vector<std::string> Frames(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& frame : line.Captured())
            if (frame.rfind(prefix, 0) == 0) found.push_back(frame);
        return found;
    }
    // These members are constructed in the order written: features is built from link and host, so
    // both come before it, and line is destroyed last.
    PodLine line;
    EmulatorLink link{[](const std::string&) {}};
    FakeHost host;
    EmulatorFeatures features{link, host};
};

TEST(EmulatorFeatures, RamBreakMapMarksEverySpaceThePodSeesTheAddressIn) {
    Pod p;
    EmuBreakSetup setup = p.features.RamBreakSetup();
    setup.breaks[2].enabled = true;
    setup.breaks[2].address = 0x0050;
    p.features.SetRamBreakSetup(setup);
    p.features.PrepareRamBreakRun();
    const std::vector<std::uint8_t>& map = p.features.BreakMap();
    std::vector<std::uint32_t> marked;
    for (std::uint32_t j = 0; j < map.size(); ++j)
        if (map[j] != 0) marked.push_back(j);
    // The address is marked at four places 0x1000 apart. The fifth mark is in the data half, at
    // 0x8000 plus the break's data byte, which is 0 here.
    EXPECT_EQ(marked, (std::vector<std::uint32_t>{0x0050, 0x1050, 0x2050, 0x3050, 0x8000}));
    for (std::uint32_t j : marked) EXPECT_EQ(map[j], 0x05) << j;
    EXPECT_EQ(p.features.Counters()[0], 0xFE);
    // The pod has the map and the counters, and the access mode of the set-up (read and write).
    std::uint8_t block[32] = {};
    ASSERT_EQ(p.link.ReadBlock32(0x3040, 9, block), 0);
    EXPECT_EQ(block[0x10], 0x05);
    EXPECT_EQ(block[0x11], 0x00);
    EXPECT_EQ(p.line.Pod().Control(0x800A), 0xFE);
    EXPECT_EQ(p.line.Pod().Control(0x800E), 0xFE) << "positions after the last break take its counter";
    EXPECT_EQ(p.line.Pod().Control(0x800F), 0x37);
}

TEST(EmulatorFeatures, BreakBitsFollowTheConditionAndTheLastEnabledBreak) {
    struct Case {
        std::uint8_t condition;
        std::uint8_t first, last;
    };
    for (const Case& c : {Case{0, 0x05, 0x09}, Case{1, 0x06, 0xFA}, Case{2, 0x07, 0xFB}}) {
        Pod p;
        EmuBreakSetup setup;
        setup.condition = c.condition;
        // The values are enabled, space, address, data, mask and count. A count n is kept as 0xFF
        // minus n, so 3 becomes 0xFC and 1 becomes 0xFE.
        setup.breaks[0] = {true, 0, 0x10, 0x12, 0x00FF, 3};
        // Data 0x34 under mask 0xF0 leaves 0x30 to compare, so the marks run from 0x8030 to 0x803F
        // and 0x8040 stays clear.
        setup.breaks[4] = {true, 1, 0xE5, 0x34, 0x00F0, 1};
        p.features.SetRamBreakSetup(setup);
        p.features.PrepareRamBreakRun();
        const std::vector<std::uint8_t>& map = p.features.BreakMap();
        EXPECT_EQ(map[0x0010], c.first);
        EXPECT_EQ(map[0x8012], c.first) << "the data byte";
        // Bank1 at 0xE0 and above: 0x1000 ORed in, offsets that keep clear of 0xF0FF.
        EXPECT_EQ(map[0x10E5], c.last);
        EXPECT_EQ(map[0x0E5], 0);
        // A data mask of 0xF0 lets the low nibble vary.
        EXPECT_EQ(map[0x8030], c.last);
        EXPECT_EQ(map[0x803F], c.last);
        EXPECT_EQ(map[0x8040], 0);
        EXPECT_EQ(p.features.Counters()[0], 0xFC);
        // Counter positions go to the enabled breaks in turn, not by index: break 4 is the second
        // enabled one and has position 1. Position 5 repeats the last counter.
        EXPECT_EQ(p.features.Counters()[1], 0xFE);
        EXPECT_EQ(p.features.Counters()[5], 0xFE);
    }
}

TEST(EmulatorFeatures, LedRunSendsTheCollectedBitsOverTheWholeDataHalf) {
    Pod p;
    EmuBreakSetup led = p.features.LedSetup();
    led.breaks[0] = {true, 0, 0x30, 0, 0x00FF, 1};
    led.breaks[1] = {true, 0, 0x31, 0, 0x00FF, 1};
    p.features.SetLedSetup(led);
    p.features.PrepareLedRun();
    // Each LED has a bit of its own, 0x04 for the first and 0x08 for the second; the fill below
    // carries both as 0x0C.
    EXPECT_EQ(p.features.BreakMap()[0x30], 0x04);
    EXPECT_EQ(p.features.BreakMap()[0x31], 0x08);
    // The last fill: address 0x8000, 0x100 bytes of 0x0C in space 9.
    const std::vector<std::string> fills = p.Frames("> 00 05 ");
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.back().substr(0, 31), "> 00 05 80 00 04 00 01 00 0C 09");
}

TEST(EmulatorFeatures, TraceRunCollectsTheSamplesBeforeTheStop) {
    Pod p;
    p.LoadLoop();
    EmuTraceSetup trace = p.features.TraceSetup();
    trace.samples = 8;
    p.features.SetTraceSetup(trace);
    // The loop starts at 0x100, so ten one-byte instructions run before the break at 0x10A and
    // fill records 0 to 9. The last eight are records 2 to 9, addresses 0x102 to 0x109.
    ASSERT_EQ(p.link.SetBreakpointEntry(0x010A, 0x02, 0x01), 0);
    EXPECT_EQ(p.features.TraceRun(), 2);
    // This is 0xFF less the 8 samples; the sixteen of the next test give 0xEF.
    EXPECT_EQ(p.line.Pod().Control(0x0006), 0xF7);
    EXPECT_EQ(p.line.Pod().Control(0x0007), 0xFE);
    ASSERT_EQ(p.host.messages.size(), 2u);
    EXPECT_EQ(p.host.messages[0], "Target is reset and Trace Go started...");
    EXPECT_EQ(p.host.messages[1], "Trace run finished. Preparing trace log data....");
    // The eight records before the break: 0x102 to 0x109, one instruction each.
    const std::vector<EmuTraceEntry>& history = p.features.History();
    ASSERT_EQ(history.size(), 8u);
    for (std::size_t n = 0; n < history.size(); ++n) {
        char expected[160];
        // The first column is the record index and the second the address; the low address byte
        // returns in the column before the last.
        std::snprintf(expected, sizeof expected, "%04X\t%04X\tFF\tNOP\t\t00000000\t00\t00000000\t00\t00\t00\t%02X\t00",
                      static_cast<unsigned>(n + 2), static_cast<unsigned>(0x102 + n), static_cast<unsigned>(0x02 + n));
        EXPECT_EQ(history[n].text, expected);
        EXPECT_TRUE(history[n].instructionStart);
        EXPECT_EQ(history[n].start, 0x102 + n);
    }
    // Reading the flag clears it, so a second call without a new run gives false.
    EXPECT_TRUE(p.features.TakeNewData());
    EXPECT_FALSE(p.features.TakeNewData());
    EXPECT_TRUE(p.host.warnings.empty());
}

TEST(EmulatorFeatures, TraceRunWithSixteenSamplesProgramsTheSampleRegisters) {
    Pod p;
    p.LoadLoop();
    // Four instructions run before this break, so the write position is 4. Sixteen records back is
    // 4 - 16 = -12, which wraps to 0x8000 - 12 = 0x7FF4.
    ASSERT_EQ(p.link.SetBreakpointEntry(0x0104, 0x02, 0x01), 0);
    EXPECT_EQ(p.features.TraceRun(), 2);
    EXPECT_EQ(p.line.Pod().Control(0x0006), 0xEF);
    EXPECT_EQ(p.line.Pod().Control(0x0007), 0xFE);
    EXPECT_EQ(p.line.Pod().Control(0x0009), 0x06);
    // Sixteen records before the end, across the wrap of the trace memory.
    EXPECT_EQ(p.features.History().size(), 16u);
    EXPECT_EQ(p.features.History().front().index, 0x7FF4);
}

TEST(EmulatorFeatures, TimerValuesAndStatisticsCarryTheirUnits) {
    // Kind 0 counts tenths of a microsecond: 123456 is 12345.6 us, shown rounded as 12.346 ms.
    // Kinds 1 and 2 print ten digits, the first without a unit and the second with bytes.
    EXPECT_EQ(EmulatorFeatures::TimerValueText(0, 9999), "   999.900 us ");
    EXPECT_EQ(EmulatorFeatures::TimerValueText(0, 123456), "    12.346 ms ");
    EXPECT_EQ(EmulatorFeatures::TimerValueText(0, 20000000), "     2.000 s  ");
    EXPECT_EQ(EmulatorFeatures::TimerValueText(1, 42), "0000000042    ");
    EXPECT_EQ(EmulatorFeatures::TimerValueText(2, 42), "0000000042 bytes ");
    // A run of two measurements on the pod: each value is logged, then the statistics.
    Pod p;
    p.LoadLoop();
    ASSERT_EQ(p.link.SetBreakpointEntry(0x0108, 0x02, 0x01), 0);
    EmuTimerSetup timer = p.features.TimerSetup();
    timer.counting = 1;
    p.features.SetTimerSetup(timer);
    // Two values and then the statistics make the three logs expected below. The patterns fix the
    // number of digits and leave the last ones open.
    p.host.stopAfterLogs = 2;
    EXPECT_EQ(p.features.TimerRun(), 2);
    ASSERT_EQ(p.host.logs.size(), 3u);
    EXPECT_TRUE(std::regex_match(p.host.logs[0], std::regex("00000000[0-9]{2}    ")));
    EXPECT_TRUE(
        std::regex_match(p.host.logs[2], std::regex("Max: 0{6}[0-9]{4}     Min: 0{6}[0-9]{4}    Average: [0-9.]+\n")));
    EXPECT_EQ(p.host.messages.back(), "Timer Go finished.");
}

TEST(EmulatorFeatures, TimerRunStoppedBeforeAnyValueSaysSo) {
    Pod p;
    // Makes StopRequested true from the first query, while the log is still empty.
    p.host.stopAfterLogs = 0;
    EXPECT_EQ(p.features.TimerRun(), 2);
    EXPECT_EQ(p.host.messages.back(), "Timer Go aborted with no available values.");
    EXPECT_TRUE(p.host.logs.empty());
}

TEST(EmulatorFeatures, EepromIsWrittenInPagesAndReadAsIntelHex) {
    Pod p;
    EmuEepromWrite fill;
    // The range is 0x8030 to 0x806F. With pages of 0x20 bytes the first boundary is 0x8040, so a
    // short piece comes first and the remaining 0x30 bytes split into 0x20 and 0x10.
    fill.start = 0x8030;
    fill.count = 0x40;
    fill.fill = 0x5A;
    ASSERT_TRUE(p.features.WriteEeprom(fill));
    // Pieces of 0x10, 0x20 and 0x10 bytes: up to the page boundary, then whole pages.
    EXPECT_TRUE(p.Wire(FillFrame(0x8030, 0x10, 0x5A, 11)));
    EXPECT_TRUE(p.Wire(FillFrame(0x8040, 0x20, 0x5A, 11)));
    EXPECT_TRUE(p.Wire(FillFrame(0x8060, 0x10, 0x5A, 11)));
    EXPECT_EQ(p.Frames("> 00 05 ").size(), 3u);

    const fs::path dir = fs::temp_directory_path() / ("emu-eeprom-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    EmuEepromRead read;
    read.start = 0x8040;
    // 0x24 bytes are 36, so the file gets a record of 32 bytes, one of 4 at 0x8060, and the end
    // record.
    read.count = 0x24;
    read.file = (dir / "read.hex").string();
    ASSERT_TRUE(p.features.ReadEeprom(read));
    std::ifstream in(read.file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    std::string bytes;
    for (int i = 0; i < 32; ++i) bytes += "5A";
    // The checksum makes the low byte of the record's sum zero: 0x20 + 0x80 + 0x40 + 32 * 0x5A is
    // 0xC20, and 0x100 - 0x20 is 0xE0.
    EXPECT_EQ(lines[0], ":20804000" + bytes + "E0");
    EXPECT_EQ(lines[1].substr(0, 9), ":04806000");
    EXPECT_EQ(lines[2], ":00000001FF");

    // Written back from the file, with a record that lies partly outside the range.
    std::ofstream(dir / "in.hex") << ":048040000102030432\n:00000001FF\n";
    EmuEepromWrite fromFile;
    fromFile.fromFile = true;
    // The record covers 0x8040 to 0x8043 but the range begins at 0x8042, so 01 and 02 are dropped
    // and 03 and 04 are written.
    fromFile.start = 0x8042;
    fromFile.count = 0x10;
    fromFile.file = (dir / "in.hex").string();
    ASSERT_TRUE(p.features.WriteEeprom(fromFile));
    std::uint8_t block[32] = {};
    ASSERT_EQ(p.link.ReadBlock32(0x8040, 16, block), 0);
    EXPECT_EQ(block[0], 0x5A) << "before the range";
    EXPECT_EQ(block[2], 0x03);
    EXPECT_EQ(block[3], 0x04);
    // A bad checksum, another record type, a missing end record: failures.
    for (const char* bad : {":048040000102030433\n:00000001FF\n", ":00000002FE\n", ":048040000102030432\n"}) {
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before WriteEeprom reads it.
        std::ofstream(dir / "in.hex") << bad;
        EXPECT_FALSE(p.features.WriteEeprom(fromFile)) << bad;
    }
    fs::remove_all(dir);
}

TEST(EmulatorFeatures, LiveWatchTakesPlainVariablesOnly) {
    PodSimulator::Options revivez;
    revivez.banner = "REVIvez i500 pod simulator";
    struct Case {
        std::string watch;
        bool ok;
        std::string warning;
    };
    // The host resolves IMR as a one-byte variable too, so its refusal rests on the register
    // lookup. total exists as well and is refused for its two bytes.
    const Case cases[] = {
        {"counter+1", false, "The defined live watch variable, counter+1, does not exist."},
        {"", false, "No live watch variable is defined."},
        {"IMR", false, "It is not possible to live watch the IMR register."},
        {"total", false,
         "The size of the defined live watch variable, total, is too large. It is only possible to watch one byte."},
        {"table[x]", false, "The defined live watch variable, table[x], does not exist."},
        {"counter", true, ""},
    };
    for (const Case& c : cases) {
        Pod p(revivez);
        ASSERT_TRUE(p.link.IsRevivez());
        p.host.watch = c.watch;
        std::vector<EmuLocation> watched;
        EXPECT_EQ(p.features.PrepareLiveWatchRun(watched), c.ok) << c.watch;
        if (!c.ok) {
            ASSERT_FALSE(p.host.warnings.empty()) << c.watch;
            EXPECT_EQ(p.host.warnings.back(), c.warning);
            continue;
        }
        ASSERT_EQ(watched.size(), 1u);
        EXPECT_EQ(watched[0].address, 0x20u);
        EXPECT_EQ(p.line.Pod().Control(0x8011), 0x20);
        EXPECT_EQ(p.line.Pod().Control(0x8012), 0xFF);
    }
}

TEST(EmulatorFeatures, SetupsAreStoredAndLoadedKeepingMissingKeys) {
    const fs::path ini = fs::temp_directory_path() / ("emu-setups-" + std::to_string(::getpid()) + ".ini");
    fs::remove(ini);
    IfPersistentStorage storage("EmulatorSetups", ini.string().c_str());
    {
        // This Pod lives only in the block, so what the second one holds later comes through the
        // storage or was set on it directly.
        Pod p;
        EmuBreakSetup ram;
        ram.condition = 2;
        ram.breaks[5] = {true, 7, 0x1234, 0x56, 0x0F, 9};
        p.features.SetRamBreakSetup(ram);
        EmuTimerSetup timer;
        timer.counting = 2;
        timer.triggerCounter = 300;
        p.features.SetTimerSetup(timer);
        EmuPromSetup prom;
        prom.start = 0x100;
        prom.end = 0x1FF;
        p.features.SetPromSetup(prom);
        p.features.StoreSetups(storage);
    }
    unsigned long value = 0;
    // The keys count breaks from 1, so index 5 is stored as #6.
    ASSERT_TRUE(storage.Load("RAM SETUP", "RAM Break #6 Address", value));
    EXPECT_EQ(value, 0x1234u);
    storage.DeleteKey("TIMER SETUP", "Counting");
    Pod p;
    EmuTimerSetup current;
    // Differs from the stored 2, whose key was just deleted. It has to be set before LoadSetups,
    // which must then leave it at 1.
    current.counting = 1;
    p.features.SetTimerSetup(current);
    p.features.LoadSetups(storage);
    const EmuBreakSetup ram = p.features.RamBreakSetup();
    EXPECT_EQ(ram.condition, 2);
    EXPECT_TRUE(ram.breaks[5].enabled);
    EXPECT_EQ(ram.breaks[5].space, 7);
    EXPECT_EQ(ram.breaks[5].count, 9);
    EXPECT_EQ(ram.breaks[5].mask, 0x0F);
    EXPECT_EQ(p.features.TimerSetup().triggerCounter, 300);
    EXPECT_EQ(p.features.TimerSetup().counting, 1) << "a missing key keeps the current value";
    EXPECT_EQ(p.features.PromSetup().end, 0x1FF);
    fs::remove(ini);
}

TEST(EmulatorFeatures, PromProgressComesFromThePodsTexts) {
    Pod p;
    std::uint8_t request[20] = {};
    request[10] = ' ';
    p.features.StartProm(request);
    std::string text, checksum;
    std::uint32_t result = 0;
    // Ends on the 0x80 bit. The limit of 20 polls makes a run that never finishes fail at the
    // check below and not hang.
    for (int n = 0; n < 20 && !(result & 0x80); ++n) {
        result = p.features.PollProm(text, checksum);
        if (result & 2) {
            EXPECT_EQ(checksum, "0000");
        }
    }
    EXPECT_EQ(result, 0x80u);
    EXPECT_EQ(text, "0000");
}

TEST(TdVadeTrace, BufferViewCountsUnreadRecordsAndClassifiesByOpcode) {
    Pod p;
    p.LoadLoop();
    ASSERT_EQ(p.link.SetBreakpointEntry(0x010A, 0x02, 0x01), 0);
    EmuTraceSetup trace = p.features.TraceSetup();
    trace.samples = 4;
    p.features.SetTraceSetup(trace);
    p.features.TraceRun();
    std::recursive_mutex access;
    // The view takes its opcodes from this table, not from the pod, so the NOPs that ran at 0x100
    // and 0x101 can be classified as a call and a return. The lambda refers to the table, which
    // must outlive the view.
    std::uint8_t code[0x120] = {};
    code[0x100] = 0xF6;  // CALL
    code[0x101] = 0xAF;  // RET
    TdVadeTrace view(p.features, p.link, access, [&](std::uint16_t address, std::uint8_t& byte) {
        byte = address < sizeof code ? code[address] : 0xFF;
        return true;
    });
    // Ten records written: write position 10.
    EXPECT_EQ(p.features.ReadTraceWritePosition(), 10);
    p.features.SetReadPosition(0);
    EXPECT_EQ(view.GetRecordCount(), 10u);
    p.features.SetReadPosition(15);
    EXPECT_EQ(view.GetRecordCount(), 32768u) << "the write position went below the read position";
    // Asking for the count also moved the read position, from 15 to one below the write position:
    // 10 - 1 = 9. It is therefore set again before the lines are read.
    EXPECT_EQ(p.features.ReadPosition(), 9);
    p.features.SetReadPosition(0);
    // Line 0 shows record 0x7FFF; line 1 record 0 (the first executed, 0x100, a call here).
    std::vector<std::string> cells;
    dkit::DcLocation location;
    ASSERT_TRUE(view.GetRecord(0, &location, &cells, nullptr));
    EXPECT_EQ(cells, (std::vector<std::string>{"0x7FFF"}));
    EXPECT_EQ(view.ClassifyRecord(1), static_cast<std::uint32_t>(kDbuTraceCall));
    EXPECT_EQ(view.ClassifyRecord(2), static_cast<std::uint32_t>(kDbuTraceReturn));
    EXPECT_EQ(view.ClassifyRecord(3), static_cast<std::uint32_t>(kDbuTraceOther));
    // Record 32760 comes from the block that starts at 32748 (0x7FEC).
    std::uint16_t address = 0;
    ASSERT_TRUE(p.features.TraceRecord(32760, address));
    EXPECT_TRUE(p.Wire("> 00 01 7F EC 03 00 91"));

    // The run view: the trace run's four records with the channel columns.
    view.SetView(TdVadeTrace::kRunView);
    std::uint32_t added = 0, dropped = 0;
    EXPECT_EQ(view.PollChanges(added, dropped), static_cast<std::uint32_t>(kDbuTracePollReload));
    EXPECT_EQ(view.GetRecordCount(), 4u);
    std::vector<DbuTraceColumn> columns;
    EXPECT_EQ(view.GetColumns(columns), 9u);
    EXPECT_EQ(columns[5].title, "Bank");
    cells.clear();
    ASSERT_TRUE(view.GetRecord(0, &location, &cells, nullptr));
    ASSERT_EQ(cells.size(), 9u);
    // Ten records were written and four are kept, so the first has index 10 - 4 = 6 and address
    // 0x106, whose low byte is in cell 7.
    EXPECT_EQ(cells[0], "0x0006");
    EXPECT_EQ(cells[1], "00000000");
    EXPECT_EQ(cells[7], "06");
    EXPECT_EQ(location.GetAddress(), 0x106u);
    EXPECT_FALSE(view.GetRecord(4, nullptr, nullptr, nullptr));
}

}  // namespace

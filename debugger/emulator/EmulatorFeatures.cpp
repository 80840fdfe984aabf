/*
 * Runs the emulator's break, trace, timer, live watch, PROM and EEPROM functions by turning stored
 * setups into control writes on one link, with messages, stop requests and disassembly going
 * through the host. Setups arrive through the setters or from persistent storage and take effect
 * at the next run. A trace or timer run resets the target, programs trigger and counters, starts,
 * then polls for the stop reply. Trace records are afterwards read in cached blocks and formatted
 * as text lines. RAM and LED breaks share one map in the pod, so building it for one kind makes
 * the other's out of date.
 */
#include "debugger/emulator/EmulatorFeatures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/driverlib/DbuMessages.h"
#include "debugger/emulator/PodProtocol.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"

namespace {

// The trace memory is circular: a record index is taken modulo this number, so the record after
// 0x7FFF is 0x0000.
constexpr std::uint16_t kTraceRecords = 0x8000;
constexpr std::uint16_t kLastBlockStart = 32748;   // 20 records still fit
constexpr std::uint16_t kLastStatusStart = 32736;  // 32 status bytes still fit
// One EEPROM write stays inside a block of this many bytes; WriteEepromPieces cuts longer ranges
// at its multiples.
constexpr std::uint32_t kEepromPage = 32;
constexpr auto kPollPause = std::chrono::milliseconds(10);

std::uint8_t Low(std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
std::uint8_t High(std::uint32_t v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); }

// The bit of a RAM break by the set-up's condition: the first half for all but the last
// enabled break, the second for the last.
constexpr std::uint8_t kRamBreakBits[3][12] = {
    {0x05, 0x09, 0x11, 0x21, 0x41, 0x81, 0x05, 0x09, 0x11, 0x21, 0x41, 0x81},
    {0x06, 0x0A, 0x12, 0x22, 0x42, 0x82, 0xFE, 0xFA, 0xF2, 0xE2, 0xC2, 0x82},
    {0x07, 0x0B, 0x13, 0x23, 0x43, 0x83, 0xFF, 0xFB, 0xF3, 0xE3, 0xC3, 0x83},
};

// Where the pod sees a register address of each space: the space code, the bits it ORs into
// the address and the mask of the offsets (multiples of 0x100 up to 0x3F00) it leaves out.
struct AddressRule {
    std::uint16_t space;
    std::uint16_t bits;
    // An offset is used when it has no bit in common with the mask. 0xF0FF lets through 0x0000 to
    // 0x0F00 (16 offsets), 0xE0FF lets through 0x0000 to 0x1F00 (32), 0xCFFF lets through 0x0000,
    // 0x1000, 0x2000 and 0x3000, and 0xEFFF just 0x0000 and 0x1000.
    std::uint16_t mask;
};

// Space codes 3 to 18 are pages 0 to 15, and 2 has no rule, so a break there marks no address.
// Address 0xE5 in page 2 (space 5) gets bits 0x2200 and shows up at 0x22E5 and 0x32E5.
std::vector<AddressRule> RulesFor(std::uint16_t address) {
    std::vector<AddressRule> rules;
    if (address >= 0xE0) {
        rules = {{0, 0x0000, 0xF0FF}, {1, 0x1000, 0xF0FF}};
        for (std::uint16_t p = 0; p < 16; ++p)
            rules.push_back(
                {static_cast<std::uint16_t>(3 + p), static_cast<std::uint16_t>(0x2000 + 0x100 * p), 0xEFFF});
    } else if (address >= 0xC0) {
        // From 0xC0 to 0xDF spaces 0 and 1 have the same rule, so a break in either marks the same
        // map entries.
        rules = {{0, 0x0000, 0xE0FF}, {1, 0x0000, 0xE0FF}};
        for (std::uint16_t p = 0; p < 16; ++p)
            rules.push_back(
                {static_cast<std::uint16_t>(3 + p), static_cast<std::uint16_t>(0x2000 + 0x100 * p), 0xEFFF});
    } else {
        // Below 0xC0 spaces 0, 1 and 3 name the same locations, which is why page 0 is listed here
        // and the loop starts at page 1.
        rules = {{0, 0x0000, 0xCFFF}, {1, 0x0000, 0xCFFF}, {3, 0x0000, 0xCFFF}};
        for (std::uint16_t p = 1; p < 16; ++p)
            rules.push_back({static_cast<std::uint16_t>(3 + p), static_cast<std::uint16_t>(0x100 * p), 0xEFFF});
    }
    return rules;
}

// Highest bit first: 0x05 gives "00000101".
std::string Bits(std::uint8_t value) {
    std::string text(8, '0');
    for (int i = 0; i < 8; ++i)
        if (value & (0x80 >> i)) text[i] = '1';
    return text;
}

// A disassembled instruction in tab-separated columns: blanks between words become one tab, the
// character after a comma stays as it is, a line break starts a continuation line.
std::string Columns(const std::string& text) {
    // "0010 LD  R2, R3" becomes "0010", "LD" and "R2, R3" with tabs between them and one more tab
    // at the end, because the blank after the comma is copied and does not split the operands.
    std::string out;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // Counts columns over the whole text, continuation lines included; the loop at the end adds
    // tabs up to four columns, so an empty text yields three tabs.
    int columns = 1;
    for (; i < text.size() && out.size() < 1000; ++i) {
        const char c = text[i];
        if (c == ',') {
            out += c;
            if (i + 1 < text.size()) out += text[++i];
        } else if (c == ' ') {
            while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
            // Blanks at the end of the text or just before a line break are dropped, so they open
            // no empty column.
            if (i + 1 < text.size() && text[i + 1] != '\n') {
                out += '\t';
                ++columns;
            }
        } else if (c == '\n') {
            out += "\n\t";
        } else {
            out += c;
        }
    }
    for (; columns < 4; ++columns) out += '\t';
    return out;
}

// The format must hold exactly one conversion for a double; a result longer than 63 characters is
// cut.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A statistics value of a time measurement and its unit.
std::pair<double, const char*> TimeWithUnit(double value) {
    // The value is in tenths of a microsecond: 1000 gives 100 us and 25000 gives 2.5 ms. The
    // limits are lower than those of TimerValueText, so 5000 reads 500 us there and 0.5 ms here.
    if (value <= 1000) return {value / 10, "us"};
    if (value <= 1000000) return {value / 10000, "ms"};
    return {value / 10000000, "s "};
}

// Accepts upper-case digits only; -1 for anything else makes WriteEepromFromFile refuse the
// record.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// With counting 0 the value is a time in tenths of a microsecond, with 1 a plain number, and with
// anything else a number of bytes. The unit texts are padded with blanks to equal width within
// each group, so logged lines align.
std::string EmulatorFeatures::TimerValueText(std::uint8_t counting, std::uint32_t value) {
    char text[64];
    if (counting == 0) {
        if (value <= 10000) return Format("%10.3f us ", value / 10.0);
        if (value <= 10000000) return Format("%10.3f ms ", value / 10000.0);
        return Format("%10.3f s  ", value / 10000000.0);
    }
    std::snprintf(text, sizeof text, counting == 1 ? "%010lu    " : "%010lu bytes ", static_cast<unsigned long>(value));
    return text;
}

// The LED set-up needs kind 1 from the start, since BuildBreakMap chooses its branch by it and
// LoadSetups does not load a kind.
EmulatorFeatures::EmulatorFeatures(EmulatorLink& link, Host& host) : link_(link), host_(host) { led_.kind = 1; }

// The kind is forced whatever the caller passed, and clearing the flag makes the next
// PrepareRamBreakRun send a new map.
void EmulatorFeatures::SetRamBreakSetup(const EmuBreakSetup& setup) {
    ram_ = setup;
    ram_.kind = 0;
    ramMapBuilt_ = false;
}

void EmulatorFeatures::SetLedSetup(const EmuBreakSetup& setup) {
    led_ = setup;
    led_.kind = 1;
    ledMapBuilt_ = false;
}

// The RAM break field reflects what the link found, not the stored or loaded value.
EmuTraceSetup EmulatorFeatures::TraceSetup() const {
    EmuTraceSetup setup = trace_;
    setup.ramBreaks = link_.ramBreakFound ? 1 : 0;
    return setup;
}

// Builds the map for one kind of break and sends it to the pod, replacing what was there. The
// callers own the two "built" flags: after a build they must set their own and clear the other's.
void EmulatorFeatures::BuildBreakMap(const EmuBreakSetup& setup) {
    // One byte per entry: the lower half is indexed by register address as the pod sees it, the
    // half from 0x8000 by data value. Each break owns bits that are ORed in, so several breaks can
    // share an entry.
    map_.assign(0x10000, 0);
    const bool led = setup.kind == 1;
    const int breaks = led ? 2 : 6;
    // Index of the last enabled break, which takes its bits from the second half of the row; -1
    // when none is enabled.
    int last = -1;
    for (int n = 0; n < breaks; ++n)
        if (setup.breaks[n].enabled) last = n;
    // A condition above 2 uses the third row, which keeps the index inside the table.
    const std::uint8_t* bits = kRamBreakBits[std::min<int>(setup.condition, 2)];
    int k = 0;
    ledBits_ = 0;
    std::uint8_t lastCounter = 0;
    for (int n = 0; n < breaks; ++n) {
        const EmuBreakSetup::Break& b = setup.breaks[n];
        if (!b.enabled) continue;
        // k counts enabled breaks, n counts all of them. With RAM breaks 0 and 3 enabled and
        // condition 1, break 0 gets entry 0 (0x06) and break 3, being last, gets entry 7 (0xFA).
        const std::uint8_t bit = led ? (n == 0 ? 0x04 : 0x08) : bits[n == last ? k + 6 : k];
        for (const AddressRule& rule : RulesFor(b.address)) {
            if (rule.space != b.space) continue;
            // The masks pick which of the 64 offsets apply, so one break may mark many mirrored
            // entries of the same register.
            for (std::uint32_t offset = 0; offset <= 0x3F00; offset += 0x100)
                if ((offset & rule.mask) == 0) map_[(b.address | rule.bits | offset) & 0xFFFF] |= bit;
        }
        if (led) {
            ledBits_ |= bit;
        } else {
            // Mask bits that are 0 are "don't care", so every data value that differs only there
            // is marked. Data 0x35 with mask 0xF0 marks 0x8030 to 0x803F; mask 0 marks all 256
            // values.
            const std::uint16_t data = b.data & b.mask;
            for (std::uint32_t l = 0; l < 256; ++l)
                if ((l & b.mask) == 0) map_[(0x8000 | data | l) & 0xFFFF] |= bit;
            // The counter is loaded with 0xFF minus the count: a count of 1 gives 0xFE.
            lastCounter = static_cast<std::uint8_t>(0xFF - (b.count & 0xFF));
            counters_[k] = lastCounter;
        }
        ++k;
    }
    // Counters without a break of their own repeat the last enabled one, or are 0 without any. An
    // LED build also lands here and overwrites counters, one more reason why the RAM map must be
    // rebuilt after it.
    for (int n = k; n < 6; ++n) counters_[n] = lastCounter;
    link_.Fill(0, 0, 0, pod::kSpaceBreakMap);
    // Zero entries are skipped to spare transfers, so the Fill before this loop has to come first.
    for (std::uint32_t j = 0; j < map_.size(); ++j)
        if (map_[j] != 0) link_.Fill(static_cast<std::uint16_t>(j), 1, map_[j], pod::kSpaceBreakMap);
    // LED breaks compare no data: all 256 data entries get the bits of the enabled LED breaks, so
    // any value matches.
    if (led) link_.Fill(0x8000, 0x100, ledBits_, pod::kSpaceBreakMap);
}

// Sets the pod up for a run with RAM breaks but does not start it. A REVIvez takes the first break
// through four control addresses; otherwise all six go through the break map and the counters.
// Both ways leave run mode 1, which TraceRun changes afterwards.
void EmulatorFeatures::PrepareRamBreakRun() {
    if (!link_.IsRevivez()) {
        link_.WriteControl(0x800F, 0x1C, 2);
        link_.WriteControl(0x800F, 0x3C, 2);
        // The map is sent again only after a set-up change or an LED build, as up to 64K entries
        // may have to be written.
        if (!ramMapBuilt_) {
            BuildBreakMap(ram_);
            ramMapBuilt_ = true;
            ledMapBuilt_ = false;
        }
        // The counters go to 0x800A to 0x800E. They must follow the map step, because
        // BuildBreakMap is what computes them.
        for (int n = 0; n < 5; ++n) link_.WriteControl(static_cast<std::uint16_t>(0x800A + n), counters_[n], 2);
        link_.WriteControl(0x800F, 0x3F, 2);
        link_.WriteControl(0x800F, 0x3C, 2);
        // The access mode selects 0x35 plus its number; an unknown one brings a warning and the
        // preparation goes on without this write.
        if (ram_.access <= EmuBreakSetup::kReadWrite)
            link_.WriteControl(0x800F, static_cast<std::uint8_t>(0x35 + ram_.access), 2);
        else
            host_.Warning("PrepareRamBreakRun, unknown access mode");
        link_.SetRunMode(1);
        link_.WriteControl(0x8008, 0xFE, 2);
        link_.WriteControl(0x8008, 0xFE, 2);
        return;
    }
    link_.SetRunMode(1);
    // Only the first break is used here. When it is disabled, the segment, address, mask and data
    // are not written.
    const EmuBreakSetup::Break& first = ram_.breaks[0];
    if (first.enabled) {
        // The segment combines space and page: 0x00 for space 0, 0x20 for space 1, and for pages
        // 0x40 below address 0xC0 or 0x50 from there on, with the page in the low bits. Space 5
        // with address 0xE1 gives 0x52.
        std::uint8_t segment = 0;
        if (first.space == 0)
            segment = 0x00;
        else if (first.space == 1)
            segment = 0x20;
        else if (first.space >= 3 && first.space < 19)
            segment = static_cast<std::uint8_t>((first.address < 0xC0 ? 0x40 : 0x50) | (first.space - 3));
        else
            DbuFatalErrorF("%s", "TransferDataBreakpoints_REVIvez, unknown memory segment");
        link_.WriteControl(0x8010, segment, 2);
        link_.WriteControl(0x8011, Low(first.address), 2);
        link_.WriteControl(0x8012, Low(first.mask), 2);
        link_.WriteControl(0x8013, Low(first.data), 2);
    }
    ramMapBuilt_ = true;
    link_.WriteControl(0x800F, 0x02, 2);
    link_.WriteControl(0x8008, 0xFE, 2);
}

// Sets the pod up for LED breaks and does nothing on a REVIvez. Unlike PrepareRamBreakRun it
// leaves the run mode alone.
void EmulatorFeatures::PrepareLedRun() {
    if (link_.IsRevivez()) return;
    link_.WriteControl(0x800F, 0x1C, 2);
    // The first byte of each map half is overwritten with 1 below and then put back. It has to be
    // read first, because a map that is still valid is not sent again and would otherwise lose
    // these two entries.
    std::uint8_t low[32] = {}, high[32] = {};
    link_.ReadBlock32(0x0000, pod::kSpaceBreakMap, low);
    link_.ReadBlock32(0x8000, pod::kSpaceBreakMap, high);
    link_.Fill(0x0000, 1, 1, pod::kSpaceBreakMap);
    link_.Fill(0x8000, 1, 1, pod::kSpaceBreakMap);
    link_.Fill(0x0000, 1, low[0], pod::kSpaceBreakMap);
    link_.Fill(0x8000, 1, high[0], pod::kSpaceBreakMap);
    for (int twice = 0; twice < 2; ++twice) {
        link_.WriteControl(0x800F, 0x3F, 2);
        link_.WriteControl(0x800F, 0x3C, 2);
    }
    // The pod now holds the LED map, so the RAM flag is cleared and the next RAM break run builds
    // its own.
    if (!ledMapBuilt_) {
        BuildBreakMap(led_);
        ledMapBuilt_ = true;
        ramMapBuilt_ = false;
    }
    if (led_.access <= EmuBreakSetup::kReadWrite)
        link_.WriteControl(0x800F, static_cast<std::uint8_t>(0x35 + led_.access), 2);
    else
        host_.Warning("prepare_for_LED_run, unknown access mode");
}

// Programs direction, mask and data of the two channels for a trace or timer run. Callers skip it
// on a REVIvez.
void EmulatorFeatures::WriteChannels(std::uint8_t directionA, std::uint8_t maskA, std::uint8_t dataA,
                                     std::uint8_t directionB, std::uint8_t maskB, std::uint8_t dataB) {
    link_.WriteControl(0x0003, 0x09, 1);
    link_.WriteControl(0x0003, directionA, 0);
    link_.WriteControl(0x0003, 0x06, 1);
    link_.WriteControl(0x0003, directionB, 0);
    // Mask and data of a channel go to the same address with a write of 0 to the address below in
    // between, so the order of these three writes must stay.
    link_.WriteControl(0x000D, maskA, 2);
    link_.WriteControl(0x000C, 0x00, 2);
    link_.WriteControl(0x000D, dataA, 2);
    link_.WriteControl(0x000F, maskB, 2);
    link_.WriteControl(0x000E, 0x00, 2);
    link_.WriteControl(0x000F, dataB, 2);
}

// Resets the target, runs a trace to its end and fills the history with the formatted records.
// Returns 2 both when finished and when the user stopped it, in which case the history stays
// empty; a non-zero status from releasing the run lock is passed on instead.
std::uint16_t EmulatorFeatures::TraceRun() {
    link_.SetOperationText("during trace execution");
    // The run replaces the pod's trace memory, so old lines, cached blocks and the last
    // instruction range would no longer fit it.
    history_.clear();
    readPosition_ = writePosition_ = 0;
    rangeKnown_ = false;
    ClearTraceCaches();

    link_.SetClock(trace_.sampleControl, link_.ClockSource(), link_.ClockCount());
    link_.ResetTarget(host_.ResetVariant());
    link_.WriteControl(0x0001, 0x0E, 0);
    link_.WriteControl(0x0001, static_cast<std::uint8_t>(trace_.sampleControl << 6), 1);
    link_.WriteControl(0x0002, 0x07, 0);
    switch (trace_.trigger) {
    case 1:
        link_.SetRunMode(1);
        // PrepareRamBreakRun sets run mode 1 itself, so mode 3 can only be set after it.
        PrepareRamBreakRun();
        link_.WriteControl(0x8008, 0xFE, 2);
        link_.WriteControl(0x8008, 0xFE, 2);
        link_.SetRunMode(3);
        link_.WriteControl(0x0002, 0x00, 1);
        break;
    case 2:
    case 3:
    case 4:
    case 5: {
        // Indexed by the trigger number directly; the first two entries are fillers, as this
        // branch sees only 2 to 5.
        static constexpr std::uint8_t kTrigger[] = {0, 0, 0x00, 0x01, 0x02, 0x06};
        link_.SetRunMode(0);
        link_.WriteControl(0x0002, kTrigger[trace_.trigger], 1);
        break;
    }
    default: break;
    }
    // The low byte of the count goes out inverted: 1 becomes 0xFE.
    link_.WriteControl(0x0008, static_cast<std::uint8_t>(~Low(trace_.count)), 2);
    link_.WriteControl(0x0000, 0x20, 0);
    link_.WriteControl(0x0000, 0x20, 1);
    if (!link_.IsRevivez())
        WriteChannels(trace_.directionA, trace_.maskA, trace_.dataA, trace_.directionB, trace_.maskB, trace_.dataB);
    link_.WriteControl(0x0009, trace_.access, 2);
    // The sample count goes out inverted in two bytes, high byte first, with the high one lowered
    // by one more unless the low byte is 0xFF, and its top bit always set. For 1000 (0x03E8) the
    // bytes are 0xFB and 0x17.
    const std::uint16_t samples = trace_.samples;
    link_.WriteControl(0x0007,
                       static_cast<std::uint8_t>((0xFF - High(samples) - (Low(samples) != 0xFF ? 1 : 0)) | 0x80), 2);
    link_.WriteControl(0x0006, static_cast<std::uint8_t>(0xFF - Low(samples)), 2);

    host_.Message("Target is reset and Trace Go started...");
    link_.TraceGo();
    std::uint16_t word = 0;
    // A result of 0 means the reply is in. On a stop request a break byte is sent and one more
    // reply is read, whose position is not used.
    while (link_.ReceiveStopReply(word, false) != 0) {
        if (host_.StopRequested()) {
            link_.SendBreakByte();
            link_.ReceiveStopReply(word, false);
            host_.Message("Trace run aborted. No trace log data available.");
            return 2;
        }
        std::this_thread::sleep_for(kPollPause);
    }
    host_.Message("Trace run finished. Preparing trace log data....");
    if (const std::int16_t status = host_.ReleaseRunLock(); status != 0) return static_cast<std::uint16_t>(status);

    // The reply holds the end position; with sample control 1 the end is one record earlier. For
    // word 0 that gives 0xFFFF, which the modulo in the next steps still treats as record 0x7FFF.
    const std::uint16_t end = static_cast<std::uint16_t>((word - (trace_.sampleControl == 1 ? 1 : 0)) % kTraceRecords);
    // Adding the memory size before subtracting keeps the value from going negative. With end
    // 0x0010 and 0x20 samples the start is 0x7FF0 and the count below is 0x20.
    const std::uint16_t start =
        static_cast<std::uint16_t>((end + kTraceRecords - samples % kTraceRecords) % kTraceRecords);
    // A start behind the wrap of the circular trace memory reads across it: the samples asked
    // for are the records before the end, wherever they lie.
    const std::uint32_t count = (end + kTraceRecords - start) % kTraceRecords;
    readOut_ = true;
    int failures = 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        EmuTraceEntry entry;
        // A record that could not be read or disassembled is still added, so the history keeps one
        // entry per record; the failures are summed up in a single warning.
        if (!FormatTraceLine(static_cast<std::uint16_t>((start + n) % kTraceRecords), entry)) ++failures;
        history_.push_back(std::move(entry));
    }
    readOut_ = false;
    // Picked up and cleared by TakeNewData.
    newData_ = true;
    if (failures > 0) host_.Warning("There were disassembly errors while updating the trace window.");
    return 2;
}

// Repeats measurements until the user stops, logging each one, and ends with maximum, minimum and
// average. Returns 2 whether or not there were any values.
std::uint16_t EmulatorFeatures::TimerRun() {
    link_.SetClock(timer_.counting, link_.ClockSource(), link_.ClockCount());
    link_.ResetTarget(host_.ResetVariant());
    link_.WriteControl(0x0002, 0x07, 0);
    link_.WriteControl(0x0002, 0x00, 1);
    link_.WriteControl(0x0002, 0x38, 0);
    switch (timer_.trigger) {
    case 2:
        link_.SetRunMode(0);
        link_.WriteControl(0x0002, 0x00, 1);
        break;
    case 3:
        link_.SetRunMode(0);
        link_.WriteControl(0x0002, 0x11, 1);
        break;
    case 4:
        link_.SetRunMode(0);
        link_.WriteControl(0x0002, 0x0A, 1);
        break;
    default: break;
    }
    const std::uint8_t counter = static_cast<std::uint8_t>(~Low(timer_.triggerCounter));
    // 0x0008 holds 0xFE while 0x0000 is written twice, and gets the real trigger counter only
    // after that.
    link_.WriteControl(0x0008, 0xFE, 2);
    link_.WriteControl(0x0000, 0x20, 0);
    link_.WriteControl(0x0000, 0x20, 1);
    link_.WriteControl(0x0008, counter, 2);
    if (link_.IsRevivez())
        link_.WriteControl(0x0030, counter, 2);
    else
        WriteChannels(timer_.directionA, timer_.maskA, timer_.dataA, timer_.directionB, timer_.maskB, timer_.dataB);

    host_.Message("Target is reset and Timer Go started...");
    std::vector<std::uint32_t> values;
    // One stop reply while the user may ask to stop: false when the run was given up.
    const auto receive = [&](std::uint16_t& word) {
        // The lambda has no result: it loops until a reply is in. After a stop request it sends a
        // break byte every round; on the sixth the user is asked whether to go on trying, and the
        // count starts again. Declining and then confirming the abort ends in the fatal error.
        int breaks = 0;
        while (link_.ReceiveStopReply(word, true) != 0) {
            if (host_.StopRequested()) {
                link_.SendBreakByte();
                if (++breaks > 5) {
                    breaks = 0;
                    if (!host_.AskRetryStop() && link_.ConfirmAbort())
                        DbuFatalErrorF("%s", "Emulator does not respond");
                }
            }
            std::this_thread::sleep_for(kPollPause);
        }
    };
    while (!host_.StopRequested()) {
        link_.TimerGo();
        std::uint16_t words[4] = {};
        for (std::uint16_t& word : words) receive(word);
        // Each of the two readings comes as two words, low word first: 0x0005 and 0x0001 make
        // 0x00010005.
        const std::uint32_t first = words[0] | static_cast<std::uint32_t>(words[1]) << 16;
        const std::uint32_t second = words[2] | static_cast<std::uint32_t>(words[3]) << 16;
        std::uint8_t status = 0;
        link_.ReadTimerStatus(0x0300, status);
        // A measurement the user's stop cut short is no measurement.
        if (host_.StopRequested()) break;
        // Unsigned subtraction gives the right distance even when the counter passed zero: 3 minus
        // 0xFFFFFFFE is 5.
        values.push_back(first - second);
        host_.Log(TimerValueText(timer_.counting, values.back()));
    }
    // Everything below needs at least one value: the minimum and maximum are dereferenced and the
    // sum is divided by the number of values.
    if (values.empty()) {
        host_.Message("Timer Go aborted with no available values.");
        return 2;
    }
    const std::uint32_t maximum = *std::max_element(values.begin(), values.end());
    const std::uint32_t minimum = *std::min_element(values.begin(), values.end());
    // A double, because the sum of many 32-bit values would overflow an integer of that size.
    double sum = 0;
    for (std::uint32_t v : values) sum += v;
    const double average = sum / static_cast<double>(values.size());
    char line[200];
    if (timer_.counting == 0) {
        // Each figure picks its own unit, so one line may mix us, ms and s.
        const auto [maxValue, maxUnit] = TimeWithUnit(maximum);
        const auto [minValue, minUnit] = TimeWithUnit(minimum);
        const auto [avgValue, avgUnit] = TimeWithUnit(average);
        std::snprintf(line, sizeof line, "Max: %10.3lf %s   Min: %10.3lf %s    Average: %10.3lf %s\n", maxValue,
                      maxUnit, minValue, minUnit, avgValue, avgUnit);
    } else if (timer_.counting == 1) {
        std::snprintf(line, sizeof line, "Max: %010lu     Min: %010lu    Average: %010lf\n",
                      static_cast<unsigned long>(maximum), static_cast<unsigned long>(minimum), average);
    } else {
        std::snprintf(line, sizeof line, "Max: %010lu bytes  Min: %010lu bytes  Average: %010lf bytes\n",
                      static_cast<unsigned long>(maximum), static_cast<unsigned long>(minimum), average);
    }
    host_.Message("Timer Go finished.");
    host_.Log(line);
    return 2;
}

// Turns the host's watch expressions into a list of single bytes and programs the pod for the
// first of them. An I2000 accepts several variables from one zone and page, other pods one
// variable of one byte. False, after a warning, when nothing usable is defined.
bool EmulatorFeatures::PrepareLiveWatchRun(std::vector<EmuLocation>& watched) {
    watched.clear();
    const std::string text = host_.LiveWatchExpressions();
    // An unchanged text that was accepted last time reuses its locations and skips the checks, but
    // the pod is still programmed below.
    if (lastWatchOk_ && text == lastWatchText_) {
        watched = lastWatched_;
    } else {
        // Cleared before the checks, so that a return on the way leaves no result to reuse.
        lastWatchOk_ = false;
        std::vector<std::string> expressions;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // A line of blanks ends up empty: the first search returns npos and erases everything,
            // and the second gives npos + 1, which is 0.
            line.erase(0, line.find_first_not_of(" \t\r"));
            line.erase(line.find_last_not_of(" \t\r") + 1);
            if (!line.empty()) expressions.push_back(line);
        }
        if (expressions.empty()) {
            host_.Warning("No live watch variable is defined.");
            return false;
        }
        const auto doesNotExist = [&](const std::string& name) {
            host_.Warning("The defined live watch variable, " + name + ", does not exist.");
        };
        bool first = true;
        EmuLocation firstLocation;
        for (const std::string& expression : expressions) {
            // A plain variable, or one element of an array by a constant index.
            bool valid = expression.find_first_of("&*()+-") == std::string::npos;
            const std::size_t open = expression.find('[');
            if (valid && open != std::string::npos) {
                const std::size_t close = expression.find(']', open);
                // The index must be digits only, non-empty, and its bracket must end the
                // expression: "a[12]" passes, while "a[]", "a[i]" and "a[1][2]" do not.
                valid = close != std::string::npos && close > open + 1 && close + 1 == expression.size() &&
                        expression.find('[', open + 1) == std::string::npos &&
                        std::all_of(expression.begin() + open + 1, expression.begin() + close,
                                    [](char c) { return c >= '0' && c <= '9'; });
            } else if (valid && expression.find(']') != std::string::npos) {
                valid = false;
            }
            EmuLocation location;
            std::uint32_t size = 0;
            // A size of 0 counts as not existing, which also ensures that an accepted variable
            // adds at least one byte.
            if (!valid || !host_.EvaluateVariable(expression, location, size) || size == 0) {
                doesNotExist(expression);
                return false;
            }
            // The search is repeated for each expression until it succeeds, with a warning each
            // time it fails. Without the register the comparison below is skipped and the watch
            // goes on.
            if (!imrFound_) FindImr();
            if (imrFound_ && location.zone == imr_.zone && location.address == imr_.address) {
                host_.Warning("It is not possible to live watch the IMR register.");
                return false;
            }
            // The 16 working registers are not looked up in the memory map.
            const bool workingRegister = location.zone == kRegisters && location.address < 16;
            if (!workingRegister && !host_.InMemoryMap(location, size)) {
                host_.Warning("The defined live watch variable is outside of the existing memory. See the memory "
                              "definitions in the selected device defintion file " +
                              host_.DeviceFile() + " .");
                return false;
            }
            if (!link_.IsI2000()) {
                // A second variable has already passed the checks above at this point, so an
                // invalid one makes the whole call fail instead of being ignored.
                if (!first) {
                    host_.Warning("Only one live watch variable is allowed. The rest will be ignored.");
                    break;
                }
                if (size > 1) {
                    host_.Warning("The size of the defined live watch variable, " + expression +
                                  ", is too large. It is only possible to watch one byte.");
                    return false;
                }
            } else if (!first) {
                // The first variable fixes the zone and, for paged registers, the page; variables
                // elsewhere are left out without a warning.
                const bool samePage = location.zone != kPage || (location.address >> 8) == (firstLocation.address >> 8);
                if (location.zone != firstLocation.zone || !samePage) continue;
            }
            if (first) firstLocation = location;
            first = false;
            for (std::uint32_t b = 0; b < size; ++b) watched.push_back({location.zone, location.address + b});
        }
        lastWatchText_ = text;
        lastWatched_ = watched;
        lastWatchOk_ = true;
    }
    // Never empty here: the first expression either added its bytes or returned, and only such a
    // list is kept for reuse.
    const EmuLocation& at = watched.front();
    // Bits 8 to 11 of a paged address are the page: 0x0312 is in page 3, which an I2000 gets as
    // 0x83 at 0x8016.
    const std::uint8_t page = at.zone == kPage ? static_cast<std::uint8_t>((at.address >> 8) & 0x0F) : 0;
    if (link_.IsI2000()) {
        link_.WriteControl(0x8016, static_cast<std::uint8_t>((page & 0x0F) | 0x80), 2);
        // Only this branch starts the run itself; the other one just programs the pod.
        link_.LiveWatchGo(page, static_cast<std::uint8_t>(at.zone == kBank1 ? 1 : 0));
        return true;
    }
    std::uint8_t segment = 0xFF;
    if (at.zone == kBank0 || at.zone == kRegisters)
        segment = 0x00;
    else if (at.zone == kBank1)
        segment = 0x20;
    else if (at.zone == kPage)
        segment = static_cast<std::uint8_t>(0x40 + ((at.address >> 8) & 0x0F));
    link_.WriteControl(0x8010, segment, 2);
    // Working registers are addressed from 0xC0 up, so register 5 is sent as 0xC5.
    link_.WriteControl(
        0x8011,
        static_cast<std::uint8_t>(Low(static_cast<std::uint32_t>(at.address)) + (at.zone == kRegisters ? 0xC0 : 0)), 2);
    // 0x8010 to 0x8012 take segment, address and mask, the same addresses PrepareRamBreakRun uses
    // on a REVIvez; 0xFF compares the whole address byte.
    link_.WriteControl(0x8012, 0xFF, 2);
    link_.WriteControl(0x8004, 0x40, 1);
    link_.WriteControl(0x800F, 0x02, 1);
    link_.WriteControl(0x800F, 0x02, 2);
    link_.WriteControl(0x8003, 0x00, 2);
    link_.WriteControl(0x0000, 0x84, 0);
    link_.WriteControl(0x0000, 0x01, 1);
    link_.WriteControl(0x8002, 0x24, 0);
    link_.WriteControl(0x8002, 0x84, 0);
    link_.WriteControl(0x8002, 0x20, 1);
    return true;
}

std::uint16_t EmulatorFeatures::ReadTraceWritePosition() {
    std::uint8_t bytes[2] = {};
    // The two bytes come high byte first, and the position is the one after it: 0x7FFF gives 0. If
    // the read fails, the last known position is returned.
    if (link_.ReadPodMemory(0x8232, 0, 2, bytes) == 0)
        writePosition_ = static_cast<std::uint16_t>(((bytes[0] << 8 | bytes[1]) + 1) % kTraceRecords);
    return writePosition_;
}

// -1 means nothing is cached. Needed whenever the pod's trace memory may have changed, or old
// records would be shown.
void EmulatorFeatures::ClearTraceCaches() {
    blockFirst_ = -1;
    statusFirst_ = -1;
}

// Makes the block of 20 records holding the index available and reads from the pod only when it is
// not cached, so formatting consecutive records costs one transfer per 20.
bool EmulatorFeatures::EnsureBlock(std::uint16_t index) {
    if (blockFirst_ >= 0 && index >= blockFirst_ && index < blockFirst_ + 20) return true;
    // Near the end of the memory the block starts earlier so it does not run past it: index 32760
    // loads from 32748 and sits at place 12.
    const std::uint16_t first = std::min(index, kLastBlockStart);
    if (link_.ReadTraceBlock(first, block_) != 0) return false;
    blockFirst_ = first;
    return true;
}

bool EmulatorFeatures::EnsureStatus(std::uint16_t index) {
    // A REVIvez gets zeros instead of a read, and statusFirst_ is left alone, so nothing counts as
    // cached.
    if (link_.IsRevivez()) {
        std::memset(status_, 0, sizeof status_);
        return true;
    }
    if (statusFirst_ >= 0 && index >= statusFirst_ && index < statusFirst_ + 32) return true;
    const std::uint16_t first = std::min(index, kLastStatusStart);
    if (link_.ReadBlock32(first, pod::kSpaceTraceStatus, status_) != 0) return false;
    statusFirst_ = first;
    return true;
}

// A block is stored by column, 20 bytes each: low address bytes, high address bytes, then four
// more columns that FormatTraceLine prints. Record k of the block therefore has its address in
// bytes k and 20 + k.
bool EmulatorFeatures::TraceRecord(std::uint16_t index, std::uint16_t& address) {
    index %= kTraceRecords;
    if (!EnsureBlock(index)) return false;
    const int k = index - blockFirst_;
    address = static_cast<std::uint16_t>(block_[20 + k] << 8 | block_[k]);
    return true;
}

// Finds the instruction that covers an address by disassembling forward from ten bytes before it,
// or from 0 for addresses up to 9. The last instruction found is remembered, since neighbouring
// trace records often fall into it.
bool EmulatorFeatures::FindInstructionStart(std::uint16_t address, std::uint16_t& start) {
    if (rangeKnown_ && address >= rangeStart_ && address < rangeEnd_) {
        start = rangeStart_;
        return true;
    }
    std::uint32_t at = address <= 9 ? 0 : address - 10;
    // The end of the remembered instruction is a known boundary, so it is the better start when it
    // lies nearer to the address.
    if (rangeKnown_ && address >= rangeEnd_ && rangeEnd_ > at) at = rangeEnd_;
    while (at <= address) {
        std::string text;
        std::uint16_t next = 0;
        // A next address that does not advance, also by wrapping past 0xFFFF, ends the search;
        // otherwise the loop would not finish.
        if (!host_.Disassemble(static_cast<std::uint16_t>(at), text, next) || next <= at) return false;
        if (next > address) {
            start = static_cast<std::uint16_t>(at);
            rangeStart_ = start;
            rangeEnd_ = next;
            rangeKnown_ = true;
            return true;
        }
        at = next;
    }
    return false;
}

// Builds one line: record index, disassembly columns and, except on a REVIvez, the channel and
// status columns. On failure the entry still holds a usable text, and false lets the caller count
// it.
bool EmulatorFeatures::FormatTraceLine(std::uint16_t index, EmuTraceEntry& entry) {
    link_.SetOperationText("during trace buffer read");
    index %= kTraceRecords;
    entry = EmuTraceEntry{};
    entry.index = index;
    std::uint16_t address = 0;
    char head[16];
    std::snprintf(head, sizeof head, "%04X\t", index);
    if (!TraceRecord(index, address) || !EnsureStatus(index)) {
        entry.text = head;
        return false;
    }
    const int k = index - blockFirst_;
    bool ok = true;
    std::uint16_t start = address;
    // With sample control 1 the sampled address is taken as an instruction start as it is;
    // otherwise it may lie inside an instruction. If the search fails, start stays at the sampled
    // address.
    if (trace_.sampleControl != 1) ok = FindInstructionStart(address, start);
    std::string instruction, columns;
    std::uint16_t next = 0;
    if (ok && host_.Disassemble(start, instruction, next)) {
        if (instruction.size() > 128) instruction.resize(128);
        columns = Columns(instruction);
        const std::size_t tab = columns.find('\t');
        // A first column of four characters is taken to be the instruction's address and replaced
        // by the sampled one: a record at 0x0101 inside an instruction at 0x0100 shows 0101.
        if ((tab == std::string::npos ? columns.size() : tab) == 4) {
            char own[8];
            std::snprintf(own, sizeof own, "%04X", address);
            columns.replace(0, 4, own);
        }
    } else {
        ok = false;
        // Three empty columns keep the channel columns in their place.
        columns = Columns("");
    }
    entry.text = head + columns;
    if (!link_.IsRevivez()) {
        const std::uint8_t a = block_[40 + k], b = block_[60 + k];
        const std::uint8_t status = statusFirst_ >= 0 ? status_[index - statusFirst_] : 0;
        char channels[128];
        std::snprintf(channels, sizeof channels, "\t%s\t%02X\t%s\t%02X\t%02X\t%02X\t%02X\t%02X", Bits(a).c_str(), a,
                      Bits(b).c_str(), b, status & 0x40, status & 0x0F, block_[80 + k], block_[100 + k]);
        entry.text += channels;
    }
    entry.instructionStart = start == address;
    entry.start = start;
    return ok;
}

// Reports each finished readout once.
bool EmulatorFeatures::TakeNewData() {
    const bool set = newData_;
    newData_ = false;
    return set;
}

// Only starts the programming; the caller follows it with PollProm.
void EmulatorFeatures::StartProm(std::uint8_t* request) {
    link_.SetOperationText("during prom programming");
    link_.StartProm(request);
}

// Reads one message and returns flags: 1 for an address in text, 2 for a checksum, 0x10 for a
// message text, 0x30 for a reset, 0x80 for code 70, and 0 for nothing to report. An output without
// its flag is left unchanged.
std::uint32_t EmulatorFeatures::PollProm(std::string& text, std::string& checksum) {
    std::string message;
    const std::uint16_t code = link_.ReadMessage(message);
    switch (code) {
    case 0: text = message.substr(0, 30); return 0x10;
    case 10: {
        std::uint32_t result = 0;
        char* end = nullptr;
        const unsigned long address = std::strtoul(message.c_str(), &end, 16);
        // An end pointer still at the beginning means there were no hex digits, so no address is
        // reported.
        if (end != message.c_str()) {
            char number[16];
            std::snprintf(number, sizeof number, "%04X", static_cast<unsigned>(address));
            text = number;
            result |= 1;
        }
        const std::size_t sum = message.find("UM = ");
        if (sum != std::string::npos) {
            // Skips the five characters of "UM = " and cuts trailing blanks and line ends. A
            // message "1FFF CHECKSUM = 3A2B" gives text "1FFF", checksum "3A2B" and the result 3.
            checksum = message.substr(sum + 5);
            checksum.erase(checksum.find_last_not_of(" \r\n") + 1);
            result |= 2;
        }
        return result;
    }
    case 12: text = "Emulator RESET - command aborted"; return 0x30;
    case 70: return 0x80;
    default: return 0;
    }
}

// Calls piece with address, length and bytes already done, and stops at the first failure; earlier
// pieces stay written. A count of 0 succeeds without a call.
bool EmulatorFeatures::WriteEepromPieces(std::uint16_t start, std::uint32_t count,
                                         const std::function<bool(std::uint16_t, std::uint8_t, std::uint32_t)>& piece) {
    std::uint32_t done = 0;
    while (done < count) {
        const std::uint32_t at = start + done;
        // Bytes left in the current page. Start 0x001A with 50 bytes gives pieces of 6, 32 and 12.
        const std::uint32_t room = kEepromPage - at % kEepromPage;
        const std::uint32_t take = std::min(room, count - done);
        if (!piece(static_cast<std::uint16_t>(at), static_cast<std::uint8_t>(take), done)) return false;
        done += take;
        host_.Progress(done, count);
    }
    return true;
}

bool EmulatorFeatures::WriteEeprom(const EmuEepromWrite& request) {
    link_.SetOperationText("during eeprom programming");
    if (request.fromFile) return WriteEepromFromFile(request);
    return WriteEepromPieces(request.start, request.count, [&](std::uint16_t at, std::uint8_t take, std::uint32_t) {
        return link_.FillEeprom(at, take, Low(request.fill));
    });
}

// Writes the part of an Intel HEX file that falls into the requested range, record by record while
// reading. A bad line therefore fails the call after earlier records are already in the EEPROM,
// and addresses the file does not mention are left alone.
bool EmulatorFeatures::WriteEepromFromFile(const EmuEepromWrite& request) {
    std::string bytes, reason;
    if (!platform::ReadInputFile(request.file, bytes, reason)) return false;
    const std::uint32_t first = request.start, last = request.start + request.count;  // [first, last)
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 600) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The shortest record is a colon and ten digits (length, two address bytes, type,
        // checksum), and whole bytes after the colon make the line length odd.
        if (line.empty() || line[0] != ':' || line.size() % 2 == 0 || line.size() < 11) return false;
        std::vector<std::uint8_t> record;
        for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
            const int hi = HexDigit(line[i]), lo = HexDigit(line[i + 1]);
            if (hi < 0 || lo < 0) return false;
            record.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
        }
        std::uint8_t sum = 0;
        for (std::uint8_t b : record) sum = static_cast<std::uint8_t>(sum + b);
        // All bytes including the checksum must add up to 0 modulo 256, and the length byte counts
        // only the data, without the five others.
        if (sum != 0 || record.size() != record[0] + 5u) return false;
        const std::uint32_t address = static_cast<std::uint32_t>(record[1] << 8 | record[2]);
        const std::uint8_t type = record[3];
        // The end record finishes the job; whatever follows it is not read. Types other than data
        // and end are refused.
        if (type == 1) return true;
        if (type != 0) return false;
        // The record's bytes inside the requested range.
        const std::uint32_t from = std::max(address, first), to = std::min<std::uint32_t>(address + record[0], last);
        if (from >= to) continue;
        const std::uint8_t* data = record.data() + 4 + (from - address);
        if (!WriteEepromPieces(static_cast<std::uint16_t>(from), to - from,
                               [&](std::uint16_t at, std::uint8_t take, std::uint32_t done) {
                                   return link_.WriteEepromBlock(at, take, data + done);
                               }))
            return false;
    }
    return false;  // no end record
}

// Saves an EEPROM range as Intel HEX, 32 bytes a record, in the form WriteEepromFromFile reads
// back. The file is committed only after all reads succeeded; a failed read discards it.
bool EmulatorFeatures::ReadEeprom(const EmuEepromRead& request) {
    link_.SetOperationText("during eeprom read");
    std::string reason;
    std::unique_ptr<platform::OutputFile> out = platform::OutputFile::Create(request.file, nullptr, reason);
    if (!out) return false;
    for (std::uint32_t done = 0; done < request.count; done += 32) {
        const std::uint16_t at = static_cast<std::uint16_t>(request.start + done);
        std::uint8_t block[32] = {};
        if (link_.ReadBlock32(at, pod::kSpaceExternal, block) != 0) {
            out->Discard();
            return false;
        }
        // The pod always delivers 32 bytes; the last record keeps only those asked for.
        const std::uint32_t take = std::min<std::uint32_t>(32, request.count - done);
        char text[16];
        std::snprintf(text, sizeof text, ":%02X%04X00", static_cast<unsigned>(take), at);
        std::string line = text;
        std::uint8_t sum = static_cast<std::uint8_t>(take + High(at) + Low(at));
        for (std::uint32_t i = 0; i < take; ++i) {
            std::snprintf(text, sizeof text, "%02X", block[i]);
            line += text;
            sum = static_cast<std::uint8_t>(sum + block[i]);
        }
        // The negated sum makes the record add up to 0: bytes 02 01 00 00 AA BB sum to 0x168, so
        // the checksum is 98.
        std::snprintf(text, sizeof text, "%02X\n", static_cast<std::uint8_t>(-sum));
        line += text;
        out->Write(line);
    }
    out->Write(":00000001FF\n");
    return out->Commit(reason);
}

namespace {

void StoreBreaks(IfPersistentStorage& storage, const char* section, const char* prefix, const EmuBreakSetup& setup,
                 int breaks, bool ram) {
    // Clearing the section first leaves no keys of an earlier set-up behind.
    storage.DeleteSection(section);
    const std::string p = prefix;
    storage.Store(section, (p + " Access").c_str(), static_cast<unsigned long>(setup.access));
    if (ram) storage.Store(section, (p + " Condition").c_str(), static_cast<unsigned long>(setup.condition));
    for (int n = 0; n < breaks; ++n) {
        const EmuBreakSetup::Break& b = setup.breaks[n];
        // Keys are numbered from 1, as in "RAM Break #1 Address". LoadBreaks builds the same
        // strings, so both have to change together.
        const std::string key = p + " #" + std::to_string(n + 1) + " ";
        storage.Store(section, (key + "Enabled").c_str(), static_cast<unsigned long>(b.enabled ? 1 : 0));
        storage.Store(section, (key + "Address").c_str(), static_cast<unsigned long>(b.address));
        storage.Store(section, (key + "Zone").c_str(), static_cast<unsigned long>(b.space));
        // LED breaks have no data, count or mask to keep.
        if (!ram) continue;
        storage.Store(section, (key + "Data").c_str(), static_cast<unsigned long>(b.data));
        storage.Store(section, (key + "Count").c_str(), static_cast<unsigned long>(b.count));
        storage.Store(section, (key + "Mask").c_str(), static_cast<unsigned long>(b.mask));
    }
}

template <typename T>
void LoadField(const IfPersistentStorage& storage, const char* section, const std::string& key, T& field) {
    // A missing key leaves the field as it was, so older or partial storage keeps the current
    // values.
    unsigned long value = 0;
    if (storage.Load(section, key.c_str(), value)) field = static_cast<T>(value);
}

void LoadBreaks(const IfPersistentStorage& storage, const char* section, const char* prefix, EmuBreakSetup& setup,
                int breaks, bool ram) {
    const std::string p = prefix;
    LoadField(storage, section, p + " Access", setup.access);
    if (ram) LoadField(storage, section, p + " Condition", setup.condition);
    for (int n = 0; n < breaks; ++n) {
        EmuBreakSetup::Break& b = setup.breaks[n];
        const std::string key = p + " #" + std::to_string(n + 1) + " ";
        LoadField(storage, section, key + "Enabled", b.enabled);
        LoadField(storage, section, key + "Address", b.address);
        LoadField(storage, section, key + "Zone", b.space);
        if (!ram) continue;
        LoadField(storage, section, key + "Data", b.data);
        LoadField(storage, section, key + "Count", b.count);
        LoadField(storage, section, key + "Mask", b.mask);
    }
}

}  // namespace

// Writes all five set-ups, each into a section that is emptied first. The trace set-up goes
// through TraceSetup, so the RAM break field saved is the one the link found.
void EmulatorFeatures::StoreSetups(IfPersistentStorage& storage) const {
    StoreBreaks(storage, "LED SETUP", "LED Break", led_, 2, false);
    StoreBreaks(storage, "RAM SETUP", "RAM Break", ram_, 6, true);
    const auto store = [&](const char* section, const char* key, unsigned long value) {
        storage.Store(section, key, value);
    };
    const EmuTraceSetup t = TraceSetup();
    storage.DeleteSection("TRACE SETUP");
    store("TRACE SETUP", "Trigger", t.trigger);
    store("TRACE SETUP", "Count", t.count);
    store("TRACE SETUP", "Sample Control", t.sampleControl);
    store("TRACE SETUP", "Samples", t.samples);
    store("TRACE SETUP", "Access", t.access);
    store("TRACE SETUP", "RAM breaks", t.ramBreaks);
    store("TRACE SETUP", "Data Ch. A", t.dataA);
    store("TRACE SETUP", "Mask Ch. A", t.maskA);
    store("TRACE SETUP", "Dir. Ch. A", t.directionA);
    store("TRACE SETUP", "Data Ch. B", t.dataB);
    store("TRACE SETUP", "Mask Ch. B", t.maskB);
    store("TRACE SETUP", "Dir. Ch. B", t.directionB);
    storage.DeleteSection("PROM SETUP");
    store("PROM SETUP", "Device", prom_.device);
    store("PROM SETUP", "Page", prom_.page);
    store("PROM SETUP", "Start Address", prom_.start);
    store("PROM SETUP", "End Address", prom_.end);
    storage.DeleteSection("TIMER SETUP");
    store("TIMER SETUP", "Trigger", timer_.trigger);
    store("TIMER SETUP", "Trigger Counter", timer_.triggerCounter);
    store("TIMER SETUP", "Counting", timer_.counting);
    store("TIMER SETUP", "Data Ch. A", timer_.dataA);
    store("TIMER SETUP", "Mask Ch. A", timer_.maskA);
    store("TIMER SETUP", "Dir. Ch. A", timer_.directionA);
    store("TIMER SETUP", "Data Ch. B", timer_.dataB);
    store("TIMER SETUP", "Mask Ch. B", timer_.maskB);
    store("TIMER SETUP", "Dir. Ch. B", timer_.directionB);
}

void EmulatorFeatures::LoadSetups(const IfPersistentStorage& storage) {
    LoadBreaks(storage, "LED SETUP", "LED Break", led_, 2, false);
    LoadBreaks(storage, "RAM SETUP", "RAM Break", ram_, 6, true);
    // The loaded breaks may differ from the map in the pod, so both kinds must be built again
    // before their next run.
    ramMapBuilt_ = ledMapBuilt_ = false;
    LoadField(storage, "TRACE SETUP", "Trigger", trace_.trigger);
    LoadField(storage, "TRACE SETUP", "Count", trace_.count);
    LoadField(storage, "TRACE SETUP", "Sample Control", trace_.sampleControl);
    LoadField(storage, "TRACE SETUP", "Samples", trace_.samples);
    LoadField(storage, "TRACE SETUP", "Access", trace_.access);
    LoadField(storage, "TRACE SETUP", "RAM breaks", trace_.ramBreaks);
    LoadField(storage, "TRACE SETUP", "Data Ch. A", trace_.dataA);
    LoadField(storage, "TRACE SETUP", "Mask Ch. A", trace_.maskA);
    LoadField(storage, "TRACE SETUP", "Dir. Ch. A", trace_.directionA);
    LoadField(storage, "TRACE SETUP", "Data Ch. B", trace_.dataB);
    LoadField(storage, "TRACE SETUP", "Mask Ch. B", trace_.maskB);
    LoadField(storage, "TRACE SETUP", "Dir. Ch. B", trace_.directionB);
    LoadField(storage, "PROM SETUP", "Device", prom_.device);
    LoadField(storage, "PROM SETUP", "Page", prom_.page);
    LoadField(storage, "PROM SETUP", "Start Address", prom_.start);
    LoadField(storage, "PROM SETUP", "End Address", prom_.end);
    LoadField(storage, "TIMER SETUP", "Trigger", timer_.trigger);
    LoadField(storage, "TIMER SETUP", "Trigger Counter", timer_.triggerCounter);
    LoadField(storage, "TIMER SETUP", "Counting", timer_.counting);
    LoadField(storage, "TIMER SETUP", "Data Ch. A", timer_.dataA);
    LoadField(storage, "TIMER SETUP", "Mask Ch. A", timer_.maskA);
    LoadField(storage, "TIMER SETUP", "Dir. Ch. A", timer_.directionA);
    LoadField(storage, "TIMER SETUP", "Data Ch. B", timer_.dataB);
    LoadField(storage, "TIMER SETUP", "Mask Ch. B", timer_.maskB);
    LoadField(storage, "TIMER SETUP", "Dir. Ch. B", timer_.directionB);
}

// Looks up the IMR register for the live watch check and remembers whether it was found; a failure
// is only a warning there.
bool EmulatorFeatures::FindImr() {
    imrFound_ = host_.FindSfr("IMR", imr_);
    if (!imrFound_)
        host_.Warning("The IMR register definition is not found in the SFR definitions. It is needed for correct "
                      "setup of the Live watch funcitonality.");
    return imrFound_;
}

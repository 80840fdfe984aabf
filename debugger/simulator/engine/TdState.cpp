/*
 * Keeps the simulated processor's registers and memory and answers the debugger's accesses to
 * them. ReadMemory and WriteMemory choose a store by zone: register banks go through
 * ReadRegisterByte and WriteRegisterByte, processor registers through ReadCpuRegister and
 * WriteCpuRegister, which find working registers by way of WorkingRegisterByte. A bank 0 read of
 * IRQ is computed from the pending tables that LoadPendingSources fills, using the hardware flags
 * and register bytes as they are at that moment. Writes to code memory are followed by
 * CodeChanged, so decoded instructions can be dropped.
 */
#include "debugger/simulator/engine/TdState.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

TdState::TdState(std::int32_t core) : core_(core) {}

std::uint16_t TdState::GetSp() const {
    // With SPH = 0x12 and SPL = 0x34 this gives 0x1234; with an internal stack the same registers
    // give 0x34, as SPH then plays no part.
    if (ExternalStack()) return static_cast<std::uint16_t>(set1_[kSph] << 8 | set1_[kSpl]);
    return set1_[kSpl];
}

void TdState::SetSp(std::uint16_t sp) {
    set1_[kSpl] = static_cast<std::uint8_t>(sp);
    // For an internal stack the upper byte of sp is dropped and SPH keeps its value.
    if (ExternalStack()) set1_[kSph] = static_cast<std::uint8_t>(sp >> 8);
}

// Both the debugger's view and the core's use the pointer's upper five bits: the low bits of
// RP0 and RP1 never move a working register.
std::uint8_t TdState::WorkingRegisterAddress(unsigned n) const {
    // These cores have no register pointers, so the window is fixed at 0xC0..0xCF and n wraps at
    // 16.
    if (IsRcri()) return static_cast<std::uint8_t>(0xC0 + (n & 15));
    // With RP0 = 0xC3, register 2 is at 0xC0 + 2 = 0xC2; with RP1 = 0xCF, register 9 is at 0xC8 +
    // 1 = 0xC9.
    if (n < 8) return static_cast<std::uint8_t>((set1_[kRp0] & 0xF8) + n);
    return static_cast<std::uint8_t>((set1_[kRp1] & 0xF8) + (n - 8));
}

// Returns a pointer into the live store, so one lookup serves both reading and writing. It depends
// on the current RP0, RP1, PP and FLAGS and must be fetched anew after any of them changes.
std::uint8_t* TdState::WorkingRegisterByte(unsigned n) {
    const std::uint8_t a = WorkingRegisterAddress(n);
    // Addresses up to 0xBF lie in the register page that PP's low four bits select: PP = 2 and a =
    // 0x10 give offset 0x210. The highest offset is 0xFBF, inside the 0x1000 bytes of the pages.
    if (a <= 0xBF) return &pages_.FirstPage()[(set1_[kPp] & 0x0F) * 256u + a];
    // Bank 1 is used only when FLAGS bit 0 selects it and the address has a bank 1 copy of its
    // own. 0xC0..0xCF are common to both banks.
    if (a > 0xCF && bank1Flags_[a] && (set1_[kFlags] & 0x01)) return &bank1_[a];
    return &set1_[a];
}

std::uint8_t TdState::ComputeIrq() const {
    std::uint8_t irq = 0;
    for (int level = 0; level < 8; ++level) {
        for (const PendingSource& s : pendingTables_[level]) {
            std::uint8_t byte = 0;
            // Hardware flags are fetched here because ReadRegisterByte has no case for their zone
            // and would give 0. An address beyond the flags counts as not pending.
            if (s.zone == kHwPending) byte = s.address < kHardwareSources ? hwPending_[s.address] : 0;
            else byte = ReadRegisterByte(s.zone, static_cast<std::uint32_t>(s.address));
            // A mask of 0x03 needs both bits, so a byte of 0x01 does not raise the level. A mask
            // of 0 would match every byte and hold the level's bit on. One matching source is
            // enough: for level 5 it sets 0x20.
            if ((byte & s.mask) == s.mask) irq |= static_cast<std::uint8_t>(1u << level);
        }
    }
    return irq;
}

std::uint8_t TdState::ReadRegisterByte(std::uint32_t zone, std::uint32_t address) const {
    switch (zone) {
    case kBank0: return address == kIrq ? ComputeIrq() : set1_[address & 0xFF];
    // An address without a bank 1 copy shows the set 1 byte, the same fallback that
    // WriteRegisterByte uses, so both reach one store.
    case kBank1: return bank1Flags_[address & 0xFF] ? bank1_[address & 0xFF] : set1_[address & 0xFF];
    // Wraps at 0x1000, so a pending source at 0x1005 reads offset 5. ReadMemory checks the range
    // itself and does not come here for pages.
    case kPage: return pages_.FirstPage()[address % kPageBytes];
    case kCode: return code_.FirstPage()[address & 0xFFFF];
    case kXram: return xram_.FirstPage()[address & 0xFFFF];
    default: return 0;
    }
}

bool TdState::WriteRegisterByte(std::uint32_t zone, std::uint32_t address, std::uint8_t value) {
    // The range is tested before indexing, which keeps set1_ within bounds. IRQ is refused because
    // its value is derived from the pending sources, and a stored one would not show on a bank 0
    // read.
    if (zone == kBank0 && address >= 0xC0 && address <= 0xFF && address != kIrq) {
        set1_[address] = value;
        return true;
    }
    if (zone == kBank1 && address >= 0xD0 && address <= 0xFF) {
        (bank1Flags_[address] ? bank1_ : set1_)[address] = value;
        return true;
    }
    return false;
}

// Numbers 0..15 are the working registers, 16 and 17 the high and low byte of PC, 18 the FLAGS'
// shadow. Any other number gives 0 with status 1, while the call as a whole still succeeds.
bool TdState::ReadCpuRegister(std::uint64_t address, std::uint32_t count, std::uint8_t* data, std::uint8_t* status) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t a = address + i;
        std::uint8_t value = 0;
        bool ok = true;
        if (a == 16) value = static_cast<std::uint8_t>(pc_ >> 8);
        else if (a == 17) value = static_cast<std::uint8_t>(pc_);
        else if (a == 18) value = flagsPrime_;
        else if (a < 16) value = *WorkingRegisterByte(static_cast<unsigned>(a));
        else ok = false;
        data[i] = value;
        if (status) status[i] = ok ? 0 : 1;
    }
    return true;
}

bool TdState::WriteCpuRegister(std::uint64_t address, std::uint32_t count, const std::uint8_t* data,
                               std::uint8_t* status) {
    // PC is taken only as a pair starting at 16, high byte first, so it never holds half of a new
    // value: 0x01, 0x20 sets 0x0120. A single byte for 16 or 17 falls through to the loop and gets
    // status 1.
    if (address == 16 && count >= 2) {
        pc_ = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
        if (status) status[0] = status[1] = 0;
        return true;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t a = address + i;
        bool ok = true;
        if (a == 18) flagsPrime_ = data[i];
        else if (a < 16 && (!IsRcri() || a < 64)) *WorkingRegisterByte(static_cast<unsigned>(a)) = data[i];
        else ok = false;
        if (status) status[i] = ok ? 0 : 1;
    }
    return true;
}

std::uint16_t TdState::ReadMemory(std::uint32_t zone, std::uint64_t address, std::uint32_t count,
                                  std::uint8_t* data, std::uint8_t* status) {
    // Marks every byte as done, since code and external memory have no refused addresses here.
    const auto block = [&](TduMemoryBlock& memory) {
        memory.Read(address, count, data, false);
        if (status) std::fill_n(status, count, 0);
    };
    switch (zone) {
    case kBank0:
    case kBank1:
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t a = address + i;
            // The test is made on the 64-bit address before narrowing; otherwise 0x1000000C0 would
            // pass for 0xC0.
            data[i] = a <= 0xFF ? ReadRegisterByte(zone, static_cast<std::uint32_t>(a)) : 0;
            if (status) status[i] = a <= 0xFF ? 0 : 1;
        }
        return 0;
    case kCode: block(code_); return 0;
    case kPage:
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t a = address + i;
            data[i] = a < kPageBytes ? pages_.FirstPage()[a] : 0;
            if (status) status[i] = a < kPageBytes ? 0 : 1;
        }
        return 0;
    case kXram: block(xram_); return 0;
    case kRegisters: ReadCpuRegister(address, count, data, status); return 0;
    case kHwPending:
        // One flag per source; an address beyond the flags has none.
        if (count == 0) return 0;
        if (address >= kHardwareSources) return 0xffff;
        data[0] = hwPending_[address];
        if (status) status[0] = 0;
        return 0;
    // kNamedSfr has no case of its own and ends here like an unknown zone.
    default: return 0xffff;
    }
}

std::uint16_t TdState::WriteMemory(std::uint32_t zone, std::uint64_t address, std::uint32_t count,
                                   const std::uint8_t* data, std::uint8_t* status) {
    switch (zone) {
    case kBank0:
    case kBank1:
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t a = address + i;
            const bool done = a <= 0xFF && WriteRegisterByte(zone, static_cast<std::uint32_t>(a), data[i]);
            // Status 2 is kept for IRQ in bank 0, the register whose value is computed.
            if (status) status[i] = done ? 0 : (zone == kBank0 && a == kIrq ? 2 : 0);
        }
        return 0;
    case kCode:
        // The bytes are stored before CodeChanged is called, so whoever decodes again from the
        // hook sees the new code.
        code_.Write(address, count, data);
        if (status) std::fill_n(status, count, 0);
        if (count) {
            const std::uint32_t from = static_cast<std::uint32_t>(address & 0xFFFF);
            // The range passed on ends one past the last byte and must not cross the top of
            // memory. Four bytes at 0xFFFE are told as 0xFFFE..0x10000 and then 0..2.
            if (from + count > kCodeSize) {
                CodeChanged(from, kCodeSize);
                CodeChanged(0, from + count - kCodeSize);
            } else {
                CodeChanged(from, from + count);
            }
        }
        return 0;
    case kPage:
        pages_.Write(address, count, data);
        if (status)
            for (std::uint32_t i = 0; i < count; ++i) status[i] = address + i < kPageBytes ? 0 : 1;
        return 0;
    case kXram:
        xram_.Write(address, count, data);
        if (status) std::fill_n(status, count, 0);
        return 0;
    case kRegisters: WriteCpuRegister(address, count, data, status); return 0;
    case kHwPending:
        if (count == 0) return 0;
        if (address >= kHardwareSources) return 0xffff;
        hwPending_[address] = data[0];
        if (status) status[0] = 0;
        return 0;
    default: return 0xffff;
    }
}

void TdState::SetBank1Range(std::uint32_t first, std::uint32_t last, bool flag) {
    // Both ends are included, and nothing happens when first is above last. The 0xFF limit guards
    // the array and also ends the loop when last is the largest 32-bit value. Only the flags
    // change; no register contents move between the banks.
    for (std::uint32_t a = first; a <= last && a <= 0xFF; ++a) bank1Flags_[a] = flag ? 1 : 0;
}

// Both lists go together because hardware entries in the tables refer to flags numbered by
// hardwareSources_. The flags themselves are left as they are.
void TdState::ClearPendingSources() {
    hardwareSources_.clear();
    for (auto& table : pendingTables_) table.clear();
}

// With duplicate names the first one loaded wins. The address is left untouched when the name is
// not found.
bool TdState::FindHardwarePendingLocation(const std::string& name, std::uint64_t& address) const {
    for (const HardwareSource& s : hardwareSources_)
        if (s.name == name) {
            address = s.address;
            return true;
        }
    return false;
}

namespace {

// Splits at white space; runs of blanks give no empty words, so the word positions used below do
// not depend on alignment.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

bool TdState::LoadPendingSources(const std::vector<std::string>& lines, const std::string& path,
                                 const RegisterLookup& lookup, const Report& report) {
    // A load replaces the earlier tables, even if every new line turns out faulty. Faulty lines
    // are skipped one by one and the good ones are kept.
    ClearPendingSources();
    const std::string head = "A syntax error has been found in an interrupt description";
    const std::string tail = "\nThe description was found in the selected device description file: " + path +
                             ". This description will be ignored.";
    bool anyError = false;
    for (const std::string& line : lines) {
        // Other lines of the description are passed over without a report, including one where
        // "Interrupt" is indented.
        if (line.rfind("Interrupt", 0) != 0) continue;
        const std::vector<std::string> words = Words(line);
        const std::size_t irq = line.find("IRQ");
        std::size_t levelWord = words.size();
        // The level word must start with "IRQ" and be found at the line's first "IRQ". In
        // "Interrupt 1 xIRQ2 IRQ3" that first one is inside xIRQ2, so no word qualifies and the
        // line is reported.
        for (std::size_t i = 0; i < words.size(); ++i)
            if (irq != std::string::npos && words[i].rfind("IRQ", 0) == 0 && line.find(words[i]) == irq) {
                levelWord = i;
                break;
            }
        // 8 stands for no usable level. "IRQ10" has five characters and leaves it at 8, while
        // "IRQ9" gives 9; both are refused below.
        int level = 8;
        if (levelWord < words.size() && words[levelWord].size() == 4)
            level = std::isdigit(static_cast<unsigned char>(words[levelWord][3])) ? words[levelWord][3] - '0' : 0;
        if (irq == std::string::npos || levelWord >= words.size() || level > 7) {
            report(head + " when extracting the level:" + "\n" + line +
                   "\nThe level must be 'IRQn', where n is a number between 0 and 7." + tail);
            anyError = true;
            continue;
        }
        if (levelWord + 2 >= words.size() || words.size() < 3) {
            report(head + "." + "\n" + line + tail);
            anyError = true;
            continue;
        }
        // Positions count from the line's start for the name and from the level for the pending
        // place: "Interrupt 1 T0 IRQ3 x HW" gives name T0, level 3 and pending HW.
        const std::string& name = words[2];
        const std::string& pending = words[levelWord + 2];
        PendingSource source;
        if (pending == "HW") {
            if (hardwareSources_.size() >= kHardwareSources) {
                report(head + ": more than 256 hardware pending sources." + "\n" + line + tail);
                anyError = true;
                continue;
            }
            source.zone = kHwPending;
            // The next free flag is the number of sources so far, so the first gets 0 and the
            // second 1.
            source.address = hardwareSources_.size();
            source.mask = 1;
        } else if (!lookup || !lookup(pending, source)) {
            // An empty lookup function ends here too, the same as a name it does not know.
            report(head + " when extracting the pending register. " + pending +
                   " cannot be found in the used I/O register description file:" + path + "." + "\n" + line + tail);
            anyError = true;
            continue;
        }
        // The table's last place is its end marker: a level has room for 127 sources.
        if (pendingTables_[level].size() + 1 >= kPendingTableRoom) {
            report(head + ": more than 127 pending sources of level " + std::to_string(level) + "." + "\n" + line +
                   tail);
            anyError = true;
            continue;
        }
        // The name is added only after the level's room was checked, so a refused line uses up no
        // flag and addresses stay without gaps.
        if (pending == "HW") hardwareSources_.push_back({name, source.address});
        pendingTables_[level].push_back(source);
    }
    return anyError;
}

void TdState::Reset() {
    pc_ = resetPc_;
    if (IsRcri()) {
        set1_[kFlags] = 0;
        set1_[kSpl] = 0;
        set1_[kPp] = 0;
    } else {
        set1_[kFlags] = 0;
        // The two pointers place working registers 0..15 at 0xC0..0xCF, the same window the cores
        // without pointers have.
        set1_[kRp0] = 0xC0;
        set1_[kRp1] = 0xC8;
        set1_[kSph] = set1_[kSpl] = 0;
        set1_[kIph] = set1_[kIpl] = 0;
        set1_[kIrq] = 0;
        set1_[kImr] = 0;
        set1_[kSym] = 0;
        set1_[kPp] = 0;
        // Clearing EMT also makes the stack internal, so SP is SPL alone after a reset.
        set1_[kEmt] = 0;
    }
    // Memory, bank 1 copies and the FLAGS' shadow keep their contents over a reset.
    std::memset(hwPending_, 0, sizeof hwPending_);
}

// start and end may already be changed when this returns false, so they count only after true.
bool TdState::ParseSeeThrough(const std::string& value, std::uint32_t zoneFirst, std::uint32_t zoneLast,
                              const std::string& path, std::uint32_t& start, std::uint32_t& end, std::string& error) {
    const std::string syntax = "Syntax error in the Bank1NotAvailable area definition in the used device definition file: " +
                               path + ". The syntax is 'start address - end address'. The definition will be ignored.";
    std::istringstream in(value);
    std::string word;
    // Read as a stream reads hexadecimal numbers: "F0-F8" gives F0, then "-F8" where the dash
    // should stand alone.
    const auto hex = [&](std::uint32_t& out) { return static_cast<bool>(in >> std::hex >> out); };
    if (!hex(start)) {
        error = "Error when extracting the start address in the Bank1NotAvailable area definition in the used device "
                "definition file: " + path + " The definition will be ignored.";
        return false;
    }
    if (!(in >> word)) {
        error = "Error when extracting the '-' character in the Bank1NotAvailable area definition in the used device "
                "definition file: " + path + " The definition will be ignored.";
        return false;
    }
    if (word != "-") {
        error = syntax;
        return false;
    }
    if (!hex(end)) {
        error = "Error when extracting the end address in the Bank1NotAvailable area definition in the used device "
                "definition file: " + path + " The definition will be ignored.";
        return false;
    }
    // Anything after the end address refuses the whole value, as in "D8 - E0 x".
    if (in >> word) {
        error = syntax;
        return false;
    }
    // The zone's own first and last address are excluded. For a zone 0xD0..0xFF the widest
    // accepted area is "D1 - FE", and an area of one address is refused.
    if (!(start > zoneFirst && start < zoneLast && end > zoneFirst && end < zoneLast && start < end)) {
        error = "Strange values for the Bank1NotAvailable area defined in the used device definition file: " + path +
                ". The start and end address must be within the defined zone range, and the end address must be "
                "greater than start address. The definition will be ignored.";
        return false;
    }
    return true;
}

/*
 * Executes SAM8 instructions against TdState, counting cycles and reporting accesses to an
 * optional observer. Each code address has an entry in decoded_, filled by Decode on first use and
 * dropped by InvalidateCode when the bytes beneath it change. Execute may use an entry's direct
 * handler when no observer is set; otherwise, or when the handler refuses, it reads the operands,
 * lets Operate compute, and stores slot 0. Run repeats this until a stop, limit, break, hook or
 * illegal instruction ends it. EnterInterrupt moves the PC to an interrupt routine between
 * instructions.
 */
#include "debugger/simulator/engine/TdCore.h"

#include <cstring>

namespace {

// kD and kH record the last add or subtract for the decimal adjust; kFis marks a fast interrupt
// routine, which IRET tests.
enum FlagBit : std::uint8_t { kC = 0x80, kZ = 0x40, kS = 0x20, kV = 0x10, kD = 0x08, kH = 0x04, kFis = 0x02, kBa = 0x01 };

bool IsCodeLoad(int operation) {
    return operation == CPU_OP_LDC || operation == CPU_OP_LDCD || operation == CPU_OP_LDCI ||
           operation == CPU_OP_LDCPD || operation == CPU_OP_LDCPI;
}

bool RefusesRead(int kind) { return kind == CPU_KIND_NONE; }
bool RefusesWrite(int kind) {
    return kind == CPU_KIND_NONE || kind == CPU_KIND_IM || kind == CPU_KIND_CC || kind == CPU_KIND_DA ||
           kind == CPU_KIND_IA || kind == CPU_KIND_RA || kind == CPU_KIND_IRR;
}

// What one decode walk asked of the callbacks: which slots it read, whether it stored slot 0,
// and the cycle rule.
struct Recording {
    std::uint8_t reads = 0;
    bool writes = false;
    bool executed = false;
    CPU_cycle_record cycles;
};

Recording& RecordingOf(CPU_engine& engine) { return *static_cast<Recording*>(engine.User()); }

// The callbacks defined here only take notes, so decoding changes no target state. What varies
// between walks is in the Recording.
const CPU_callbacks& RecordingCallbacks() {
    static const CPU_callbacks callbacks = [] {
        CPU_callbacks c;
        c.fetchByte = CPU_fetch_byte;
        c.readOperand = [](CPU_engine& e, CPU_operand& o) {
            RecordingOf(e).reads |= static_cast<std::uint8_t>(1u << o.slot);
            return 0;
        };
        c.writeOperand = [](CPU_engine& e, CPU_operand&) {
            RecordingOf(e).writes = true;
            return 0;
        };
        c.execute = [](CPU_engine& e, CPU_instruction&) {
            RecordingOf(e).executed = true;
            return 0;
        };
        c.countCycles = [](CPU_engine& e, CPU_instruction&, const CPU_cycle_record& rule) {
            RecordingOf(e).cycles = rule;
        };
        c.cacheEnabled = 0;
        return c;
    }();
    return callbacks;
}

}  // namespace

// The decoder must exist before Configure, which sets its core. The hook drops decoded entries
// when code changes through the state; it captures this, so the state has to outlive the core for
// the destructor to remove it.
TdCore::TdCore(TdState& state)
    : state_(state), decoded_(TdState::kCodeSize), decoder_(std::make_unique<CPU_engine>(state.Core())) {
    Configure(state.Core());
    state_.SetCodeChangedHook([this](std::uint32_t from, std::uint32_t to) { InvalidateCode(from, to); });
}

TdCore::~TdCore() { state_.SetCodeChangedHook(nullptr); }

// Sets what differs between cores: register addresses, bit masks, and -1 for registers the core
// lacks. The same bytes may decode differently on another core, so it ends by dropping every
// decoded entry.
void TdCore::Configure(std::int32_t core) {
    core_ = core;
    state_.SetCore(core);
    decoder_->SetCore(core);
    const bool rcri = core == CPU_CORE_SAM8XRI || core == CPU_CORE_SAM8XRCRI;
    pageMask_ = rcri ? 0x03 : 0x0F;
    destShift_ = core == CPU_CORE_SAM8X || core == CPU_CORE_SAM8XRC ? 4 : 0;
    symAddr_ = rcri ? 0xDF : 0xDE;
    enableMask_ = rcri ? 0x04 : 0x01;
    rp0_ = rcri ? -1 : 0xD6;
    rp1_ = rcri ? -1 : 0xD7;
    emt_ = rcri ? -1 : 0xFE;
    // The bank bit of FLAGS and, where the core has them, the bits of RP0 and RP1 that place
    // the working registers.
    const std::uint8_t rp = rcri ? 0x00 : 0xF8;
    const std::uint8_t mask[4] = {0x00, 0x01, rp, rp};
    std::memcpy(&windowMask_, mask, sizeof mask);
    windowKey_ = kNoWindow;
    InvalidateCode(0, TdState::kCodeSize);
}

// Drops the entries whose bytes may lie in the range from `from` up to but not including `to`. A
// change of the one byte 0x0100 drops 0x00FD to 0x0100; a change at 0 also drops the last three
// addresses of memory, and one at 1 the last two.
void TdCore::InvalidateCode(std::uint32_t from, std::uint32_t to) {
    if (to > TdState::kCodeSize) to = TdState::kCodeSize;
    // An instruction is at most four bytes long: one that starts up to three bytes earlier
    // covers `from`; one near the top of memory may wrap over address 0.
    const std::uint32_t start = from >= 3 ? from - 3 : 0;
    const auto drop = [this](std::uint32_t a) {
        decoded_[a].state = DecodeState::kNotDecoded;
        // Run looks only at the direct handler, not at the state, so a stale handler here would
        // execute the old instruction.
        decoded_[a].direct = &NoDirect;
    };
    for (std::uint32_t a = start; a < to; ++a) drop(a);
    if (from < 3)
        for (std::uint32_t a = TdState::kCodeSize - (3 - from); a < TdState::kCodeSize; ++a) drop(a);
    decoder_->InvalidateCode(start, to);
}

// Walks a copy of the bytes at `address`, wrapping past 0xFFFF to 0, and turns the notes into a
// table entry. The entry starts as illegal and becomes ready on the last line, so each early
// return leaves it illegal.
void TdCore::Decode(std::uint16_t address, Decoded& d) {
    std::uint8_t image[CPU_CODE_IMAGE_SIZE];
    const std::uint8_t* code = state_.Code();
    for (std::size_t i = 0; i < sizeof image; ++i) image[i] = code[(address + i) & 0xFFFF];
    Recording recording;
    decoder_->SetUser(&recording);
    CPU_instruction instruction;
    instruction.address = address;
    const int result = CPU_execute(*decoder_, RecordingCallbacks(), instruction, image);
    d = Decoded{};
    d.state = DecodeState::kIllegal;
    if (result != 0 || !recording.executed || instruction.operation <= CPU_OP_UNDEFINED ||
        instruction.operation >= CPU_OP_COUNT)
        return;
    for (int slot = 0; slot < 3; ++slot) {
        const CPU_operand& o = instruction.operands[slot];
        d.operands[slot] = Operand{static_cast<std::uint8_t>(o.kind), static_cast<std::uint8_t>(o.sizeClass), o.value,
                                   o.value2, o.address};
        if ((recording.reads >> slot & 1) && RefusesRead(o.kind)) return;
    }
    if (recording.writes && RefusesWrite(instruction.operands[0].kind)) return;
    d.operation = static_cast<std::uint8_t>(instruction.operation);
    d.length = static_cast<std::uint8_t>(instruction.address - address);
    d.reads = recording.reads;
    d.writes = recording.writes ? 1 : 0;
    d.sizeClass = static_cast<std::uint8_t>(instruction.sizeClass);
    d.cycles = recording.cycles;
    d.target = instruction.target;
    d.cost = static_cast<std::uint32_t>(d.cycles.base);
    d.costPerExtra = d.cycles.form == CPU_CYCLES_COUNTED ? static_cast<std::uint32_t>(d.cycles.unit) : 0;
    const DirectHandler direct = SelectDirect(d);
    d.direct = direct ? direct : &NoDirect;
    d.movesWindow = direct ? MovesWindow(d) : 0;
    d.state = DecodeState::kReady;
}

const TdCore::Decoded& TdCore::DecodedAt(std::uint16_t address) {
    Decoded& d = decoded_[address];
    if (d.state == DecodeState::kNotDecoded) Decode(address, d);
    return d;
}

// ---- byte paths -------------------------------------------------------------------------

std::uint8_t TdCore::Set1Read(std::uint8_t r) {
    if (observer_) observer_->OnAccess(TdState::kBank0, r, false);
    if (r == TdState::kIrq) return state_.ComputeIrq();
    return state_.Set1()[r];
}

void TdCore::Set1Write(std::uint8_t r, std::uint8_t v) {
    if (observer_) observer_->OnAccess(TdState::kBank0, r, true);
    if (r == TdState::kIrq) return;  // computed from the pending sources, never stored
    state_.Set1()[r] = v;
}

// From 0xC0 up the bank matters: 0xE0 comes from bank 1 when kBa is set and Bank1Flags marks that
// register, otherwise from set 1. Below 0xC0 the address is an offset from PageBase().
std::uint8_t TdCore::RegRead(std::uint8_t r) {
    if (r >= 0xC0) {
        if (state_.Bank1Flags()[r] && (state_.Set1()[TdState::kFlags] & kBa)) {
            if (observer_) observer_->OnAccess(TdState::kBank1, r, false);
            return state_.Bank1()[r];
        }
        return Set1Read(r);
    }
    return PageRead(PageBase() + r);
}

void TdCore::RegWrite(std::uint8_t r, std::uint8_t v) {
    if (r >= 0xC0) {
        if (state_.Bank1Flags()[r] && (state_.Set1()[TdState::kFlags] & kBa)) {
            if (observer_) observer_->OnAccess(TdState::kBank1, r, true);
            state_.Bank1()[r] = v;
            return;
        }
        Set1Write(r, v);
        return;
    }
    PageWrite(PageBase() + r, v);
}

// Fetches a pointer register with shift_ off, then restores it: the shift is meant for the data
// the pointer leads to. 0xC3 names working register 3.
std::uint8_t TdCore::PointerRead(std::uint8_t r) {
    const std::uint8_t saved = shift_;
    shift_ = 0;
    const std::uint8_t v = (r & 0xF0) == 0xC0 ? WorkRead(r & 0x0F) : RegRead(r);
    shift_ = saved;
    return v;
}

// Pairs are high byte first and start at an even register: n of 4 or 5 both give register 4 as the
// high byte and 5 as the low.
std::uint16_t TdCore::WorkPair(unsigned n) {
    n &= 0x0E;
    return static_cast<std::uint16_t>(WorkRead(n) << 8 | WorkRead(n + 1));
}

void TdCore::SetWorkPair(unsigned n, std::uint16_t v) {
    n &= 0x0E;
    WorkWrite(n, static_cast<std::uint8_t>(v >> 8));
    WorkWrite(n + 1, static_cast<std::uint8_t>(v));
}

std::uint8_t TdCore::PageRead(std::uint32_t a) {
    a &= TdState::kPageBytes - 1;
    if (observer_) observer_->OnAccess(TdState::kPage, a, false);
    return state_.Pages()[a];
}

void TdCore::PageWrite(std::uint32_t a, std::uint8_t v) {
    a &= TdState::kPageBytes - 1;
    if (observer_) observer_->OnAccess(TdState::kPage, a, true);
    state_.Pages()[a] = v;
}

std::uint8_t TdCore::CodeRead(std::uint16_t a) {
    if (observer_) observer_->OnAccess(TdState::kCode, a, false);
    return state_.Code()[a];
}

// The store goes straight into the array, so the decoded instructions over this byte must be
// dropped here; a program that rewrites its own code then executes the new bytes.
void TdCore::CodeWrite(std::uint16_t a, std::uint8_t v) {
    if (observer_) observer_->OnAccess(TdState::kCode, a, true);
    state_.Code()[a] = v;
    InvalidateCode(a, a + 1u);
}

std::uint8_t TdCore::XramRead(std::uint16_t a) {
    if (observer_) observer_->OnAccess(TdState::kXram, a, false);
    return state_.Xram()[a];
}

void TdCore::XramWrite(std::uint16_t a, std::uint8_t v) {
    if (observer_) observer_->OnAccess(TdState::kXram, a, true);
    state_.Xram()[a] = v;
}

// ---- stack ------------------------------------------------------------------------------

std::uint16_t TdCore::Sp() {
    if (External()) return static_cast<std::uint16_t>(Set1Read(TdState::kSph) << 8 | Set1Read(TdState::kSpl));
    return Set1Read(TdState::kSpl);
}

void TdCore::SetSp(std::uint16_t sp) {
    Set1Write(TdState::kSpl, static_cast<std::uint8_t>(sp));
    if (External()) Set1Write(TdState::kSph, static_cast<std::uint8_t>(sp >> 8));
}

// The pointer moves down before the store, so SP points at the last byte pushed; Pop reads before
// it moves up.
void TdCore::Push(std::uint8_t v) {
    if (External()) {
        const std::uint16_t sp = static_cast<std::uint16_t>(Sp() - 1);
        SetSp(sp);
        XramWrite(sp, v);
        if (observer_) observer_->OnPush(TdState::kXram, sp);
    } else {
        // Eight-bit arithmetic wraps the internal stack: a push with SPL at 0x00 stores at 0xFF.
        // PageBase is not added, so the internal stack stays in the first 256 bytes whatever page
        // is selected.
        const std::uint8_t sp = static_cast<std::uint8_t>(Sp() - 1);
        SetSp(sp);
        PageWrite(sp, v);
        if (observer_) observer_->OnPush(TdState::kPage, sp);
    }
}

std::uint8_t TdCore::Pop() {
    if (External()) {
        const std::uint16_t sp = Sp();
        const std::uint8_t v = XramRead(sp);
        SetSp(static_cast<std::uint16_t>(sp + 1));
        return v;
    }
    const std::uint8_t sp = static_cast<std::uint8_t>(Sp());
    const std::uint8_t v = PageRead(sp);
    SetSp(static_cast<std::uint8_t>(sp + 1));
    return v;
}

// ---- operands ---------------------------------------------------------------------------

std::uint16_t TdCore::ReadOperand(const Decoded& d, int slot, const Operand& o) {
    // Slot 0 is read with the destination's shift, so that a read-modify-write instruction reads
    // the place WriteOperand stores to.
    shift_ = slot == 0 ? destShift_ : 0;
    std::uint16_t v = 0;
    const bool word = o.sizeClass == CPU_SIZE_WORD;
    switch (o.kind) {
    case CPU_KIND_IM:
    case CPU_KIND_CC:
    case CPU_KIND_DA: v = static_cast<std::uint16_t>(o.value); break;
    case CPU_KIND_BIT: {
        const std::uint8_t r = static_cast<std::uint8_t>(o.value);
        const std::uint8_t byte = (r & 0xF0) == 0xC0 ? WorkRead(r & 0x0F) : RegRead(r);
        v = (byte >> (o.value2 & 7)) & 1;
        break;
    }
    case CPU_KIND_R: {
        const std::uint8_t r = static_cast<std::uint8_t>(o.value);
        v = (r & 0xF0) == 0xC0 ? WorkRead(r & 0x0F) : RegRead(r);
        break;
    }
    case CPU_KIND_IR:
    case CPU_KIND_IWR: {
        const std::uint8_t pointer = o.kind == CPU_KIND_IWR ? PointerRead(static_cast<std::uint8_t>(0xC0 | (o.value & 15)))
                                                            : PointerRead(static_cast<std::uint8_t>(o.value));
        const std::uint32_t base = PageBase();
        // A word is fetched from an even address: a pointer of 0x41 takes 0x40 as the high byte
        // and 0x41 as the low.
        if (word)
            v = static_cast<std::uint16_t>(PageRead(base + (pointer & 0xFE)) << 8 | PageRead(base + (pointer | 1)));
        else
            v = PageRead(base + pointer);
        break;
    }
    case CPU_KIND_WR: v = WorkRead(o.value & 15); break;
    case CPU_KIND_RR: {
        const std::uint8_t r = static_cast<std::uint8_t>(o.value);
        const std::uint8_t even = r & 0xFE, odd = r | 1;
        const std::uint8_t high = (even & 0xF0) == 0xC0 ? WorkRead(even & 0x0F) : RegRead(even);
        const std::uint8_t low = (odd & 0xF0) == 0xC0 ? WorkRead(odd & 0x0F) : RegRead(odd);
        v = static_cast<std::uint16_t>(high << 8 | low);
        break;
    }
    case CPU_KIND_IRR: {
        const std::uint8_t r = static_cast<std::uint8_t>(o.value);
        if ((r & 0xF0) == 0xC0) v = WorkPair(r & 0x0F);
        else v = static_cast<std::uint16_t>(RegRead(r & 0xFE) << 8 | RegRead(r | 1));
        break;
    }
    case CPU_KIND_IWRR: {
        const std::uint16_t a = WorkPair(o.value & 0x0F);
        // The byte is sign-extended, so 0x80 arrives as 0xFF80; a byte destination keeps only the
        // low half.
        v = static_cast<std::uint16_t>(static_cast<std::int8_t>(IsCodeLoad(d.operation) ? CodeRead(a) : XramRead(a)));
        break;
    }
    case CPU_KIND_IA: v = CodeWord(static_cast<std::uint16_t>(o.value)); break;
    case CPU_KIND_RA: v = static_cast<std::uint16_t>(o.address); break;
    case CPU_KIND_X: {
        const std::uint8_t index = PointerRead(static_cast<std::uint8_t>(0xC0 | (o.value & 15)));
        // Index and offset are added in eight bits and stay in the page: 0xF0 plus 0x20 reaches
        // offset 0x10.
        v = PageRead(PageBase() + ((index + o.value2) & 0xFF));
        break;
    }
    case CPU_KIND_XL:
    case CPU_KIND_XS: {
        // In the long form register number 0 means no base at all, and value2 is the whole
        // address. Otherwise the sum wraps at 16 bits: a pair of 0xFFF0 plus 0x20 gives 0x0010.
        const std::uint16_t a = o.kind == CPU_KIND_XL && o.value == 0
                                    ? static_cast<std::uint16_t>(o.value2)
                                    : static_cast<std::uint16_t>(WorkPair(o.value & 0x0F) + o.value2);
        v = static_cast<std::uint16_t>(static_cast<std::int8_t>(IsCodeLoad(d.operation) ? CodeRead(a) : XramRead(a)));
        break;
    }
    default: break;
    }
    // Operate makes register and stack accesses of its own after this; they must not run with the
    // destination's shift.
    shift_ = 0;
    return v;
}

void TdCore::WriteOperand(const Decoded& d, const Operand& o, std::uint16_t value) {
    // Pointers and pairs are read again here, after Operate, so the value goes where they point
    // now. The pre-modifying loads such as LDCPD depend on that.
    shift_ = destShift_;
    const std::uint8_t low = static_cast<std::uint8_t>(value);
    const bool word = o.sizeClass == CPU_SIZE_WORD;
    switch (o.kind) {
    case CPU_KIND_BIT: {
        const std::uint8_t r = static_cast<std::uint8_t>(o.value);
        const bool working = (r & 0xF0) == 0xC0;
        // A bit store has to read the byte first to keep the other seven bits: 0x0F with bit 7 set
        // becomes 0x8F.
        std::uint8_t byte = working ? WorkRead(r & 0x0F) : RegRead(r);
        const std::uint8_t mask = static_cast<std::uint8_t>(1u << (o.value2 & 7));
        byte = value ? (byte | mask) : (byte & ~mask);
        if (working) WorkWrite(r & 0x0F, byte);
        else RegWrite(r, byte);
        break;
    }
    case CPU_KIND_R: {
        const std::uint8_t r = static_cast<std::uint8_t>(o.value);
        if ((r & 0xF0) == 0xC0) WorkWrite(r & 0x0F, low);
        else RegWrite(r, low);
        break;
    }
    case CPU_KIND_IR:
    case CPU_KIND_IWR: {
        const std::uint8_t pointer = o.kind == CPU_KIND_IWR ? PointerRead(static_cast<std::uint8_t>(0xC0 | (o.value & 15)))
                                                            : PointerRead(static_cast<std::uint8_t>(o.value));
        const std::uint32_t base = PageBase();
        if (word) {
            PageWrite(base + (pointer & 0xFE), static_cast<std::uint8_t>(value >> 8));
            PageWrite(base + (pointer | 1), low);
        } else {
            PageWrite(base + pointer, low);
        }
        break;
    }
    case CPU_KIND_WR: WorkWrite(o.value & 15, low); break;
    case CPU_KIND_RR: {
        const std::uint8_t r = static_cast<std::uint8_t>(o.value);
        const std::uint8_t even = r & 0xFE, odd = r | 1;
        const std::uint8_t high = static_cast<std::uint8_t>(value >> 8);
        if ((even & 0xF0) == 0xC0) WorkWrite(even & 0x0F, high);
        else RegWrite(even, high);
        if ((odd & 0xF0) == 0xC0) WorkWrite(odd & 0x0F, low);
        else RegWrite(odd, low);
        break;
    }
    case CPU_KIND_IWRR: {
        const std::uint16_t a = WorkPair(o.value & 0x0F);
        if (IsCodeLoad(d.operation)) CodeWrite(a, low);
        else XramWrite(a, low);
        break;
    }
    case CPU_KIND_X: {
        const std::uint8_t index = PointerRead(static_cast<std::uint8_t>(0xC0 | (o.value & 15)));
        PageWrite(PageBase() + ((index + o.value2) & 0xFF), low);
        break;
    }
    case CPU_KIND_XL:
    case CPU_KIND_XS: {
        const std::uint16_t a = o.kind == CPU_KIND_XL && o.value == 0
                                    ? static_cast<std::uint16_t>(o.value2)
                                    : static_cast<std::uint16_t>(WorkPair(o.value & 0x0F) + o.value2);
        if (IsCodeLoad(d.operation)) CodeWrite(a, low);
        else XramWrite(a, low);
        break;
    }
    default: break;  // refused kinds never reach here: the decode marked them illegal
    }
    shift_ = 0;
}

// ---- arithmetic -------------------------------------------------------------------------

std::uint16_t TdCore::Adder(bool subtract, unsigned carryIn, std::uint16_t d, std::uint16_t s, bool word) {
    // Subtraction adds the inverted operand, with a carryIn of 1 when there is no borrow. For
    // bytes 0x05 - 0x06: 0x05 + 0xF9 + 1 = 0xFF without a carry out, which sets kC as the borrow,
    // and kS, kD and kH as well, while kV stays clear.
    const unsigned bits = word ? 16 : 8;
    const std::uint32_t mask = (1u << bits) - 1;
    const std::uint32_t top = 1u << (bits - 1);
    const std::uint32_t a = d & mask;
    const std::uint32_t b = (subtract ? ~s : s) & mask;
    const std::uint32_t sum = a + b + carryIn;
    const std::uint32_t result = sum & mask;
    const bool carryOut = (sum >> bits) & 1;
    // Signed overflow shows as a carry into the top bit that differs from the carry out: 0x7F +
    // 0x01 carries in but not out, so kV is set.
    const bool carryIntoTop = (((a & (top - 1)) + (b & (top - 1)) + carryIn) & top) != 0;
    const bool half = (((a & 0xF) + (b & 0xF) + carryIn) >> 4) & 1;
    // The other flags are rebuilt. Losing kBa would switch the register bank, and losing kFis
    // would make IRET take the wrong way back.
    std::uint8_t f = Flags() & (kFis | kBa);
    if (result == 0) f |= kZ;
    if (result & top) f |= kS;
    if (carryIntoTop != carryOut) f |= kV;
    if (subtract ? !carryOut : carryOut) f |= kC;
    if (subtract) f |= kD;
    if (!word && (subtract ? !half : half)) f |= kH;
    SetFlags(f);
    return static_cast<std::uint16_t>(result);
}

// kC, kD and kH keep their values and kV is cleared, so a caller that needs overflow sets it
// afterwards.
void TdCore::LogicFlags(std::uint16_t result, bool word) {
    std::uint8_t f = Flags() & static_cast<std::uint8_t>(~(kV | kS | kZ));
    const std::uint16_t value = word ? result : (result & 0xFF);
    if (value == 0) f |= kZ;
    if (value & (word ? 0x8000 : 0x80)) f |= kS;
    SetFlags(f);
}

// On entry rt holds the operands read and the PC is already past the instruction, so CALL pushes
// the right return address and a taken jump simply overwrites the PC. The result goes into rt[0],
// which Execute stores if the instruction writes; extra_ notes a taken jump or another timing
// variant.
void TdCore::Operate(const Decoded& d, std::uint16_t* rt) {
    const bool word = d.sizeClass == CPU_SIZE_WORD;
    const std::uint16_t pc = state_.GetPc();
    const auto jump = [&](std::int32_t to) {
        state_.SetPc(static_cast<std::uint16_t>(to));
        extra_ = 1;
    };
    const auto bitFlags = [&](unsigned bit) {
        std::uint8_t f = Flags() & static_cast<std::uint8_t>(~(kS | kZ));
        if (!bit) f |= kZ;
        SetFlags(f);
    };
    const auto rotateFlags = [&](std::uint8_t result, bool carry, std::uint8_t old) {
        LogicFlags(result, false);
        std::uint8_t f = Flags() & static_cast<std::uint8_t>(~kC);
        if (carry) f |= kC;
        // Overflow here means that the sign changed: RL of 0x40 gives 0x80 with kV set. LogicFlags
        // has cleared kV before.
        if (((f & kS) != 0) != ((old & 0x80) != 0)) f |= kV;
        SetFlags(f);
    };
    switch (d.operation) {
    case CPU_OP_ADC: rt[0] = Adder(false, (Flags() & kC) ? 1 : 0, rt[0], rt[1], word); break;
    case CPU_OP_ADD: rt[0] = Adder(false, 0, rt[0], rt[1], word); break;
    case CPU_OP_SUB: rt[0] = Adder(true, 1, rt[0], rt[1], word); break;
    // kC holds a borrow, the inverse of the adder's carry: 0x10 - 0x01 with kC set gives 0x0E.
    case CPU_OP_SBC: rt[0] = Adder(true, (Flags() & kC) ? 0 : 1, rt[0], rt[1], word); break;
    case CPU_OP_CP: {
        // A compare must not disturb the decimal flags, since a DA that follows still refers to
        // the last add or subtract. rt[0] keeps its value because the difference is thrown away.
        const std::uint8_t kept = Flags() & (kD | kH);
        Adder(true, 1, rt[0], rt[1], word);
        SetFlags(static_cast<std::uint8_t>((Flags() & ~(kD | kH)) | kept));
        break;
    }
    case CPU_OP_AND: rt[0] &= rt[1]; LogicFlags(rt[0], word); break;
    case CPU_OP_OR: rt[0] |= rt[1]; LogicFlags(rt[0], word); break;
    case CPU_OP_XOR: rt[0] ^= rt[1]; LogicFlags(rt[0], word); break;
    case CPU_OP_TCM: LogicFlags(static_cast<std::uint16_t>(~rt[0] & rt[1]), word); break;
    case CPU_OP_TM: LogicFlags(static_cast<std::uint16_t>(rt[0] & rt[1]), word); break;
    case CPU_OP_COM: rt[0] = static_cast<std::uint16_t>(~rt[0] & 0xFF); LogicFlags(rt[0], false); break;
    case CPU_OP_CLR: rt[0] = 0; break;
    case CPU_OP_SWAP:
        rt[0] = static_cast<std::uint16_t>(((rt[0] << 4) | (rt[0] >> 4 & 0x0F)) & 0xFF);
        LogicFlags(rt[0], false);
        break;
    case CPU_OP_BAND: rt[0] = rt[0] & rt[1] & 1; bitFlags(rt[0]); break;
    case CPU_OP_BOR: rt[0] = (rt[0] | rt[1]) & 1; bitFlags(rt[0]); break;
    case CPU_OP_BXOR: rt[0] = (rt[0] ^ rt[1]) & 1; bitFlags(rt[0]); break;
    case CPU_OP_BCP: bitFlags((rt[0] & 1) != (rt[1] & 1)); break;
    case CPU_OP_BITC: rt[0] = !(rt[0] & 1); bitFlags(rt[0]); break;
    case CPU_OP_BITR: rt[0] = 0; break;
    case CPU_OP_BITS: rt[0] = 1; break;
    case CPU_OP_LDB: rt[0] = rt[1] & 1; break;
    case CPU_OP_BTJRF: if (!(rt[1] & 1)) jump(d.target); break;
    case CPU_OP_BTJRT: if (rt[1] & 1) jump(d.target); break;
    case CPU_OP_CALL: PushWord(pc); state_.SetPc(rt[1]); break;
    case CPU_OP_CCF: SetFlags(Flags() ^ kC); break;
    case CPU_OP_RCF: SetFlags(Flags() & static_cast<std::uint8_t>(~kC)); break;
    case CPU_OP_SCF: SetFlags(Flags() | kC); break;
    case CPU_OP_CPIJE:
    case CPU_OP_CPIJNE: {
        const bool equal = (rt[0] & 0xFF) == (rt[1] & 0xFF);
        if (equal == (d.operation == CPU_OP_CPIJE)) jump(d.target);
        const unsigned pointer = d.operands[1].value & 15;
        WorkWrite(pointer, static_cast<std::uint8_t>(WorkRead(pointer) + 1));
        break;
    }
    case CPU_OP_DA: {
        // Turns the binary result of a byte add or subtract into two decimal digits. 0x19 + 0x28
        // leaves 0x41 with kH, and adding 6 gives 0x47; 0x42 - 0x15 leaves 0x2D with kH, and
        // taking off 6 gives 0x27. The flags are saved first because each Adder call overwrites
        // them.
        const std::uint8_t before = Flags();
        std::uint16_t v = rt[0] & 0xFF, r = v;
        bool lowCarried = false;
        if (before & kD) {
            if (before & kH) v = Adder(true, 1, v, 6, false);
            r = v;
            if (before & kC) r = Adder(true, 1, v, 0x60, false);
        } else {
            if ((before & kH) || (v & 0x0F) > 9) v = Adder(false, 0, v, 6, false);
            // A carry out of the low-digit step also needs the high digit adjusted (0x63 +
            // 0x99 = 0xFC: +6 gives 0x102, and 0x02 alone would lose the tens).
            lowCarried = v != (rt[0] & 0xFF) && (Flags() & kC);
            r = v;
            if ((before & kC) || lowCarried || (v & 0xF0) >= 0xA0) r = Adder(false, 0, v, 0x60, false);
        }
        rt[0] = r;
        // kD and kH go back to what the add or subtract left. A carry from before must survive
        // too: 0x99 + 0x99 leaves 0x32 with kC, adjusts to 0x98 without a new carry, and kC still
        // stands for the hundred.
        std::uint8_t f = static_cast<std::uint8_t>((Flags() & ~(kD | kH)) | (before & (kD | kH)));
        if ((before & kC) || lowCarried) f |= kC;
        SetFlags(f);
        break;
    }
    case CPU_OP_DEC:
    case CPU_OP_DECW:
    case CPU_OP_INC:
    case CPU_OP_INCW: {
        const bool w = d.operation == CPU_OP_DECW || d.operation == CPU_OP_INCW;
        const bool up = d.operation == CPU_OP_INC || d.operation == CPU_OP_INCW;
        const std::uint16_t sign = w ? 0x8000 : 0x80;
        const std::uint16_t old = w ? rt[0] : (rt[0] & 0xFF);
        std::uint16_t result = static_cast<std::uint16_t>(up ? old + 1 : old - 1);
        if (!w) result &= 0xFF;
        rt[0] = result;
        LogicFlags(result, w);
        const bool wasNegative = old & sign, isNegative = result & sign;
        // Only the step over the sign limit overflows: 0x7F up to 0x80, or 0x80 down to 0x7F. kC
        // is left alone, so a loop can count between the additions of a multi-byte sum.
        if (up ? (!wasNegative && isNegative) : (wasNegative && !isNegative)) SetFlags(Flags() | kV);
        break;
    }
    case CPU_OP_DI: Set1Write(symAddr_, static_cast<std::uint8_t>(Set1Read(symAddr_) & ~enableMask_)); break;
    case CPU_OP_EI: Set1Write(symAddr_, static_cast<std::uint8_t>(Set1Read(symAddr_) | enableMask_)); break;
    case CPU_OP_DIV: {
        SetFlags(Flags() & 0x0F);
        const std::uint8_t divisor = static_cast<std::uint8_t>(rt[1]);
        if (divisor == 0) {
            SetFlags(Flags() | kZ | kV);
            break;
        }
        const unsigned q = rt[0] / divisor, rem = rt[0] % divisor;
        std::uint8_t f = Flags();
        if (q > 255) f |= kV;
        if (q >= 256 && q <= 511) f |= kC;
        if (q & 0x80) f |= kS;
        SetFlags(f);
        // Remainder in the high byte, quotient in the low: 0x0205 / 0x10 gives 0x0520. A quotient
        // above 255 is cut to its low byte: 0x1234 / 0x10 is 0x123, so 0x0423 is stored with kV
        // and kC set.
        rt[0] = static_cast<std::uint16_t>(rem << 8 | (q & 0xFF));
        extra_ = 1;
        break;
    }
    case CPU_OP_MULT: {
        SetFlags(Flags() & 0x0F);
        const unsigned product = (rt[0] >> 8) * (rt[1] & 0xFF);
        std::uint8_t f = Flags();
        if (product >= 256) f |= kC;
        if (product & 0x8000) f |= kS;
        if (product == 0) f |= kZ;
        SetFlags(f);
        rt[0] = static_cast<std::uint16_t>(product);
        break;
    }
    case CPU_OP_DJNZ:
        // Testing after the decrement makes a start value of 0 wrap to 0xFF and loop 256 times.
        // Flags stay untouched.
        rt[0] = static_cast<std::uint16_t>((rt[0] - 1) & 0xFF);
        if (rt[0] != 0) jump(d.target);
        break;
    case CPU_OP_ENTER: {
        // ENTER, EXIT and NEXT run lists of code addresses through IP. The list starts right after
        // ENTER: with pc at 0x0201 the word there becomes the PC and IP moves on to 0x0203. EXIT
        // pops the old IP and continues the outer list, so lists can nest.
        PushWord(Ip());
        const std::uint16_t ip = pc;
        state_.SetPc(CodeWord(ip));
        SetIp(static_cast<std::uint16_t>(ip + 2));
        break;
    }
    case CPU_OP_EXIT: {
        const std::uint16_t ip = PopWord();
        state_.SetPc(CodeWord(ip));
        SetIp(static_cast<std::uint16_t>(ip + 2));
        if (External()) extra_ = 1;
        break;
    }
    case CPU_OP_NEXT: {
        const std::uint16_t ip = Ip();
        state_.SetPc(CodeWord(ip));
        SetIp(static_cast<std::uint16_t>(ip + 2));
        break;
    }
    case CPU_OP_IDLE:
    case CPU_OP_STOP:
    // Goes back over the one-byte instruction so that it executes again until an interrupt moves
    // the PC. Its cycles keep counting meanwhile, so the hooks' wake-up still comes.
    case CPU_OP_WFI: state_.SetPc(static_cast<std::uint16_t>(pc - 1)); break;
    case CPU_OP_IRET:
        if (Flags() & kFis) {
            // EnterInterrupt swapped PC and IP, so they are swapped back, which leaves IP just
            // after this IRET. FLAGS' was taken before kFis was set, so restoring it ends the fast
            // state.
            const std::uint16_t t = Ip();
            SetIp(pc);
            SetFlags(state_.GetFlagsPrime());
            state_.SetPc(t);
        } else {
            SetFlags(Pop());
            state_.SetPc(PopWord());
            extra_ = core_ == CPU_CORE_SAM8XRC && External() ? -2 : 1;
        }
        Set1Write(symAddr_, static_cast<std::uint8_t>(Set1Read(symAddr_) | enableMask_));
        iret_ = true;
        break;
    case CPU_OP_JP_CC: if (Condition(rt[0])) jump(rt[1]); break;
    case CPU_OP_JP_IRR: state_.SetPc(rt[1]); break;
    case CPU_OP_JR: if (Condition(rt[0])) jump(d.target); break;
    case CPU_OP_LD:
    case CPU_OP_LDC:
    case CPU_OP_LDE:
    case CPU_OP_LDW: rt[0] = rt[1]; break;
    case CPU_OP_LDCD:
    case CPU_OP_LDED:
    case CPU_OP_LDCI:
    case CPU_OP_LDEI: {
        rt[0] = rt[1];
        // The value was read through the old pair, so the pair changes afterwards. If the
        // destination is a register of that pair, the loaded byte wins, as WriteOperand runs last.
        const unsigned pair = d.operands[1].value & 0x0F;
        const bool down = d.operation == CPU_OP_LDCD || d.operation == CPU_OP_LDED;
        SetWorkPair(pair, static_cast<std::uint16_t>(WorkPair(pair) + (down ? -1 : 1)));
        break;
    }
    case CPU_OP_LDCPD:
    case CPU_OP_LDEPD:
    case CPU_OP_LDCPI:
    case CPU_OP_LDEPI: {
        // Here the pair changes first and WriteOperand finds the address from the new value: with
        // 0x1000 in the pair, LDCPD stores at 0x0FFF.
        const unsigned pair = d.operands[0].value & 0x0F;
        const bool down = d.operation == CPU_OP_LDCPD || d.operation == CPU_OP_LDEPD;
        SetWorkPair(pair, static_cast<std::uint16_t>(WorkPair(pair) + (down ? -1 : 1)));
        rt[0] = rt[1];
        break;
    }
    case CPU_OP_NOP: break;
    case CPU_OP_POP: rt[0] = Pop(); break;
    case CPU_OP_POPUD:
    case CPU_OP_POPUI: {
        const std::uint8_t named = static_cast<std::uint8_t>(d.operands[1].value);
        // The pointer is read first and moved afterwards, the opposite of the PUSHU forms: PUSHUD
        // with the pointer at 0x50 stores at 0x4F, and POPUI takes that byte and leaves 0x50
        // again.
        const std::uint8_t p = PointerRead(named);
        rt[0] = PageRead(p);
        const std::uint8_t next = static_cast<std::uint8_t>(d.operation == CPU_OP_POPUD ? p - 1 : p + 1);
        if ((named & 0xF0) == 0xC0) WorkWrite(named & 0x0F, next);
        else RegWrite(named, next);
        break;
    }
    case CPU_OP_PUSH:
        Push(static_cast<std::uint8_t>(rt[1]));
        if (External()) extra_ = 1;
        break;
    case CPU_OP_PUSHUD:
    case CPU_OP_PUSHUI: {
        const std::uint8_t named = static_cast<std::uint8_t>(d.operands[0].value);
        const std::uint8_t p =
            static_cast<std::uint8_t>(PointerRead(named) + (d.operation == CPU_OP_PUSHUD ? -1 : 1));
        PageWrite(p, static_cast<std::uint8_t>(rt[1]));
        if ((named & 0xF0) == 0xC0) WorkWrite(named & 0x0F, p);
        else RegWrite(named, p);
        rt[0] = rt[1];
        break;
    }
    case CPU_OP_RET:
        state_.SetPc(PopWord());
        if (External()) extra_ = 1;
        break;
    case CPU_OP_RL:
    case CPU_OP_RLC:
    case CPU_OP_RR:
    case CPU_OP_RRC:
    case CPU_OP_SRA: {
        const std::uint8_t v = static_cast<std::uint8_t>(rt[0]);
        // RLC and RRC shift the old carry in, so it is read before the flags change. For 0x82, RR
        // gives 0x41 and SRA gives 0xC1, because SRA repeats the sign bit.
        const bool oldC = Flags() & kC;
        std::uint8_t r = 0;
        bool c = false;
        switch (d.operation) {
        case CPU_OP_RL: c = v & 0x80; r = static_cast<std::uint8_t>(v << 1 | (c ? 1 : 0)); break;
        case CPU_OP_RLC: c = v & 0x80; r = static_cast<std::uint8_t>(v << 1 | (oldC ? 1 : 0)); break;
        case CPU_OP_RR: c = v & 1; r = static_cast<std::uint8_t>(v >> 1 | (c ? 0x80 : 0)); break;
        case CPU_OP_RRC: c = v & 1; r = static_cast<std::uint8_t>(v >> 1 | (oldC ? 0x80 : 0)); break;
        default: c = v & 1; r = static_cast<std::uint8_t>(v >> 1 | (v & 0x80)); break;
        }
        rt[0] = r;
        rotateFlags(r, c, v);
        break;
    }
    case CPU_OP_SB0: SetFlags(Flags() & static_cast<std::uint8_t>(~kBa)); break;
    case CPU_OP_SB1: SetFlags(Flags() | kBa); break;
    case CPU_OP_SRP:
        if (rp0_ >= 0) {
            // One operand places both halves of the working registers in a row: 0x70 puts 0x70
            // into RP0 and 0x78 into RP1. Cores without these registers ignore the instruction.
            Set1Write(static_cast<std::uint8_t>(rp0_), static_cast<std::uint8_t>(rt[1] & 0xF0));
            Set1Write(static_cast<std::uint8_t>(rp1_), static_cast<std::uint8_t>((rt[1] & 0xF8) | 0x08));
        }
        break;
    case CPU_OP_SRP0: if (rp0_ >= 0) Set1Write(static_cast<std::uint8_t>(rp0_), rt[1] & 0xF8); break;
    case CPU_OP_SRP1: if (rp1_ >= 0) Set1Write(static_cast<std::uint8_t>(rp1_), rt[1] & 0xF8); break;
    default: break;
    }
}

// ---- one instruction and the run loop ---------------------------------------------------

TdCore::Result TdCore::Execute(std::uint16_t pc) {
    // An illegal instruction returns before any target state changes, so the PC still points at
    // it.
    Decoded& d = decoded_[pc];
    if (d.state != DecodeState::kReady) {
        if (d.state == DecodeState::kNotDecoded) Decode(pc, d);
        if (d.state != DecodeState::kReady) return Result::Illegal;
    }
    extra_ = 0;
    // The direct path is closed while an observer is set, because OnFetch is called only on the
    // general path.
    if (d.direct != &NoDirect && !observer_ && directPaths_) {
        SyncWindow();
        state_.SetPc(static_cast<std::uint16_t>(pc + d.length));
        const int cost = d.direct(*this, d);
        if (cost != kRefused) {
            cycles_ += static_cast<std::uint32_t>(cost);
            lastLength_ = d.length;
            lastIret_ = false;
            ++instructions_;
            return Result::Ok;
        }
        // A handler that refuses must have changed nothing, because the general path now does the
        // whole instruction from the start.
        state_.SetPc(pc);
    }
    if (observer_) observer_->OnFetch(pc, d.length);
    iret_ = false;
    std::uint16_t rt[3] = {0, 0, 0};
    const std::uint8_t reads = d.reads;
    // Slots the decode did not see being read are left out: reading a pure destination would
    // report an access that the instruction does not make.
    if (reads & 1) rt[0] = ReadOperand(d, 0, d.operands[0]);
    if (reads & 2) rt[1] = ReadOperand(d, 1, d.operands[1]);
    if (reads & 4) rt[2] = ReadOperand(d, 2, d.operands[2]);
    state_.SetPc(static_cast<std::uint16_t>(pc + d.length));
    Operate(d, rt);
    if (d.writes) WriteOperand(d, d.operands[0], rt[0]);
    // A store into code may have dropped this very entry. InvalidateCode changes only its state
    // and handler, so cycles and length can still be used here. The count comes after Operate
    // because extra_ is set there.
    AddCycles(d.cycles);
    lastLength_ = d.length;
    lastIret_ = iret_;
    ++instructions_;
    return Result::Ok;
}

TdCore::Result TdCore::StepOne() {
    // The bank 1 registers may have been set up anew since the last instruction.
    windowKey_ = kNoWindow;
    return Execute(state_.GetPc());
}

// Returns with the PC on the next instruction to execute, or on the illegal one. `limit` counts
// instructions, and 0 executes none. Both `codeBreaks` and `hooks` may be null.
TdCore::Result TdCore::Run(std::uint64_t limit, const TduLocationFlagSet* codeBreaks, TdRunHooks* hooks) {
    // Observers are set only while the target is stopped: one look per run is enough. The
    // hooks' wake-up count changes only inside their own calls.
    const bool direct = !observer_ && directPaths_;
    if (codeBreaks && codeBreaks->IsEmpty()) codeBreaks = nullptr;
    // A byte per code address that may hold a break, from the set for this run: the set itself
    // is asked only where a byte is on, so the instruction loop pays a byte test.
    if (watch_.empty()) watch_.assign(TdState::kCodeSize, 0);
    // Clears just the bytes this run sets, on every way out, so the next run finds the table all
    // zero without wiping it whole.
    struct Unwatch {
        std::vector<std::uint8_t>& watch;
        std::vector<std::uint16_t>& watched;
        ~Unwatch() {
            for (const std::uint16_t a : watched) watch[a] = 0;
            watched.clear();
        }
    } unwatch{watch_, watched_};
    if (codeBreaks)
        codeBreaks->ForEach([&](const DkLocationRecord& l, std::uint32_t) {
            if (l.zone == TdState::kCode && l.address < TdState::kCodeSize) {
                watch_[l.address] = 1;
                watched_.push_back(static_cast<std::uint16_t>(l.address));
            }
        });
    const std::uint8_t* const watch = watch_.data();
    const Decoded* const table = decoded_.data();
    // The bank 1 registers and the core may have been set up anew since the last run.
    windowKey_ = kNoWindow;
    std::uint64_t wake = hooks ? hooks->wakeAt : UINT64_MAX;
    // Every instruction of the run counts in `n`; the general path's own count is replaced by
    // it when the run ends.
    const std::uint64_t counted = instructions_;
    std::uint64_t n = 0;
    const auto end = [&](Result result) {
        instructions_ = counted + n;
        return result;
    };
    const auto wakeHooks = [&]() {
        const bool stop = hooks->Wake();
        wake = hooks->wakeAt;
        return stop;
    };
    for (;;) {
        if (attention_.load(std::memory_order_relaxed)) {
            // Lowered before the causes are looked at: a signal raised meanwhile is then seen on
            // the next pass instead of being lost.
            attention_.store(false, std::memory_order_relaxed);
            if (stopRequested_.exchange(false, std::memory_order_acq_rel)) return end(Result::Stopped);
            if (hooks) {
                hooks->OnAttention();
                wake = hooks->wakeAt;
            }
        }
        if (n >= limit) return end(Result::Limit);
        std::uint16_t pc = state_.GetPc();
        // The n > 0 test lets a run leave a break it starts on. A watch byte is on only when
        // codeBreaks is set, so the pointer is not null here.
        if (watch[pc] && n > 0 && codeBreaks->Contains(TdState::kCode, pc)) return end(Result::Break);
        if (direct && table[pc].direct != &NoDirect) {
            // Direct instructions back to back, the counters in registers. After each one a
            // single test sees whether anything needs the careful checks above: a stop or
            // order, the instruction limit, a possible break at the next PC, the hooks' cycle.
            std::uint64_t cycles = cycles_;
            bool woke = false, refused = false;
            // Counts down the instructions the limit leaves (at least one: n < limit here).
            const std::uint64_t room = limit - n;
            std::uint64_t left = room;
            // Only an instruction that may have written a byte placing the working registers
            // makes the loop look at the window again.
            SyncWindow();
            for (;;) {
                const Decoded& d = table[pc];
                state_.SetPc(static_cast<std::uint16_t>(pc + d.length));
                const int cost = d.direct(*this, d);
                if (cost == kRefused) {
                    state_.SetPc(pc);
                    refused = true;
                    break;
                }
                if (d.movesWindow > windowSafe_) SyncWindow();
                cycles += static_cast<std::uint32_t>(cost);
                --left;
                pc = state_.GetPc();
                // An instruction without a direct path refuses at the top.
                const bool more =
                    cycles < wake && left != 0 && !attention_.load(std::memory_order_relaxed) && !watch[pc];
                if (!more) {
                    woke = cycles >= wake;
                    lastLength_ = d.length;
                    lastIret_ = false;
                    break;
                }
            }
            // Refused instructions were not counted down: with limit 1000 and n at 990, four
            // instructions and a refusal leave 6, so n becomes 994.
            n += room - left;
            cycles_ = cycles;
            if (woke && hooks && wakeHooks()) return end(Result::Stopped);
            // A refused instruction takes the general path; anything else is looked at anew.
            if (!refused) continue;
        }
        if (Execute(pc) != Result::Ok) return end(Result::Illegal);
        ++n;
        if (hooks) {
            // Told first, since the end of an interrupt routine can move the next wake-up; wakeAt
            // is read after it.
            if (lastIret_) hooks->OnInterruptReturn();
            wake = hooks->wakeAt;
            if (cycles_ >= wake && wakeHooks()) return end(Result::Stopped);
        }
    }
}

// Whether the interrupt may be taken is the caller's decision. In SYM, bit 1 switches the fast way
// on and bits 2 to 4 give its level: 0x0E makes level 3 fast. A fast entry does not use the
// vector, because IP already holds the routine's address.
void TdCore::EnterInterrupt(std::uint16_t vectorAddress, int level) {
    const bool rcri = rp0_ < 0;
    const std::uint8_t sym = Set1Read(symAddr_);
    if (!rcri && (sym & 0x02) && level == ((sym >> 2) & 7)) {
        // Fast interrupt: PC and IP change places and FLAGS is kept in FLAGS'.
        const std::uint16_t ip = Ip();
        SetIp(state_.GetPc());
        state_.SetPc(ip);
        state_.SetFlagsPrime(Flags());
        SetFlags(Flags() | kFis);
        cycles_ += kFastInterruptCycles;
        // The global enable goes off as for a normal entry: a request the routine has not
        // cleared yet must not swap PC and IP back at the next instruction.
        Set1Write(symAddr_, static_cast<std::uint8_t>(Set1Read(symAddr_) & ~enableMask_));
        return;
    }
    {
        // The frame wraps the 8-bit stack pointer as every other push does.
        const std::uint16_t pc = state_.GetPc();
        // With PC 0x1234 and an internal SPL of 0x80, 0x34 goes to 0x7F, 0x12 to 0x7E and FLAGS to
        // 0x7D. IRET pops them in reverse.
        Push(static_cast<std::uint8_t>(pc));
        Push(static_cast<std::uint8_t>(pc >> 8));
        Push(Flags());
        if (core_ == CPU_CORE_SAM8XRC || core_ == CPU_CORE_SAM8XRCRI) cycles_ += 24;
        else cycles_ += External() ? 36 : 30;
    }
    Set1Write(symAddr_, static_cast<std::uint8_t>(Set1Read(symAddr_) & ~enableMask_));
    // vectorAddress is where the routine's address is stored, not the routine itself.
    state_.SetPc(CodeWord(vectorAddress));
}

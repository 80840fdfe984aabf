// The direct paths of the execution core: the most frequent instruction forms (loads and
// arithmetic between working registers, registers, immediates and indirect working registers;
// relative and counted branches; calls, returns, pushes and pops), each a small function chosen
// when the instruction is decoded. They run only while no observer watches the accesses and give
// exactly what the general path gives; TdCoreTest runs its tables through both.
#include "debugger/simulator/engine/TdCore.h"

namespace {

enum FlagBit : std::uint8_t { kC = 0x80, kZ = 0x40, kS = 0x20, kV = 0x10, kD = 0x08, kH = 0x04 };

// 8-bit adder: the result, and the flags with C, Z, S, V, D and H from the operation. The
// flags are moved out of the sum's bits: a subtraction adds the complement and inverts C and H.
inline std::uint8_t Add8(std::uint8_t& flags, bool subtract, unsigned carryIn, unsigned d, unsigned s) {
    const unsigned b = subtract ? (~s & 0xFF) : (s & 0xFF);
    const unsigned sum = d + b + carryIn;
    const unsigned r = sum & 0xFF;
    unsigned f = flags & 0x03u;
    f |= (sum >> 1) & kC;                     // the carry out of bit 7
    f |= static_cast<unsigned>(r == 0) << 6;  // Z
    f |= (r >> 2) & kS;                       // bit 7 of the result
    f |= ((~(d ^ b) & (d ^ r)) >> 3) & kV;    // operands of one sign, a result of the other
    f |= ((d ^ b ^ sum) >> 2) & kH;           // the carry into bit 4
    if (subtract) f ^= kC | kH | kD;
    flags = static_cast<std::uint8_t>(f);
    return static_cast<std::uint8_t>(r);
}

inline void Logic8(std::uint8_t& flags, std::uint8_t r) {
    unsigned f = flags & static_cast<unsigned>(~(kV | kS | kZ) & 0xFF);
    f |= static_cast<unsigned>(r == 0) << 6;
    f |= (r >> 2) & kS;
    flags = static_cast<std::uint8_t>(f);
}

}  // namespace

struct TdCore::Fast {
    // The byte behind a register address as register addressing reaches it; null for the IRQ
    // register, which is computed and never stored (the general path handles it).
    static std::uint8_t* Reg(TdCore& c, std::uint8_t r, bool destination) {
        std::uint8_t* set1 = c.state_.Set1();
        if (r >= 0xC0) {
            if (r == TdState::kIrq) return nullptr;
            if (c.state_.Bank1Flags()[r] && (set1[TdState::kFlags] & 0x01)) return c.state_.Bank1() + r;
            return set1 + r;
        }
        const std::uint8_t shift = destination ? c.destShift_ : 0;
        return c.state_.Pages() + ((((set1[TdState::kPp] >> shift) & c.pageMask_) << 8) + r);
    }
    static std::uint8_t* Work(TdCore& c, unsigned n, bool destination) { return c.window_[destination][n]; }

    // The cycles of an instruction done on its direct path, with or without its one extra count
    // (a branch taken).
    static int Taken(const Decoded& d, bool extra) {
        return static_cast<int>(extra ? d.cost + d.costPerExtra : d.cost);
    }

    enum Kind { WR, R, IM, IWR };

    // The byte an operand of kind K names, or null when the general path must take it.
    template <int K>
    static std::uint8_t* Place(TdCore& c, const Operand& o, bool destination) {
        if constexpr (K == WR) return Work(c, o.value & 15, destination);
        if constexpr (K == R) {
            const std::uint8_t r = static_cast<std::uint8_t>(o.value);
            return (r & 0xF0) == 0xC0 ? Work(c, r & 15, destination) : Reg(c, r, destination);
        }
        if constexpr (K == IWR) {
            const std::uint8_t* pointer = Work(c, o.value & 15, false);
            if (!pointer) return nullptr;
            std::uint8_t* set1 = c.state_.Set1();
            const std::uint8_t shift = destination ? c.destShift_ : 0;
            return c.state_.Pages() + ((((set1[TdState::kPp] >> shift) & c.pageMask_) << 8) + *pointer);
        }
        return nullptr;
    }
    template <int K>
    static bool Get(TdCore& c, const Operand& o, bool destination, std::uint8_t& v) {
        if constexpr (K == IM) {
            v = static_cast<std::uint8_t>(o.value);
            return true;
        } else {
            const std::uint8_t* p = Place<K>(c, o, destination);
            if (!p) return false;
            v = *p;
            return true;
        }
    }

    // LD dst, src.
    template <int K0, int K1>
    static int Load(TdCore& c, const Decoded& d) {
        std::uint8_t v;
        if (!Get<K1>(c, d.operands[1], false, v)) return kRefused;
        std::uint8_t* p = Place<K0>(c, d.operands[0], true);
        if (!p) return kRefused;
        *p = v;
        return Taken(d, false);
    }

    // Two-operand arithmetic and logic on bytes.
    template <int Op, int K0, int K1>
    static int Alu(TdCore& c, const Decoded& d) {
        std::uint8_t s;
        std::uint8_t* p = Place<K0>(c, d.operands[0], true);
        if (!p || !Get<K1>(c, d.operands[1], false, s)) return kRefused;
        std::uint8_t& flags = c.state_.Set1()[TdState::kFlags];
        const std::uint8_t v = *p;
        switch (Op) {
        case CPU_OP_ADD: *p = Add8(flags, false, 0, v, s); break;
        case CPU_OP_ADC: *p = Add8(flags, false, (flags & kC) ? 1 : 0, v, s); break;
        case CPU_OP_SUB: *p = Add8(flags, true, 1, v, s); break;
        case CPU_OP_SBC: *p = Add8(flags, true, (flags & kC) ? 0 : 1, v, s); break;
        case CPU_OP_CP: {
            const std::uint8_t kept = flags & (kD | kH);
            Add8(flags, true, 1, v, s);
            flags = static_cast<std::uint8_t>((flags & ~(kD | kH)) | kept);
            break;
        }
        case CPU_OP_AND: *p = v & s; Logic8(flags, *p); break;
        case CPU_OP_OR: *p = v | s; Logic8(flags, *p); break;
        case CPU_OP_XOR: *p = v ^ s; Logic8(flags, *p); break;
        case CPU_OP_TM: Logic8(flags, v & s); break;
        case CPU_OP_TCM: Logic8(flags, static_cast<std::uint8_t>(~v & s)); break;
        }
        return Taken(d, false);
    }

    template <int K0>
    static int IncDec(TdCore& c, const Decoded& d) {
        std::uint8_t* p = Place<K0>(c, d.operands[0], true);
        if (!p) return kRefused;
        std::uint8_t& flags = c.state_.Set1()[TdState::kFlags];
        const std::uint8_t old = *p;
        const bool up = d.operation == CPU_OP_INC;
        const std::uint8_t r = static_cast<std::uint8_t>(up ? old + 1 : old - 1);
        *p = r;
        Logic8(flags, r);
        if (up ? (!(old & 0x80) && (r & 0x80)) : ((old & 0x80) && !(r & 0x80))) flags |= kV;
        return Taken(d, false);
    }

    static int Jr(TdCore& c, const Decoded& d) {
        if (c.Condition(d.operands[0].value)) {
            c.state_.SetPc(static_cast<std::uint16_t>(d.target));
            return Taken(d, true);
        }
        return Taken(d, false);
    }

    static int Djnz(TdCore& c, const Decoded& d) {
        std::uint8_t* p = Work(c, d.operands[0].value & 15, true);
        if (!p) return kRefused;
        if (--*p != 0) {
            c.state_.SetPc(static_cast<std::uint16_t>(d.target));
            return Taken(d, true);
        }
        return Taken(d, false);
    }

    static int JpDa(TdCore& c, const Decoded& d) {
        if (c.Condition(d.operands[0].value)) {
            c.state_.SetPc(static_cast<std::uint16_t>(d.operands[1].value));
            return Taken(d, true);
        }
        return Taken(d, false);
    }

    // Stack traffic on the internal stack (page 0 at SPL); the external stack takes the general path.
    static int CallDa(TdCore& c, const Decoded& d) {
        std::uint8_t* set1 = c.state_.Set1();
        if (c.External()) return kRefused;
        const std::uint16_t pc = c.state_.GetPc();
        std::uint8_t* pages = c.state_.Pages();
        std::uint8_t sp = set1[TdState::kSpl];
        pages[--sp] = static_cast<std::uint8_t>(pc);
        pages[--sp] = static_cast<std::uint8_t>(pc >> 8);
        set1[TdState::kSpl] = sp;
        c.state_.SetPc(static_cast<std::uint16_t>(d.operands[1].value));
        return Taken(d, false);
    }

    static int Ret(TdCore& c, const Decoded& d) {
        std::uint8_t* set1 = c.state_.Set1();
        if (c.External()) return kRefused;
        const std::uint8_t* pages = c.state_.Pages();
        std::uint8_t sp = set1[TdState::kSpl];
        const std::uint8_t high = pages[sp++];
        const std::uint8_t low = pages[sp++];
        set1[TdState::kSpl] = sp;
        c.state_.SetPc(static_cast<std::uint16_t>(high << 8 | low));
        return Taken(d, false);
    }

    template <int K>
    static int Push(TdCore& c, const Decoded& d) {
        std::uint8_t* set1 = c.state_.Set1();
        if (c.External()) return kRefused;
        std::uint8_t v;
        if (!Get<K>(c, d.operands[1], false, v)) return kRefused;
        std::uint8_t sp = static_cast<std::uint8_t>(set1[TdState::kSpl] - 1);
        set1[TdState::kSpl] = sp;
        c.state_.Pages()[sp] = v;
        return Taken(d, false);
    }

    template <int K>
    static int Pop(TdCore& c, const Decoded& d) {
        std::uint8_t* set1 = c.state_.Set1();
        if (c.External()) return kRefused;
        std::uint8_t* p = Place<K>(c, d.operands[0], true);
        if (!p) return kRefused;
        const std::uint8_t sp = set1[TdState::kSpl];
        const std::uint8_t v = c.state_.Pages()[sp];
        set1[TdState::kSpl] = static_cast<std::uint8_t>(sp + 1);
        // The pointer may name SPL itself: the popped byte wins, as on the general path.
        *p = v;
        return Taken(d, false);
    }

    static int IncDecWord(TdCore& c, const Decoded& d) {
        const std::uint8_t r = static_cast<std::uint8_t>(d.operands[0].value);
        const bool working = (r & 0xF0) == 0xC0;
        std::uint8_t* high = working ? Work(c, r & 0x0E, true) : Reg(c, r & 0xFE, true);
        std::uint8_t* low = working ? Work(c, (r & 0x0E) | 1, true) : Reg(c, r | 1, true);
        if (!high || !low) return kRefused;
        const std::uint16_t old = static_cast<std::uint16_t>(*high << 8 | *low);
        const bool up = d.operation == CPU_OP_INCW;
        const std::uint16_t v = static_cast<std::uint16_t>(up ? old + 1 : old - 1);
        *high = static_cast<std::uint8_t>(v >> 8);
        *low = static_cast<std::uint8_t>(v);
        std::uint8_t& flags = c.state_.Set1()[TdState::kFlags];
        std::uint8_t f = flags & static_cast<std::uint8_t>(~(kV | kS | kZ));
        if (v == 0) f |= kZ;
        if (v & 0x8000) f |= kS;
        if (up ? (!(old & 0x8000) && (v & 0x8000)) : ((old & 0x8000) && !(v & 0x8000))) f |= kV;
        flags = f;
        return Taken(d, false);
    }

    static int Nop(TdCore&, const Decoded& d) { return Taken(d, false); }

    template <int Op>
    static DirectHandler AluFor(int k0, int k1) {
        if (k0 == WR && k1 == WR) return Alu<Op, WR, WR>;
        if (k0 == WR && k1 == IM) return Alu<Op, WR, IM>;
        if (k0 == WR && k1 == IWR) return Alu<Op, WR, IWR>;
        if (k0 == R && k1 == R) return Alu<Op, R, R>;
        if (k0 == R && k1 == IM) return Alu<Op, R, IM>;
        return nullptr;
    }
};

void TdCore::BuildWindow(std::uint64_t key) {
    // A store through a working register may then move the window itself.
    bool reachesKey = false;
    const std::uint8_t* set1 = state_.Set1();
    for (int destination = 0; destination < 2; ++destination)
        for (unsigned n = 0; n < 16; ++n) {
            std::uint8_t* p = Fast::Reg(*this, WorkAddress(n), destination != 0);
            window_[destination][n] = p;
            if (destination && (p == set1 + TdState::kFlags || p == set1 + TdState::kRp0 || p == set1 + TdState::kRp1 ||
                                p == set1 + TdState::kPp))
                reachesKey = true;
        }
    windowSafe_ = reachesKey ? 0 : 1;
    windowKey_ = key;
}

std::uint8_t TdCore::MovesWindow(const Decoded& d) {
    switch (d.operation) {
    case CPU_OP_LD:
    case CPU_OP_ADD:
    case CPU_OP_ADC:
    case CPU_OP_SUB:
    case CPU_OP_SBC:
    case CPU_OP_AND:
    case CPU_OP_OR:
    case CPU_OP_XOR:
    case CPU_OP_INC:
    case CPU_OP_DEC:
    case CPU_OP_INCW:
    case CPU_OP_DECW:
    case CPU_OP_DJNZ:
    case CPU_OP_POP: break;
    // The flags these set keep the bank bit; the stack pointer does not place the window.
    default: return 0;
    }
    const Operand& o = d.operands[0];
    const auto named = [](unsigned r) {
        return r == TdState::kFlags || r == TdState::kRp0 || r == TdState::kRp1 || r == TdState::kPp;
    };
    switch (o.kind) {
    case CPU_KIND_WR: return 1;
    case CPU_KIND_R: {
        const unsigned r = static_cast<std::uint8_t>(o.value);
        if ((r & 0xF0) == 0xC0) return 1;
        return named(r) ? 2 : 0;
    }
    case CPU_KIND_RR: {
        const unsigned r = static_cast<std::uint8_t>(o.value);
        if ((r & 0xF0) == 0xC0) return 1;
        return named(r & 0xFE) || named(r | 1) ? 2 : 0;
    }
    // An indirect destination is a byte of a page, never a system register.
    case CPU_KIND_IWR: return 0;
    default: return 2;
    }
}

TdCore::DirectHandler TdCore::SelectDirect(const Decoded& d) {
    using F = Fast;
    const auto kind = [&](int slot) -> int {
        switch (d.operands[slot].kind) {
        case CPU_KIND_WR: return F::WR;
        case CPU_KIND_R: return F::R;
        case CPU_KIND_IM: return F::IM;
        case CPU_KIND_IWR: return F::IWR;
        default: return -1;
        }
    };
    const int k0 = kind(0), k1 = kind(1);
    // Byte forms only: a word-sized load or arithmetic takes the general path.
    const bool bytes = d.sizeClass != CPU_SIZE_WORD;
    switch (d.operation) {
    case CPU_OP_LD:
        if (!bytes) return nullptr;
        if (k0 == F::WR && k1 == F::IM) return F::Load<F::WR, F::IM>;
        if (k0 == F::WR && k1 == F::WR) return F::Load<F::WR, F::WR>;
        if (k0 == F::WR && k1 == F::R) return F::Load<F::WR, F::R>;
        if (k0 == F::R && k1 == F::WR) return F::Load<F::R, F::WR>;
        if (k0 == F::R && k1 == F::R) return F::Load<F::R, F::R>;
        if (k0 == F::R && k1 == F::IM) return F::Load<F::R, F::IM>;
        if (k0 == F::WR && k1 == F::IWR) return F::Load<F::WR, F::IWR>;
        if (k0 == F::IWR && k1 == F::WR) return F::Load<F::IWR, F::WR>;
        return nullptr;
    case CPU_OP_ADD: return bytes ? F::AluFor<CPU_OP_ADD>(k0, k1) : nullptr;
    case CPU_OP_ADC: return bytes ? F::AluFor<CPU_OP_ADC>(k0, k1) : nullptr;
    case CPU_OP_SUB: return bytes ? F::AluFor<CPU_OP_SUB>(k0, k1) : nullptr;
    case CPU_OP_SBC: return bytes ? F::AluFor<CPU_OP_SBC>(k0, k1) : nullptr;
    case CPU_OP_CP: return bytes ? F::AluFor<CPU_OP_CP>(k0, k1) : nullptr;
    case CPU_OP_AND: return bytes ? F::AluFor<CPU_OP_AND>(k0, k1) : nullptr;
    case CPU_OP_OR: return bytes ? F::AluFor<CPU_OP_OR>(k0, k1) : nullptr;
    case CPU_OP_XOR: return bytes ? F::AluFor<CPU_OP_XOR>(k0, k1) : nullptr;
    case CPU_OP_TM: return bytes ? F::AluFor<CPU_OP_TM>(k0, k1) : nullptr;
    case CPU_OP_TCM: return bytes ? F::AluFor<CPU_OP_TCM>(k0, k1) : nullptr;
    case CPU_OP_INC:
    case CPU_OP_DEC:
        if (!bytes) return nullptr;
        if (k0 == F::WR) return F::IncDec<F::WR>;
        if (k0 == F::R) return F::IncDec<F::R>;
        return nullptr;
    case CPU_OP_INCW:
    case CPU_OP_DECW: return d.operands[0].kind == CPU_KIND_RR ? F::IncDecWord : nullptr;
    case CPU_OP_JR: return F::Jr;
    case CPU_OP_DJNZ: return k0 == F::WR ? F::Djnz : nullptr;
    case CPU_OP_JP_CC: return d.operands[1].kind == CPU_KIND_DA ? F::JpDa : nullptr;
    case CPU_OP_CALL: return d.operands[1].kind == CPU_KIND_DA ? F::CallDa : nullptr;
    case CPU_OP_RET: return F::Ret;
    case CPU_OP_PUSH:
        if (k1 == F::R) return F::Push<F::R>;
        if (k1 == F::WR) return F::Push<F::WR>;
        return nullptr;
    case CPU_OP_POP:
        if (k0 == F::R) return F::Pop<F::R>;
        if (k0 == F::WR) return F::Pop<F::WR>;
        return nullptr;
    case CPU_OP_NOP: return F::Nop;
    default: return nullptr;
    }
}

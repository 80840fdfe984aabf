/*
 * Decodes one instruction by walking opcode tables and runs it through the caller's callbacks.
 * CPU_execute fills the fetch buffer and takes the first byte; Walk picks a table row and runs its
 * steps, which build operands in a scratch operand, commit them to slots and may lead on to a
 * sub-table. Finish settles the addresses and stores the decode in the engine's cache. On a cache
 * hit CPU_execute restores that state, and Walk resumes right after Finish. The cache joins a
 * recency list with a paged map from addresses to nodes.
 */
#include "debugger/decoder/Sam8Decoder.h"

#include <cstring>

#include "debugger/decoder/Sam8OpcodeTables.h"

using sam8dec::CoreTables;
using sam8dec::OpcodeEntry;
using sam8dec::Step;

namespace sam8dec {

// What one decode works on. The part up to `row` is what the decode cache keeps of it, so that
// a hit resumes at the read-execute-write step with the operands already in place.
struct DecodeState {
    // Bytes fetched so far; added to `start` it gives the address of the next byte.
    std::uint32_t fetchPosition = 0;
    // The byte being taken apart. Commit resets it from `saved`, and Walk resets both from
    // `selector` when it enters a row.
    std::uint8_t current = 0;
    std::uint8_t saved = 0;
    std::uint8_t selector = 0;
    CPU_operand scratch;
    CPU_cycle_record cycles;
    const OpcodeEntry* table = nullptr;  // the table the row was taken from
    const OpcodeEntry* row = nullptr;
    int nextStep = 0;
    // Not cached:
    CPU_instruction* out = nullptr;
    CPU_engine* engine = nullptr;
    const CPU_callbacks* callbacks = nullptr;
    std::uint32_t start = 0;
};

constexpr std::uint32_t kAddressSpan = 0x20000;  // the cache maps addresses modulo this
// Pages times page size must cover the span: 16 * 8192 = 0x20000. With a larger span Slot would
// index past `pages`.
constexpr int kPageCount = 16;
constexpr int kPageSize = 8192;
constexpr int kCacheNodes = 32;  // two list ends and 30 decoded instructions

// The 30 most recently decoded instructions, each reachable from every address it covers.
struct CacheNode {
    CacheNode* next = nullptr;
    CacheNode* previous = nullptr;
    std::uint32_t start = 0;
    // True while addresses map to the node; Unmap does nothing otherwise.
    bool used = false;
    DecodeState state;
    CPU_instruction instruction;
};

}  // namespace sam8dec

using sam8dec::CacheNode;
using sam8dec::DecodeState;
using sam8dec::kAddressSpan;
using sam8dec::kCacheNodes;
using sam8dec::kPageCount;
using sam8dec::kPageSize;

// The fetch buffer and the decode cache. nodes[0] and nodes[1] are the list ends and hold no
// instruction; the least recently used node follows the head and the most recent one precedes the
// tail.
struct CPU_engine::Impl {
    std::array<std::uint8_t, CPU_CODE_IMAGE_SIZE> fetchBuffer{};
    std::uint32_t fetchPosition = 0;

    std::array<CacheNode, kCacheNodes> nodes;
    // 0 until the first Insert links the two list ends; after that the index of the next fresh
    // node, up to kCacheNodes.
    int nodesTaken = 0;
    std::array<std::unique_ptr<std::array<CacheNode*, kPageSize>>, kPageCount> pages;

    // Creates a page on demand; make_unique fills it with null pointers, so new entries read as
    // unmapped. Address 0x2345 is entry 0x345 of page 1.
    CacheNode*& Slot(std::uint32_t address) {
        address %= kAddressSpan;
        auto& page = pages[address / kPageSize];
        if (!page) page = std::make_unique<std::array<CacheNode*, kPageSize>>();
        return (*page)[address % kPageSize];
    }
    // Allocates nothing, unlike Slot, so scanning an unmapped range creates no pages.
    CacheNode* Find(std::uint32_t address) const {
        address %= kAddressSpan;
        const auto& page = pages[address / kPageSize];
        return page ? (*page)[address % kPageSize] : nullptr;
    }
    CacheNode& Head() { return nodes[0]; }
    CacheNode& Tail() { return nodes[1]; }

    // Leaves the node's own links stale, so callers must link it in again at once.
    static void Unlink(CacheNode& node) {
        node.previous->next = node.next;
        node.next->previous = node.previous;
    }
    void LinkMostRecent(CacheNode& node) {
        node.next = &Tail();
        node.previous = Tail().previous;
        Tail().previous->next = &node;
        Tail().previous = &node;
    }
    void LinkLeastRecent(CacheNode& node) {
        node.previous = &Head();
        node.next = Head().next;
        Head().next->previous = &node;
        Head().next = &node;
    }
    // The instruction's address is the exclusive end of its bytes, since Finish sets it before
    // Insert. Unmap has to run while the node still holds its old start and instruction, or the
    // old slots would keep pointing to it.
    void Unmap(CacheNode& node) {
        if (!node.used) return;
        const std::uint32_t end = node.instruction.address;
        // The unsigned distance stops the loop after one span, even when the end lies below the
        // start.
        for (std::uint32_t a = node.start; a != end && a - node.start < kAddressSpan; ++a)
            if (Find(a) == &node) Slot(a) = nullptr;
        node.used = false;
    }
    CacheNode* Lookup(std::uint32_t address) {
        CacheNode* node = Find(address);
        // The slot alone is not a hit: the node may merely cover this address from an earlier
        // start, or lie a multiple of the span away, as 0x100 does for 0x20100.
        if (!node || node->start != address) return nullptr;
        Unlink(*node);
        LinkMostRecent(*node);
        return node;
    }
    // `to` is exclusive. Evicted nodes move to the least recent end, where a full cache takes its
    // next node.
    void Evict(std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t a = from; a != to && a - from < kAddressSpan; ++a) {
            CacheNode* node = Find(a);
            if (!node) continue;
            Unmap(*node);
            Unlink(*node);
            LinkLeastRecent(*node);
        }
    }
    void Insert(const DecodeState& state, const CPU_instruction& instruction) {
        const std::uint32_t start = state.start, end = instruction.address;
        // Older decodes that overlap the new one must go first; one that starts before it would
        // otherwise stay reachable.
        Evict(start, end);
        CacheNode* node;
        if (nodesTaken < kCacheNodes) {
            // Evict may run before the ends are linked: no page exists yet, so it finds no node to
            // unlink.
            if (nodesTaken == 0) {
                Head().next = &Tail();
                Tail().previous = &Head();
                nodesTaken = 2;
            }
            node = &nodes[nodesTaken++];
        } else {
            // With no fresh node left, the least recently used one is recycled.
            node = Head().next;
            Unmap(*node);
            Unlink(*node);
        }
        LinkMostRecent(*node);
        node->start = start;
        node->state = state;
        node->instruction = instruction;
        node->used = true;
        for (std::uint32_t a = start; a != end && a - start < kAddressSpan; ++a) Slot(a) = node;
    }
};

// With base 10 and unit 2, a counted rule gives 16 for n = 3 and 13 for n = -1, where the
// magnitude of n is added to one unit. Other forms ignore n.
std::int32_t CPU_cycles(const CPU_cycle_record& rule, std::int32_t n) {
    if (rule.form != CPU_CYCLES_COUNTED) return rule.base;
    if (n < 0) return rule.base + rule.unit - n;
    return rule.base + n * rule.unit;
}

CPU_engine::CPU_engine(std::int32_t core, void* user)
    : core_(core), user_(user), impl_(std::make_unique<Impl>()) {}

// Defined here because deleting the Impl needs its complete type.
CPU_engine::~CPU_engine() = default;

std::uint32_t CPU_engine::FetchPosition() const { return impl_->fetchPosition; }

// `to` is exclusive: 0x100 to 0x102 drops decodes mapped at 0xFD to 0x101.
void CPU_engine::InvalidateCode(std::uint32_t from, std::uint32_t to) {
    if (impl_->nodesTaken == 0) return;
    // An instruction is at most four bytes long: one starting up to three bytes earlier covers `from`.
    impl_->Evict(from >= 3 ? from - 3 : 0, to);
}

// Hands out the bytes that CPU_execute copied, in order and whatever address is asked for; returns
// 1 once the buffer is used up.
int CPU_fetch_byte(CPU_engine& engine, std::uint32_t, std::uint8_t* out) {
    CPU_engine::Impl& s = engine.State();
    if (s.fetchPosition >= s.fetchBuffer.size()) return 1;
    *out = s.fetchBuffer[s.fetchPosition++];
    return 0;
}

namespace {

// Returns 0 on success. The position moves on after the callback has succeeded, so it counts bytes
// really obtained.
int Fetch(DecodeState& s, std::uint8_t& byte) {
    if (!s.callbacks->fetchByte) return 1;
    if (s.callbacks->fetchByte(*s.engine, s.start + s.fetchPosition, &byte) != 0) return 1;
    ++s.fetchPosition;
    return 0;
}

// Clears the values and the address so that they do not carry over to the next operand; the kind
// stays, so callers set it before committing. Restoring `current` undoes a HighNibble step: opcode
// 0x3C becomes 3 for one operand and is 0x3C again for the next.
void Commit(DecodeState& s, int slot) {
    CPU_operand& operand = s.out->operands[slot];
    operand = s.scratch;
    operand.slot = slot;
    s.scratch.value = 0;
    s.scratch.value2 = 0;
    s.scratch.address = -1;
    s.scratch.sizeClass = s.out->sizeClass;
    s.current = s.saved;
}

void Put(DecodeState& s, int slot, std::int32_t kind, std::int32_t value, std::int32_t value2 = 0) {
    s.scratch.kind = kind;
    s.scratch.value = value;
    s.scratch.value2 = value2;
    Commit(s, slot);
}

// The mask 0xFE makes a register pair start at an even number: 0x43 becomes 0x42.
int FetchInto(DecodeState& s, int slot, std::int32_t kind, std::uint8_t mask = 0xFF) {
    std::uint8_t byte;
    if (Fetch(s, byte)) return 1;
    Put(s, slot, kind, byte & mask);
    return 0;
}

// One byte serves two operands: 0x35 gives 3 to the high slot and 5 to the low slot.
int FetchPair(DecodeState& s, int highSlot, std::int32_t highKind, int lowSlot, std::int32_t lowKind) {
    std::uint8_t byte;
    if (Fetch(s, byte)) return 1;
    Put(s, highSlot, highKind, byte >> 4);
    Put(s, lowSlot, lowKind, byte & 0x0F);
    return 0;
}

int FetchRelative(DecodeState& s, int slot) {
    std::uint8_t byte;
    if (Fetch(s, byte)) return 1;
    s.scratch.kind = CPU_KIND_RA;
    // A signed displacement for now; Finish makes it absolute, because the end of the instruction
    // is not settled yet.
    s.scratch.address = static_cast<std::int8_t>(byte);
    Commit(s, slot);
    return 0;
}

// Bytes 0x12 0x34 give 0x1234 with highFirst and 0x3412 without.
int FetchWord(DecodeState& s, std::int32_t& word, bool highFirst) {
    std::uint8_t first, second;
    if (Fetch(s, first) || Fetch(s, second)) return 1;
    word = highFirst ? first << 8 | second : second << 8 | first;
    return 0;
}

// Clears bit 0 of the low nibble to get the pair and takes the offset as signed, so 0xFF means -1.
int IndexedShort(DecodeState& s, int slot) {
    const std::int32_t pair = s.current & 0x0E;
    std::uint8_t byte;
    if (Fetch(s, byte)) return 1;
    Put(s, slot, CPU_KIND_XS, pair, static_cast<std::int8_t>(byte));
    return 0;
}

int IndexedLong(DecodeState& s, int slot) {
    const std::int32_t pair = s.current & 0x0E;
    std::int32_t word;
    if (FetchWord(s, word, false)) return 1;
    s.scratch.kind = CPU_KIND_XL;
    s.scratch.value = pair;
    s.scratch.value2 = word;
    if (pair == 0) {  // no pair: a direct address
        s.scratch.address = word;
        s.out->target = word;
    }
    Commit(s, slot);
    return 0;
}

// The bit number sits in bits 1 to 3 of the current byte and the register in the byte after it:
// 0x5A, 0x20 is bit 5 of register 0x20.
int RegisterBit(DecodeState& s, int slot) {
    const std::int32_t bit = (s.current >> 1) & 7;
    std::uint8_t byte;
    if (Fetch(s, byte)) return 1;
    Put(s, slot, CPU_KIND_BIT, byte, bit);
    return 0;
}

// One byte holds both parts: 0x5A is bit 5 of register 0xC5.
void WorkingBit(DecodeState& s, int slot) {
    Put(s, slot, CPU_KIND_BIT, 0xC0 + (s.current >> 4), (s.current >> 1) & 7);
}

// 8 lies outside the 0 to 7 a bit field can give, which keeps this form distinct from a WorkingBit
// operand.
void WorkingBitZero(DecodeState& s, int slot) { Put(s, slot, CPU_KIND_BIT, 0xC0 + (s.current >> 4), 8); }

int FetchSecondByte(DecodeState& s) {
    std::uint8_t byte;
    if (Fetch(s, byte)) return 1;
    // `saved` changes too, so that Commit goes back to this byte and not to the opcode.
    s.current = s.saved = byte;
    return 0;
}

int Finish(DecodeState& s);

// One read-execute-write form: `reads` lists the slots read before the operation, `writes`
// whether slot 0 is stored after it.
int ReadExecuteWrite(DecodeState& s, std::initializer_list<int> reads, bool writes) {
    const CPU_callbacks& cb = *s.callbacks;
    CPU_engine& engine = *s.engine;
    CPU_instruction& out = *s.out;
    for (int slot : reads)
        if (!cb.readOperand || cb.readOperand(engine, out.operands[slot]) != 0) return 1;
    if (!cb.execute || cb.execute(engine, out) != 0) return 1;
    if (writes && (!cb.writeOperand || cb.writeOperand(engine, out.operands[0]) != 0)) return 1;
    // Counted last, so a failed read, execution or write leaves the cycles uncounted. This
    // callback may be missing, while a needed one that is missing fails the instruction.
    if (cb.countCycles) cb.countCycles(engine, out, s.cycles);
    return 0;
}

// Returns 0 to let Walk go on with the row's next step, and nonzero to give up the instruction.
int RunStep(DecodeState& s, Step step) {
    switch (step) {
    case Step::End: return 0;
    case Step::HighNibble: s.current >>= 4; return 0;
    case Step::WrNibble0: Put(s, 0, CPU_KIND_WR, s.current & 0x0F); return 0;
    case Step::WrNibble1: Put(s, 1, CPU_KIND_WR, s.current & 0x0F); return 0;
    // No mask is applied here, so a four-bit value relies on HighNibble having run just before.
    case Step::CcNibble0: Put(s, 0, CPU_KIND_CC, s.current); return 0;
    case Step::FetchR0: return FetchInto(s, 0, CPU_KIND_R);
    case Step::FetchR1: return FetchInto(s, 1, CPU_KIND_R);
    case Step::FetchIR0: return FetchInto(s, 0, CPU_KIND_IR);
    case Step::FetchIR1: return FetchInto(s, 1, CPU_KIND_IR);
    case Step::FetchIM1: return FetchInto(s, 1, CPU_KIND_IM);
    case Step::FetchIM16_1: {
        std::int32_t word;
        if (FetchWord(s, word, true)) return 1;
        Put(s, 1, CPU_KIND_IM, word);
        return 0;
    }
    case Step::FetchRR0: return FetchInto(s, 0, CPU_KIND_RR, 0xFE);
    case Step::FetchRR1: return FetchInto(s, 1, CPU_KIND_RR, 0xFE);
    case Step::FetchIRR1: return FetchInto(s, 1, CPU_KIND_IRR, 0xFE);
    case Step::FetchIA1: return FetchInto(s, 1, CPU_KIND_IA);
    case Step::FetchWrWr: return FetchPair(s, 0, CPU_KIND_WR, 1, CPU_KIND_WR);
    case Step::FetchWrIwr: return FetchPair(s, 0, CPU_KIND_WR, 1, CPU_KIND_IWR);
    case Step::FetchIwrHighWrLow: return FetchPair(s, 1, CPU_KIND_IWR, 0, CPU_KIND_WR);
    case Step::FetchIwrWr: return FetchPair(s, 0, CPU_KIND_IWR, 1, CPU_KIND_WR);
    case Step::FetchRA0: return FetchRelative(s, 0);
    case Step::FetchRA1: return FetchRelative(s, 1);
    case Step::FetchRA2: return FetchRelative(s, 2);
    case Step::FetchDA1: {
        std::int32_t word;
        if (FetchWord(s, word, true)) return 1;
        s.scratch.kind = CPU_KIND_DA;
        s.scratch.value = word;
        s.scratch.address = word;
        s.out->target = word;
        Commit(s, 1);
        return 0;
    }
    case Step::FetchWrX:
    case Step::FetchXWr: {
        // The high nibble names the plain register and the low nibble the index register in both
        // directions; just the slots swap. Bytes 0x35, 0x10 load slot 0 with register 3 and slot 1
        // with index 5, offset 0x10.
        const bool load = step == Step::FetchWrX;
        std::uint8_t regs, offset;
        if (Fetch(s, regs)) return 1;
        Put(s, load ? 0 : 1, CPU_KIND_WR, regs >> 4);
        if (Fetch(s, offset)) return 1;
        Put(s, load ? 1 : 0, CPU_KIND_X, regs & 0x0F, offset);
        return 0;
    }
    case Step::SecondWr0: Put(s, 0, CPU_KIND_WR, s.current >> 4); return 0;
    case Step::SecondWr1: Put(s, 1, CPU_KIND_WR, s.current >> 4); return 0;
    case Step::XS0: return IndexedShort(s, 0);
    case Step::XS1: return IndexedShort(s, 1);
    case Step::XL0: return IndexedLong(s, 0);
    case Step::XL1: return IndexedLong(s, 1);
    case Step::WrIwrr: {
        // A second byte of 0x37 gives working register 3 and, with bit 0 cleared, the pair at
        // 0xC6.
        const std::uint8_t pair = s.saved & 0x0E;
        Put(s, 0, CPU_KIND_WR, s.current >> 4);
        Put(s, 1, CPU_KIND_IWRR, 0xC0 + pair);
        return 0;
    }
    case Step::IwrrWr: {
        const std::uint8_t pair = s.saved & 0x0E;
        Put(s, 1, CPU_KIND_WR, s.current >> 4);
        Put(s, 0, CPU_KIND_IWRR, 0xC0 + pair);
        return 0;
    }
    case Step::R0_0: WorkingBitZero(s, 0); return 0;
    case Step::R0_1: WorkingBitZero(s, 1); return 0;
    case Step::WrBit0: WorkingBit(s, 0); return 0;
    case Step::WrBit1: WorkingBit(s, 1); return 0;
    case Step::RegBit0: return RegisterBit(s, 0);
    case Step::RegBit1: return RegisterBit(s, 1);
    case Step::FetchThenR0:
        if (FetchSecondByte(s)) return 1;
        WorkingBitZero(s, 0);
        return 0;
    case Step::FetchThenWrBit:
        if (FetchSecondByte(s)) return 1;
        WorkingBit(s, 0);
        return 0;
    case Step::SrpValue: Put(s, 1, CPU_KIND_IM, s.current & 0xF8); return 0;
    case Step::FetchSecond: return FetchSecondByte(s);
    case Step::SelectSecond:
        // Walk restores `current` from the selector when it enters the sub-table's row; without
        // this step that row would see the opcode again.
        s.selector = s.saved;
        s.current = s.saved;
        return 0;
    // Narrows `current` to a sub-table index from 0 to 1, or 0 to 3 in the next step; `saved` and
    // the selector keep the full byte.
    case Step::KeepBit0: s.current &= 0x01; return 0;
    case Step::KeepBits01: s.current &= 0x03; return 0;
    case Step::Undefined: return 1;
    case Step::Finish: return Finish(s);
    case Step::FinalX: return ReadExecuteWrite(s, {}, false);
    case Step::FinalW: return ReadExecuteWrite(s, {}, true);
    case Step::FinalRR: return ReadExecuteWrite(s, {0, 1}, false);
    case Step::FinalRRR: return ReadExecuteWrite(s, {0, 1, 2}, false);
    case Step::FinalRRW: return ReadExecuteWrite(s, {0, 1}, true);
    case Step::FinalS: return ReadExecuteWrite(s, {1}, false);
    case Step::FinalSW: return ReadExecuteWrite(s, {1}, true);
    case Step::FinalDW: return ReadExecuteWrite(s, {0}, true);
    }
    return 1;
}

// Must come after the last fetch of the instruction, since the end address and the relative
// targets are computed from the bytes fetched so far.
int Finish(DecodeState& s) {
    CPU_instruction& out = *s.out;
    const std::uint32_t next = s.start + s.fetchPosition;
    out.address = next;
    for (CPU_operand& operand : out.operands) {
        if (operand.kind != CPU_KIND_RA) continue;
        // A displacement byte of 0xFE was stored as -2: in a two-byte instruction at 0x100 the
        // next address is 0x102, so the target is 0x100.
        operand.address = static_cast<std::int32_t>(next) + operand.address;
        operand.value2 = static_cast<std::int32_t>(s.fetchPosition);
        out.target = operand.address;
    }
    // The cache resumes at the step after this one.
    s.nextStep = s.nextStep + 1;
    // Stored before the callbacks read or execute anything, so the node keeps the operands as
    // decoded. The step number goes back afterwards because Walk advances it itself.
    s.engine->State().Insert(s, out);
    s.nextStep = s.nextStep - 1;
    return 0;
}

// Runs the decode loop from the current row (or from the row of the current byte).
int Walk(DecodeState& s) {
    const CoreTables& tables = sam8dec::TablesFor(s.engine->Core());
    for (;;) {
        // Null for a fresh decode and after a change of table. On a cache hit the row is already
        // set, and loading it again would restart its steps.
        if (!s.row) {
            s.row = &s.table[s.current];
            s.nextStep = 0;
            // Zero or null fields leave what an earlier row set, so a sub-table row can inherit
            // them.
            if (s.row->sizeClass != 0) {
                s.out->sizeClass = s.row->sizeClass;
                s.scratch.sizeClass = s.row->sizeClass;
            }
            if (s.row->operation != 0) {
                s.out->operation = s.row->operation;
                s.scratch.operation = s.row->operation;
                s.cycles = s.row->cycles;
            }
            if (s.row->mnemonic) s.out->mnemonic = s.row->mnemonic;
            // The index has served its purpose; the row's steps start from the full byte.
            s.current = s.saved = s.selector;
        }
        int result = 0;
        while (s.nextStep < sam8dec::kMaxSteps && s.row->steps[s.nextStep] != Step::End) {
            result = RunStep(s, s.row->steps[s.nextStep]);
            if (result != 0) return result;
            ++s.nextStep;
        }
        // The steps of this row must have left a valid index into the sub-table in `current`.
        if (s.row->subTable < 0) return result;
        s.table = tables.subs[s.row->subTable].data();
        s.row = nullptr;
    }
}

}  // namespace

// On entry `instruction.address` is the start address; once Finish has run it is the address after
// the instruction. `code` must offer CPU_CODE_IMAGE_SIZE readable bytes even for a short
// instruction. Returns 0 on success and nonzero when a fetch, the decode or a callback fails.
int CPU_execute(CPU_engine& engine, const CPU_callbacks& callbacks, CPU_instruction& instruction,
                const std::uint8_t* code) {
    CPU_engine::Impl& impl = engine.State();
    std::memcpy(impl.fetchBuffer.data(), code, impl.fetchBuffer.size());
    impl.fetchPosition = 0;

    DecodeState s;
    s.engine = &engine;
    s.callbacks = &callbacks;
    s.out = &instruction;
    s.start = instruction.address;

    if (callbacks.cacheEnabled) {
        if (CacheNode* node = impl.Lookup(instruction.address)) {
            // Restored field by field below, because its `out`, `engine` and `callbacks` pointers
            // belong to the call that filled the node.
            const DecodeState saved = node->state;
            s.fetchPosition = saved.fetchPosition;
            s.current = saved.current;
            s.saved = saved.saved;
            s.selector = saved.selector;
            s.scratch = saved.scratch;
            s.cycles = saved.cycles;
            s.table = saved.table;
            s.row = saved.row;
            s.nextStep = saved.nextStep;
            instruction = node->instruction;
            // A hit skips the fetches, so the position is set to the instruction's length as if
            // they had happened.
            impl.fetchPosition = node->instruction.address - node->start;
            return Walk(s);
        }
    }

    // Clears what an earlier decode left behind, except the address, which is this call's input.
    instruction.target = -1;
    instruction.operation = 0;
    instruction.mnemonic = nullptr;
    instruction.sizeClass = 0;
    instruction.extraCount = 0;
    instruction.interruptReturn = 0;
    for (CPU_operand& operand : instruction.operands) operand = CPU_operand{};
    s.scratch = CPU_operand{};

    std::uint8_t opcode;
    if (Fetch(s, opcode)) return 1;
    s.current = s.selector = opcode;
    s.table = sam8dec::TablesFor(engine.Core()).main.data();
    return Walk(s);
}

// Finds the row without running steps; `second` matters just for opcodes that have a sub-table.
CPU_row_facts CPU_lookup_row(std::int32_t core, std::uint8_t opcode, std::uint8_t second) {
    const CoreTables& tables = sam8dec::TablesFor(core);
    const OpcodeEntry* row = &tables.main[opcode];
    CPU_row_facts facts;
    if (row->subTable >= 0) {
        // Has to pick the same row as the KeepBits01 and KeepBit0 steps: a second byte of 0x42
        // gives index 2 for opcode 0x31 and 0 for the others.
        const int index = opcode == 0x31 ? (second & 3) : (second & 1);
        row = &tables.subs[row->subTable][index];
    }
    facts.defined = row->operation != 0;
    facts.operation = row->operation;
    facts.mnemonic = row->mnemonic;
    facts.sizeClass = row->sizeClass;
    facts.cycles = row->cycles;
    return facts;
}

bool CPU_is_prefixed(std::uint8_t opcode) {
    for (std::uint8_t p : sam8dec::kPrefixedOpcodes)
        if (p == opcode) return true;
    return false;
}

/*
 * Generates the SAM8 code that dispatches a switch, as a chain of XOR tests, an indexed jump table
 * or a searched value table. Generate runs in two modes: without emitting, to count bytes and
 * cycles for SizeCost and SpeedCost, and then, through GenerateForNode, to append the instructions
 * of the generator recorded for the node. The table forms hang their data on a graph node that
 * points back to the generator, and WriteTable prints the lines later. The generator and its
 * analyzer must therefore outlive that output, and the size counted must equal the bytes written.
 */
#include "core/compiler_core/src/target/ops/TaSwitchGenerators.h"

#include <string>
#include <vector>

#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgSwitchTable.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/ops/TaCond.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"
#include "core/compiler_core/src/target/ops/TaTargetLink.h"

using namespace TaInstrSet;

namespace {

// Conditions of JR.
constexpr std::int32_t kZero = 13;
constexpr std::int32_t kNotZero = 14;

void StackCleanup() {
    if (TaTargetLink* link = TaRequireTargetLink("GenStackCleanup")) link->GenStackCleanup(true);
}

// Only the low eight bits are kept, so callers can pass a wide value shifted right by whole bytes
// and get the byte they need.
TaOp* Imm(std::uint32_t value) { return new TaOpConstantImm(value & 0xFF, TaParst::kUnsignedChar); }
// TaSized clones first, so the caller's operand keeps its own size and each instruction gets an
// operand of its own.
TaOp* Byte(const TaOp& op, int size, int index) { return TaByteOf(*TaSized(op, size), index); }
TaOp* Word(const TaOp& op, int size, int index) { return TaWordOf(*TaSized(op, size), index); }
TaOp* LabelOp(BeLabel* label) { return new TaOpLabel(label); }

void Logic(std::int32_t code, TaOp* destination, TaOp* source) {
    TaSupport::Emit(new LOGIC(code, destination, source));
}
void Arith(std::int32_t code, TaOp* destination, TaOp* source) {
    TaSupport::Emit(new ARITH(code, destination, source));
}

// Code memory through a register pair.
TaOp* CodeThrough(const TaOp& pair) {
    // Null comes back for an operand that is no register, so the pairs given to the dispatch code
    // must be registers.
    const TaOpRegister* reg = pair.AsRegister();
    return reg != nullptr ? reg->IndirectOffset(0, TaParst::kCode) : nullptr;
}

TaOp* JumpThrough(const TaOp& pair) {
    const TaOpRegister* reg = pair.AsRegister();
    return reg != nullptr ? reg->Indirect() : nullptr;
}

void Place(BeLabel* label) {
    if (EbkNodeContainer* sink = TaSupport::CurrentContainer()) sink->NewLabelNode(label);
}

std::string Directive(const char* mnemonic, const std::string& operand) {
    std::string line(mnemonic);
    // Pads the mnemonic so that the operand starts in the eleventh column: "DW" is followed by
    // eight spaces.
    line.resize(10, ' ');
    return line + operand;
}

// The map is built on first use, so it does not depend on the order in which static objects are
// initialised.
std::map<const CgVSwitchCvm*, TaSwitchGenerator*>& Chosen() {
    static std::map<const CgVSwitchCvm*, TaSwitchGenerator*> map;
    return map;
}

}  // namespace

// ---- Common behaviour

bool TaSwitchGenerator::SpeedCost(const TtSwitchCookie&, TtSwitchAnalyzer& analyzer, std::int32_t& best,
                                  std::int32_t& average, std::int32_t& worst) {
    // A result of 0 means the form cannot serve the switch. The cycle fields may then still hold
    // an earlier count, so they are not copied and the caller's values stay as they were.
    if (Generate(analyzer, false, nullptr, nullptr, nullptr) == 0) return false;
    best = best_;
    average = average_;
    worst = worst_;
    return true;
}

bool TaSwitchGenerator::SizeCost(const TtSwitchCookie&, TtSwitchAnalyzer& analyzer, std::int32_t& codeSize,
                                 std::int32_t& dataSize) {
    // Generate has to run before dataSize_ is read, because it is what fills that field. On
    // failure codeSize is 0 and the caller's dataSize is untouched.
    codeSize = Generate(analyzer, false, nullptr, nullptr, nullptr);
    if (codeSize == 0) return false;
    dataSize = dataSize_;
    return true;
}

// The three operands serve each form differently. The if-chain ignores target and needs scratch
// only for values wider than a byte; the value table uses scratch as its table pointer and target
// as its work pair. The if-chain and the jump table may overwrite x.
void TaSwitchGenerator::GenerateForNode(const CgVSwitchCvm& node, TaOp* x, TaOp* scratch, TaOp* target) {
    TaSwitchGenerator* generator = TaSwitchGeneratorMap::Lookup(node);
    // A switch whose form was never chosen would fall into its cases' code.
    if (generator == nullptr || generator->Analyzer() == nullptr) {
        TaInternalError("TaSwitchGenerator::GenerateForNode", "No switch generator for the node", 0, 0, -1);
        return;
    }
    generator->Generate(*generator->Analyzer(), true, x, scratch, target);
}

std::int32_t TaSwitchGenerator::WriteTableFor(TaSwitchGenerator& generator, EbkPartWriter& output) {
    return generator.WriteTable(output);
}

// Called after the final jump has been emitted, so control cannot run into the table's bytes.
void TaSwitchGenerator::PlaceTable(TtSwitchAnalyzer& analyzer, BeLabel* table, std::int32_t size) {
    EbkNodeContainer* sink = TaSupport::CurrentContainer();
    if (sink == nullptr) return;
    // The dispatch code loads the table's address: the label is no branch target, and no pass
    // may merge or remove it.
    table->SetFlags(table->Flags() | BeLabel::kFixed);
    Place(table);
    std::vector<SsValue> values;
    // Cases without a value are skipped, so this list can be shorter than the case count.
    for (std::uint64_t k = 0; k < analyzer.CaseCount(); ++k)
        if (const SsValue* value = analyzer.Cases()->CaseValue(analyzer.CaseIndex(k))) values.push_back(*value);
    EbkSwitchData::Extra extra;
    // The info object belongs to the switch data, and the deleter restores its type from the void
    // pointer. It holds only a bare pointer to this generator, which must stay alive until the
    // table is written.
    extra.owner = std::unique_ptr<void, void (*)(void*)>(new TEbkSwitchInfo(this),
                                                         [](void* info) { delete static_cast<EbkSwitchInfo*>(info); });
    extra.value = static_cast<std::uint32_t>(size);
    auto data = std::make_unique<EbkSwitchData>(analyzer.Labels(), analyzer.DefaultLabel(), std::move(values),
                                                std::move(extra));
    EbkSwitchNode* node = sink->NewSwitchNode(std::move(data), size);
    analyzer.SetGraphInfo(sink->AsGraph(), node, 0);
}

// ---- The if-chain

std::unique_ptr<TtSwitchGenerator> TaIfSwitch::New(std::unique_ptr<TtSwitchAnalyzer> analyzer,
                                                   const TtSwitchCookie&) const {
    // The object called serves as a prototype: the new generator takes over the analyzer and
    // starts with its own zeroed counts.
    auto generator = std::make_unique<TaIfSwitch>();
    generator->analyzer_ = std::move(analyzer);
    return generator;
}

// x holds its value on entry XOR the previous case's value; XOR with the difference of the two
// cases leaves it zero exactly when the value on entry is this case's.
std::int32_t TaIfSwitch::Generate(TtSwitchAnalyzer& analyzer, bool emit, TaOp* x, TaOp* scratch, TaOp*) {
    const int s = static_cast<int>(TaParst::Size(analyzer.SwitchType()));
    if (s != 1 && s != 2 && s != 4) return 0;
    // Comes ahead of the first case jump, so every way out of the dispatch has passed through the
    // cleanup.
    if (emit) StackCleanup();
    std::int32_t bytes = 0;
    std::int32_t cycles = 0;
    std::int32_t best = -1;
    std::uint32_t previous = 0;
    const TtSwitchAnalyzer::Iterator end = analyzer.End(TtSwitchAnalyzer::kPlain);
    for (TtSwitchAnalyzer::Iterator it = analyzer.Begin(TtSwitchAnalyzer::kPlain); it != end; it.Advance()) {
        const auto value = static_cast<std::uint32_t>(it.Value());
        // For cases 3 and 5 the constants are 3 and 3 XOR 5 = 6. An entry value of 5 becomes 5 XOR
        // 3 = 6, which is not zero, and then 6 XOR 6 = 0, which takes the second jump.
        const std::uint32_t k = value ^ previous;
        if (s == 1) {
            if (emit) Logic(TaOpcode::XOR, TaSized(*x, 1), Imm(k));
            bytes += 3;
            cycles += 6;
        } else {
            if (emit) {
                for (int byte = 0; byte < s; ++byte) Logic(TaOpcode::XOR, Byte(*x, s, byte), Imm(k >> (8 * byte)));
                // The bytes are ORed together in scratch, so the zero flag covers the whole value
                // while x stays intact for the next case's XOR.
                TaSupport::Emit(new LD(scratch->Clone(), Byte(*x, s, 0)));
                for (int byte = 1; byte < s; ++byte) Logic(TaOpcode::OR, scratch->Clone(), Byte(*x, s, byte));
            }
            bytes += s == 2 ? 11 : 23;
            cycles += s == 2 ? 22 : 46;
        }
        if (emit) TaSupport::Emit(new JR(kZero, LabelOp(it.Label())));
        bytes += 2;
        cycles += 6;
        previous = value;
        // The best time is that of a match on the first case.
        if (best < 0) best = cycles;
    }
    if (emit) TaSupport::Emit(new JMP(LabelOp(analyzer.DefaultLabel())));
    // The worst time runs through all the tests and the final jump. Two byte cases give best 12,
    // worst 24 + 8 = 32, average 22, and a size of 2 * 5 + 3 = 13 bytes. With no cases at all,
    // best equals worst.
    worst_ = cycles + 8;
    best_ = best < 0 ? worst_ : best;
    average_ = (best_ + worst_) / 2;
    dataSize_ = 0;
    return bytes + 3;
}

// ---- The subtraction chain

std::unique_ptr<TtSwitchGenerator> TaSubSwitch::New(std::unique_ptr<TtSwitchAnalyzer> analyzer,
                                                    const TtSwitchCookie&) const {
    // Generate answers 0 for this form, so both cost queries answer false.
    auto generator = std::make_unique<TaSubSwitch>();
    generator->analyzer_ = std::move(analyzer);
    return generator;
}

// ---- The jump table

std::unique_ptr<TtSwitchGenerator> TaJumpSwitch::New(std::unique_ptr<TtSwitchAnalyzer> analyzer,
                                                     const TtSwitchCookie&) const {
    auto generator = std::make_unique<TaJumpSwitch>();
    generator->analyzer_ = std::move(analyzer);
    return generator;
}

std::int32_t TaJumpSwitch::Generate(TtSwitchAnalyzer& analyzer, bool emit, TaOp* x, TaOp* scratch, TaOp* target) {
    const int s = static_cast<int>(TaParst::Size(analyzer.SwitchType()));
    if (s != 1 && s != 2 && s != 4) return 0;
    const auto n = static_cast<std::uint32_t>(analyzer.EntryCount());
    if (n == 0 || n > kMaximumEntries) return 0;
    if (emit) StackCleanup();
    std::int32_t bytes = 0;
    std::int32_t cycles = 0;
    const std::uint64_t sMask = s == 4 ? 0xFFFFFFFFu : (std::uint64_t{1} << (8 * s)) - 1;
    // Adding the negated minimum modulo the operand width moves the lowest case to 0. For byte
    // cases 5 to 8, m is 251: the value 6 becomes 257 mod 256 = 1, and 3 becomes 254. Values below
    // the range thus wrap to large ones, and the single unsigned compare with n = 4 rejects them
    // along with those above it.
    const auto m = static_cast<std::uint32_t>(analyzer.NegatedMinimum() & sMask);
    if (m != 0) {
        if (emit) {
            Arith(TaOpcode::ADD, Byte(*x, s, 0), Imm(m));
            for (int byte = 1; byte < s; ++byte) Arith(TaOpcode::ADC, Byte(*x, s, byte), Imm(m >> (8 * byte)));
        }
        bytes += s == 1 ? 3 : 6;
        cycles += s == 1 ? 6 : 12;
    }
    // Stays null while counting; it is used only in the emitting branches.
    TaOpLabel* table = emit ? new TaOpLabel() : nullptr;
    BeLabel* fallback = analyzer.DefaultLabel();
    if (s == 1) {
        if (emit) {
            // Over all 256 values of a byte every index lies inside the table: there is nothing
            // to check (and 256 would not fit the compare's immediate).
            if (n < 256) {
                TaSupport::Emit(new CP(TaSized(*x, 1), Imm(n)));
                TaCond::GenerateCondJump(TaCond::kUnsignedGreaterEqual, LabelOp(fallback));
            }
            // The index is widened to 16 bits and doubled, since an entry takes two bytes. Index
            // 200 gives 400: the low byte becomes 0x90 and the carry goes into the cleared high
            // byte.
            TaSupport::Emit(new LD(Byte(*scratch, 2, 0), TaSized(*x, 1)));
            TaSupport::Emit(new CLR(Byte(*scratch, 2, 1)));
            Arith(TaOpcode::ADD, Byte(*scratch, 2, 0), Byte(*scratch, 2, 0));
            Arith(TaOpcode::ADC, Byte(*scratch, 2, 1), Byte(*scratch, 2, 1));
            Arith(TaOpcode::ADD, Byte(*scratch, 2, 0), table->GetIndex(TaByte{0}));
            Arith(TaOpcode::ADC, Byte(*scratch, 2, 1), table->GetIndex(TaByte{1}));
            // LDCI reads the high byte and steps the pointer on, so LDC then finds the low byte.
            // Swapping the two would break the order in which the table is stored.
            TaSupport::Emit(new LDCI(TaOpcode::LDCI, Byte(*target, 2, 1), CodeThrough(*TaSized(*scratch, 2))));
            TaSupport::Emit(new LDC(Byte(*target, 2, 0), CodeThrough(*TaSized(*scratch, 2))));
            TaSupport::Emit(new TABLEJMP(JumpThrough(*TaSized(*target, 2))));
        }
        bytes += 25;
        cycles += 66;
    } else {
        if (emit) {
            const std::int32_t kind = s == 2 ? TaParst::kUnsignedInt : TaParst::kUnsignedLong;
            // The compare covers all s bytes. Once it has passed, the index is below 4096, so its
            // double fits the low word and the arithmetic below can ignore the upper bytes.
            gen_compare_jump_P03(TaCond::kUnsignedGreaterEqual, s, TaSized(*x, s),
                                 TaSized(*new TaOpConstantImm(n, kind), s), LabelOp(fallback));
            // A 4-byte x has a spare upper word after the range check, and the jump address goes
            // there; a 2-byte x is wholly taken up by the table pointer and needs the separate
            // target pair.
            TaOp* jump = s == 2 ? TaSized(*target, 2) : Word(*x, s, 1);
            Arith(TaOpcode::ADD, Byte(*x, s, 0), Byte(*x, s, 0));
            Arith(TaOpcode::ADC, Byte(*x, s, 1), Byte(*x, s, 1));
            Arith(TaOpcode::ADD, Byte(*x, s, 0), table->GetIndex(TaByte{0}));
            Arith(TaOpcode::ADC, Byte(*x, s, 1), table->GetIndex(TaByte{1}));
            TaSupport::Emit(new LDCI(TaOpcode::LDCI, Byte(*jump, 2, 1), CodeThrough(*Word(*x, s, 0))));
            TaSupport::Emit(new LDC(Byte(*jump, 2, 0), CodeThrough(*Word(*x, s, 0))));
            TaSupport::Emit(new TABLEJMP(JumpThrough(*jump)));
        }
        bytes += 25;
        cycles += 68;
    }
    // One two-byte entry per value in the range, gaps included: cases 5 and 8 alone need four
    // entries, or 8 bytes.
    if (emit) PlaceTable(analyzer, table->Label(), static_cast<std::int32_t>(2 * n));
    best_ = average_ = worst_ = cycles;
    dataSize_ = static_cast<std::int32_t>(2 * n);
    return bytes;
}

// An entry per value from the lowest case to the highest, high byte first as LDCI reads it.
std::int32_t TaJumpSwitch::WriteTable(EbkPartWriter& output) {
    TtSwitchAnalyzer* analyzer = Analyzer();
    if (analyzer == nullptr) return 0;
    std::int32_t written = 0;
    const TtSwitchAnalyzer::Iterator end = analyzer->End(TtSwitchAnalyzer::kPadded);
    // The padded walk gives gaps a line too. A plain walk would shift the entries after a gap, and
    // the computed index would pick the wrong label.
    for (TtSwitchAnalyzer::Iterator it = analyzer->Begin(TtSwitchAnalyzer::kPadded); it != end; it.Advance()) {
        output.AddInstructionLine(Directive("DW", it.Label()->GraphName()), 2);
        written += 2;
    }
    return written;
}

// ---- The value table

std::unique_ptr<TtSwitchGenerator> TaValueSwitch::New(std::unique_ptr<TtSwitchAnalyzer> analyzer,
                                                      const TtSwitchCookie&) const {
    auto generator = std::make_unique<TaValueSwitch>();
    generator->analyzer_ = std::move(analyzer);
    return generator;
}

// The table lies after the dispatch in the code: three bytes per case, the case value and the
// case's code address high byte first. A counts through the table, B's low byte counts the
// cases, and B ends up holding the address of the case found.
std::int32_t TaValueSwitch::Generate(TtSwitchAnalyzer& analyzer, bool emit, TaOp* x, TaOp* pointer, TaOp* work) {
    if (TaParst::Size(analyzer.SwitchType()) != 1) return 0;
    const std::uint64_t span = analyzer.EntryCount();
    const std::uint64_t cases = analyzer.CaseCount();
    // Zero cases must be refused, because a counter that starts at 0 would wrap and run the loop
    // 256 times.
    if (span == 0 || span > TaJumpSwitch::kMaximumEntries || cases == 0) return 0;
    if (emit) {
        StackCleanup();
        auto* table = new TaOpLabel();
        auto* found = new TaOpLabel();
        auto* loop = new TaOpLabel();
        const TaOp& a = *TaSized(*pointer, 2);
        const TaOp& b = *TaSized(*work, 2);
        // A full set of 256 cases is stored as 0, which is still right: DEC takes it to 255 and
        // the loop runs 256 times.
        TaSupport::Emit(new LD(TaByteOf(b, 0), Imm(static_cast<std::uint32_t>(cases))));
        TaSupport::Emit(new LD(TaByteOf(a, 0), table->GetIndex(TaByte{0})));
        TaSupport::Emit(new LD(TaByteOf(a, 1), table->GetIndex(TaByte{1})));
        Place(loop->Label());
        TaSupport::Emit(new LDCI(TaOpcode::LDCI, TaByteOf(b, 1), CodeThrough(a)));
        TaSupport::Emit(new CP(TaSized(*x, 1), TaByteOf(b, 1)));
        // Loads the high byte of the case's address between the compare and its jump, and relies
        // on LDCI leaving the flags as CP set them.
        TaSupport::Emit(new LDCI(TaOpcode::LDCI, TaByteOf(b, 1), CodeThrough(a)));
        TaSupport::Emit(new JR(kZero, found->Clone()));
        // Reads the address's low byte merely to move the pointer to the next entry; the value is
        // overwritten at the top of the loop.
        TaSupport::Emit(new LDCI(TaOpcode::LDCI, TaByteOf(b, 1), CodeThrough(a)));
        TaSupport::Emit(new ARITH(TaOpcode::DEC, TaByteOf(b, 0)));
        TaSupport::Emit(new JR(kNotZero, loop->Clone()));
        TaSupport::Emit(new JMP(LabelOp(analyzer.DefaultLabel())));
        Place(found->Label());
        // The counter is no longer needed after a match, so its byte takes the low half of the
        // address. With cases 3 and 7 and x = 7, the first round fails and skips three bytes, the
        // second matches, and B then holds the address for 7.
        TaSupport::Emit(new LDCI(TaOpcode::LDCI, TaByteOf(b, 0), CodeThrough(a)));
        TaSupport::Emit(new TABLEJMP(JumpThrough(b)));
        PlaceTable(analyzer, table->Label(), static_cast<std::int32_t>(3 * cases));
    }
    dataSize_ = static_cast<std::int32_t>(3 * cases);
    best_ = average_ = worst_ = 86;
    // With three data bytes per case the total is 28 + 3c, against 5c + 3 for the byte if-chain.
    // At 12 cases the chain is smaller, 63 to 64; at 13 the value table is, 67 to 68.
    return 28;
}

std::int32_t TaValueSwitch::WriteTable(EbkPartWriter& output) {
    TtSwitchAnalyzer* analyzer = Analyzer();
    if (analyzer == nullptr) return 0;
    std::int32_t written = 0;
    const TtSwitchAnalyzer::Iterator end = analyzer->End(TtSwitchAnalyzer::kPlain);
    // Walks the plain cases, since the search needs no entries for gaps. Each entry must stay one
    // byte and then two, as the loop steps through the table in threes.
    for (TtSwitchAnalyzer::Iterator it = analyzer->Begin(TtSwitchAnalyzer::kPlain); it != end; it.Advance()) {
        output.AddInstructionLine(Directive("DB", std::to_string(it.Value() & 0xFF)), 1);
        output.AddInstructionLine(Directive("DW", it.Label()->GraphName()), 2);
        written += 3;
    }
    return written;
}

// ---- The judge, the map, the registration

std::unique_ptr<TtSwitchAnalyzer> TaSwitchJudge::CreateAnalyzer(const CgVSwitchCvm& node) const {
    return std::make_unique<TtSwitchAnalyzer>(node);
}

void TaSwitchGeneratorMap::Record(const CgVSwitchCvm& node, TtSwitchGenerator* generator) {
    Chosen()[&node] = dynamic_cast<TaSwitchGenerator*>(generator);
}

// Looking up an unknown node enters it with null, after which Contains answers true for it.
TaSwitchGenerator* TaSwitchGeneratorMap::Lookup(const CgVSwitchCvm& node) { return Chosen()[&node]; }

bool TaSwitchGeneratorMap::Contains(const CgVSwitchCvm& node) { return Chosen().count(&node) != 0; }

// The keys are node addresses, so entries kept after their nodes are gone could match an unrelated
// node at the same address.
void TaSwitchGeneratorMap::Clear() { Chosen().clear(); }

void TaRegisterSwitchGenerators() {
    // The registry is handed plain pointers, and static storage keeps these prototypes alive after
    // the function returns.
    static TaIfSwitch chain;
    static TaSubSwitch subtraction;
    static TaJumpSwitch jump;
    static TaValueSwitch value;
    TtSwitchRegistry& registry = TtSwitchRegistry::Instance();
    registry.Register(&chain);
    registry.Register(&subtraction);
    registry.Register(&jump);
    registry.Register(&value);
}

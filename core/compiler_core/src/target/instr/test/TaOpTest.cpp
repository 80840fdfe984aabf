/*
 * Checks the operand objects of the target code generator: registers, constants, symbols, prefixes
 * and labels, with the indirect, immediate and bit forms derived from them. A typical case builds
 * an operand, derives another from it and compares the assembler text that Put returns. GetIndex
 * splits an operand into bytes or words, and index 0 is the least significant part. The resource
 * cases compare the bit sets that CollectUses and CollectDefs fill. Operands from Create float in
 * the collector until Adopt takes them, and the first test checks this ownership by counting what
 * is left at its end.
 */
#include <algorithm>
#include <memory>

#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpPrefix.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/instr/test/Sam8TestSupport.h"

namespace sam8test {
namespace {

using namespace TaResource;

// A missing part becomes the text "null", so a table row can expect absence in the same way as a
// register name.
std::string Text(const TaOp* op) { return op != nullptr ? op->Put() : "null"; }

// Members come out in the set's own iteration order, so an expected vector that is compared
// without sorting must list its resources in that order.
std::vector<std::uint32_t> Bits(const EctBitSet& set) {
    std::vector<std::uint32_t> bits;
    for (std::uint32_t b : set) bits.push_back(b);
    return bits;
}

// Hands back the same pointer in its concrete type, so a size can be set inside an expression
// without losing access to the derived class.
template <class Op>
Op* Sized(Op* op, std::uint8_t size) {
    op->SetSize(size);
    return op;
}

using TaOpTest = Sam8Test;

// The count of 2 at the end holds only because each adopted operand is released and the plain
// clone is owned by a unique_ptr. A further floating operand added to this test changes that
// number.
TEST_F(TaOpTest, FloatingOperandsBelongToTheCollectorUntilAdopted) {
    TaOp* made = TaOpRegister::Create(R(5));
    made->Release();  // floating: left to the collector
    EXPECT_TRUE(made->IsFloating());
    // Taking one out of the middle of the floating operands leaves the others floating.
    TaOp* kept[3] = {TaOpRegister::Create(R(6)), TaOpRegister::Create(R(7)), TaOpRegister::Create(R(8))};
    TaOp* taken = kept[1]->Adopt();
    EXPECT_EQ(taken, kept[1]);
    EXPECT_FALSE(taken->IsFloating());
    EXPECT_TRUE(kept[0]->IsFloating());
    EXPECT_TRUE(kept[2]->IsFloating());
    taken->Release();
    // Adopting kept[2] after its neighbour was taken and released checks that the removal left the
    // remaining floating operands intact and still adoptable.
    EXPECT_EQ(kept[2]->Adopt(), kept[2]);
    EXPECT_TRUE(kept[0]->IsFloating());
    kept[2]->Release();

    // Size and access flags are set before the first Adopt because the clone for the second taker
    // must carry both, whereas a plain Clone goes back to size 0.
    TaOp* shared = Sized(TaOpRegister::Create(RR(2)), 2);
    shared->SetAccessFlags(3);
    TaOp* first = shared->Adopt();
    TaOp* second = shared->Adopt();
    EXPECT_EQ(first, shared);
    EXPECT_NE(second, shared);  // a second taker gets a clone
    EXPECT_EQ(second->Put(), "RR2");
    EXPECT_EQ(second->AccessFlags(), 3);
    EXPECT_EQ(second->Size(), 2);  // the second taker sees the operand the first one has
    EXPECT_EQ(std::unique_ptr<TaOp>(shared->Clone())->Size(), 0);  // a plain clone is unsized
    // At size 1 the value 0x1FF prints as its low byte, 0xFF, so the text of the second operand
    // also shows that the size came along with the clone.
    TaOp* byte = Sized(new TaOpConstant(0x1FF, 10), 1);
    TaOp* byteFirst = byte->Adopt();
    TaOp* byteSecond = byte->Adopt();
    EXPECT_EQ(byteSecond->Put(), "0xFF");
    EXPECT_TRUE(byteSecond->Equals(*byteFirst));
    byteFirst->Release();
    byteSecond->Release();
    EXPECT_FALSE(first->IsFloating());
    EXPECT_FALSE(second->IsFloating());
    first->Release();
    second->Release();
    EXPECT_EQ(TaGCRegistry::CollectAll(), 2u);  // only `made` and kept[0] were left
}

TEST_F(TaOpTest, SizeFunctions) {
    struct Case {
        std::int32_t code;
        std::uint32_t size;
        std::uint32_t sizeClass;
    };
    // In each row the size class is the size less one: code 5 has size 4 and class 3, code 48 has
    // size 3 and class 2.
    const Case cases[] = {{1, 1, 0}, {3, 2, 1}, {5, 4, 3}, {7, 4, 3}, {14, 2, 1}, {15, 2, 1},
                          {16, 1, 0}, {47, 1, 0}, {48, 3, 2}, {12, 2, 1}, {50, 2, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(TaParst::Size(c.code), c.size) << c.code;
        EXPECT_EQ(TaParst::SizeClass(c.code), c.sizeClass) << c.code;
    }
    // Code 51 yields size 0 without an error, unlike code 9 below, which raises one. A caller
    // therefore has to allow for a zero size.
    EXPECT_EQ(TaParst::Size(51), 0u);
    EXPECT_TRUE(TaParst::IsSigned(5));
    EXPECT_FALSE(TaParst::IsSigned(6));
    const std::string size = InternalError([] { TaParst::Size(9); });
    EXPECT_NE(size.find("[TaParst::Size]"), std::string::npos) << size;
    EXPECT_NE(size.find("Illegal parser type"), std::string::npos) << size;
    EXPECT_NE(InternalError([] { TaParst::SizeClass(8); }).find("Illegal parser type"), std::string::npos);
}

// Each operand is derived from a constant, a symbol or a register, yet the downcast to that base
// must return null. Code that tests AsConstant or AsRegister can then rely on having the whole
// operand, not a bit or an immediate of it.
TEST_F(TaOpTest, DowncastsNeverAnswerForABaseKind) {
    Variable x("x", 38);
    std::unique_ptr<TaOp> bit(TaOpConstant(0x20, 10).Bit(1));
    std::unique_ptr<TaOp> imm(TaOpSymbol(nullptr, &x, 0).Immediate());
    std::unique_ptr<TaOp> regBit(TaOpRegister(R(1)).Bit(2));
    EXPECT_EQ(bit->AsConstant(), nullptr);
    EXPECT_NE(bit->AsConstantBit(), nullptr);
    EXPECT_EQ(imm->AsSymbol(), nullptr);
    EXPECT_NE(imm->AsSymbolImm(), nullptr);
    EXPECT_EQ(regBit->AsRegister(), nullptr);
}

TEST_F(TaOpTest, RegisterPartsFollowTheComposition) {
    struct Case {
        std::int32_t reg;
        const char* bytes[4];
        const char* words[2];
    };
    // Pairs hold the low byte in the odd register, so byte 0 of RR14 is R15. A single register
    // answers with itself for each byte index and has no words. In the three-byte groups 28 and
    // 29, words do not line up with bytes: byte 0 of 28 is R12, but word 0 is RR14 and R12 lies in
    // word 1. Byte 3 of such a group is null.
    const Case cases[] = {
        {RR(14), {"R15", "R14", "null", "null"}, {"RR14", "null"}},
        {R(5), {"R5", "R5", "R5", "R5"}, {"null", "null"}},
        {24, {"R15", "R14", "R13", "R12"}, {"RR14", "RR12"}},
        {28, {"R12", "R15", "R14", "null"}, {"RR14", "RR12"}},
        {29, {"R8", "R11", "R10", "null"}, {"RR10", "RR8"}},
    };
    for (const Case& c : cases) {
        TaOpRegister reg(c.reg);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(reg.GetIndex(TaByte{i})), c.bytes[i]) << c.reg << " byte " << i;
        for (int i = 0; i < 2; ++i) EXPECT_EQ(Text(reg.GetIndex(TaWord{i})), c.words[i]) << c.reg << " word " << i;
    }
    EXPECT_EQ(TaOpRegister(24).Put(), "No register here :-(");
    // Number 29 is accepted in the table above, so rejecting 30 and -1 fixes the valid range at
    // both ends.
    EXPECT_NE(InternalError([] { TaOpRegister bad(30); }).find("register number out of range (30)"), std::string::npos);
    EXPECT_NE(InternalError([] { TaOpRegister bad(-1); }).find("register number out of range (-1)"), std::string::npos);
    EXPECT_EQ(TaOpRegister(R(3)).Bit(7)->Put(), "R3.7");

    EctBitSet uses(kCount);
    // Resource numbers run opposite to register names: register 24 covers R15 down to R12, which
    // are resources 0 to 3. In the same way R4 is resource 11 in the indirect test.
    TaOpRegister(24).CollectUses(uses);
    EXPECT_EQ(Bits(uses), (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

// An instruction's resource sets hold byte registers only: every pair, four-byte register and
// three-byte group put into one is replaced by its bytes, and nothing else in the set changes.
TEST_F(TaOpTest, ExpandingASetReplacesEachCompositeRegisterByItsBytes) {
    struct Case {
        std::vector<std::uint32_t> in;
        std::vector<std::uint32_t> out;
    };
    // In the row with 28 and 29, the groups give R15, R14, R12 and R11, R10, R8. R9 was already in
    // the set and stays, while R13 belongs to neither group and must not appear.
    const Case cases[] = {
        {{}, {}},
        {{R(3), kZ, kMemory, kIP}, {R(3), kZ, kMemory, kIP}},
        {{RR(0), kC}, {R(1), R(0), kC}},
        {{RR(14), 27, kBank}, {R(15), R(14), R(3), R(2), R(1), R(0), kBank}},
        {{28, 29, R(9)}, {R(15), R(14), R(12), R(11), R(10), R(9), R(8)}},
        {{24, 25, 26, 27, RR(8)}, {R(15), R(14), R(13), R(12), R(11), R(10), R(9), R(8), R(7), R(6), R(5), R(4), R(3),
                                  R(2), R(1), R(0)}},
    };
    for (const Case& c : cases) {
        EctBitSet set(kCount);
        for (std::uint32_t bit : c.in) set.Set(bit);
        TaExpandRegisterPairs(set);
        // The rows are written in register order for reading, which is not the order the set
        // iterates in, so the expectation is sorted before it is compared.
        std::vector<std::uint32_t> expected = c.out;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Bits(set), expected) << c.in.size() << " resources in";
    }
    // A set without storage must stay without it: expansion may not allocate words when there is
    // nothing to replace.
    EctBitSet none;
    TaExpandRegisterPairs(none);
    EXPECT_EQ(none.WordCount(), 0u);
}

TEST_F(TaOpTest, IndirectRegisterTexts) {
    TaOpRegister rr2(RR(2)), rr6(RR(6)), r7(R(7)), r4(R(4));
    struct Case {
        TaOp* op;
        const char* text;
    };
    // Offsets such as 5 and -1 print in the #T form, while 256, 300 and -200 need #N. The #N form
    // shows the offset modulo 65536, so -200 becomes 65536 - 200 = 65336. A constant index keeps
    // its low 16 bits in hexadecimal, 0xFFFFFF38 giving 0xFF38, and a zero index drops out,
    // leaving "@RR2".
    const Case cases[] = {
        {rr2.IndirectOffset(0, 14), "@R3"},  // paged: base R3, page register R2
        {r7.IndirectOffset(5, 10), "#0x05[R7]"},
        {rr6.IndirectOffset(5, 12), "#T:5[RR6]"},
        {rr6.IndirectOffset(300, 12), "#N:300[RR6]"},
        {rr6.IndirectOffset(-1, 12), "#T:-1[RR6]"},
        {rr6.IndirectOffset(256, 12), "#N:256[RR6]"},
        {rr6.IndirectOffset(-200, 12), "#N:65336[RR6]"},
        // A one-byte address into the register file held in a pair is the pair's low byte.
        {rr6.Indirect()->WithKind(10), "@R7"},
        {rr6.IndirectOffset(5, 12)->WithKind(11), "#0x05[R7]"},
        {rr2.IndirectIndexed(new TaOpConstantImm(0, 2), 12), "@RR2"},
        {rr2.IndirectIndexed(new TaOpConstantImm(0x1234, 4), 12), "#N:0x1234[RR2]"},
        {rr2.IndirectIndexed(new TaOpConstantImm(0xFFFFFF38u, 3), 12), "#N:0xFF38[RR2]"},
        {r4.IndirectIndexed(TaOpRegister::Create(R(9)), 10), "R9[R4]"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.op->Put(), c.text);

    // Kind 14 splits the pair: R3 addresses and R2 becomes the index operand that gives the page.
    // The result counts as a register file access and not as a wide address, although it was made
    // from a pair.
    auto* paged = rr2.IndirectOffset(0, 14);
    EXPECT_EQ(paged->GetForm(), TaOpRegisterIndirect::kPaged);
    EXPECT_EQ(Text(paged->Index()), "R2");
    EXPECT_TRUE(paged->IsRegisterFile());
    EXPECT_FALSE(paged->IsWideAddress());
    // A zero index must give the plain form itself and not merely the plain text, since code may
    // choose by GetForm.
    EXPECT_EQ(rr2.IndirectIndexed(new TaOpConstantImm(0, 2), 12)->GetForm(), TaOpRegisterIndirect::kPlain);

    // A two-byte access splits into byte 0 one further and byte 1 at the base.
    TaOp* word = Sized(rr2.Indirect(), 2);
    EXPECT_EQ(Text(word->GetIndex(TaByte{0})), "#T:1[RR2]");
    EXPECT_EQ(Text(word->GetIndex(TaByte{1})), "@RR2");
    // The valid indexes follow from the access size, so byte 2 of a two-byte access is an error
    // and not a null result.
    EXPECT_NE(InternalError([&] { word->GetIndex(TaByte{2}); }).find("Illegal index"), std::string::npos);

    // A page kind through a byte register keeps printing the plain access.
    TaOp* plain = r4.Indirect();
    // Text and form differ here on purpose: Put gives "@R4", while the form is paged and Index
    // yields the page as an immediate.
    auto* inPage = static_cast<TaOpRegisterIndirect*>(plain->WithKind(20));
    EXPECT_EQ(inPage->Put(), "@R4");
    EXPECT_EQ(inPage->GetForm(), TaOpRegisterIndirect::kPaged);
    EXPECT_EQ(Text(inPage->Index()), "#5");

    EctBitSet uses(kCount), defs(kCount);
    // The address register is reported as used because it is read to reach memory, even if the
    // operand is a destination. The definitions contain memory alone, so R4 itself is not taken as
    // overwritten.
    r4.Indirect()->CollectUses(uses);
    r4.Indirect()->CollectDefs(defs);
    EXPECT_EQ(Bits(uses), (std::vector<std::uint32_t>{11, kPagePointer}));
    EXPECT_EQ(Bits(defs), (std::vector<std::uint32_t>{kMemory}));
}

TEST_F(TaOpTest, IndexedIndirectAdoptedTwiceOwnsItsIndexEach) {
    TaOpRegister r4(R(4));
    // The index is an operand of its own, so a copy of the indirect operand needs its own index
    // too. Were it shared, releasing one taker would leave the other with a freed index.
    TaOp* indexed = r4.IndirectIndexed(TaOpRegister::Create(R(9)), 10);
    TaOp* a = indexed->Adopt();
    TaOp* b = indexed->Adopt();
    // Here even the first Adopt returns a different object, unlike the register in the ownership
    // test, so callers must use the returned pointer and not the one they called Adopt on.
    EXPECT_NE(a, indexed);
    EXPECT_EQ(a->Put(), "R9[R4]");
    a->Release();  // frees its own index, never the one `b` holds
    EXPECT_EQ(b->Put(), "R9[R4]");
    b->Release();
    EXPECT_EQ(indexed->Put(), "R9[R4]");
}

TEST_F(TaOpTest, ConstantTextsPartsAndResources) {
    EXPECT_EQ(Sized(new TaOpConstant(0x1FF, 10), 1)->Put(), "0xFF");
    EXPECT_EQ(Sized(new TaOpConstant(0x1FF, 12), 2)->Put(), "0x1FF");
    // The size truncates the value before printing: 0x12345 at four bytes prints its low word
    // 0x2345 = 9029, and at one byte 0x45 = 69.
    EXPECT_EQ(Sized(new TaOpConstantImm(0x12345, 6), 4)->Put(), "#9029");
    EXPECT_EQ(Sized(new TaOpConstantImm(0x12345, 6), 1)->Put(), "#69");
    EXPECT_EQ(TaOpConstant(0xD5, 46).Indirect()->Put(), "@0xD5");
    EXPECT_EQ(TaOpConstant(0x20, 10).Bit(3)->Put(), "0x20.3");

    // Memory operands are big-endian: the low byte of a word at 0x20 is at 0x21, and the low word
    // of a four-byte value at 0x20 is at 0x22.
    TaOp* word = Sized(new TaOpConstant(0x20, 10), 2);
    EXPECT_EQ(Text(word->GetIndex(TaByte{0})), "0x21");
    EXPECT_EQ(Text(word->GetIndex(TaByte{1})), "0x20");
    TaOp* quad = Sized(new TaOpConstant(0x20, 12), 4);
    EXPECT_EQ(Text(quad->GetIndex(TaWord{0})), "0x22");
    EXPECT_EQ(Text(quad->GetIndex(TaWord{1})), "0x20");
    EXPECT_NE(InternalError([&] { quad->GetIndex(TaWord{2}); }).find("Illegal word index constant"), std::string::npos);

    struct Bytes {
        std::uint32_t value;
        std::int32_t kind;
        std::uint32_t byte0, byte1;
    };
    // Byte 1 of an immediate depends on its kind as well as its value: 0x1234 gives 0x12 for kind
    // 12 but 0 for kind 10, and kind 20 gives 5.
    for (const Bytes& b : {Bytes{0x34, 20, 0x34, 5}, Bytes{0x1234, 10, 0x34, 0}, Bytes{0x1234, 12, 0x34, 0x12}}) {
        TaOpConstantImm imm(b.value, b.kind);
        EXPECT_EQ(imm.GetIndex(TaByte{0})->AsConstantImm()->Value(), b.byte0) << b.kind;
        EXPECT_EQ(imm.GetIndex(TaByte{1})->AsConstantImm()->Value(), b.byte1) << b.kind;
    }
    // 0x12345 splits into low word 0x2345 and high word 1, and the high word comes back as an
    // immediate of kind 4.
    TaOpConstantImm big(0x12345, 6);
    EXPECT_EQ(big.GetIndex(TaWord{0})->AsConstantImm()->Value(), 0x2345u);
    EXPECT_EQ(big.GetIndex(TaWord{1})->AsConstantImm()->Value(), 0x1u);
    EXPECT_EQ(big.GetIndex(TaWord{1})->AsConstantImm()->Kind(), 4);
    EXPECT_NE(InternalError([] { TaOpConstant(0xD5, 46).Indirect()->GetIndex(TaByte{0}); })
                  .find("TaOpConstantIndirect::GetIndex - Unhandled index size"),
              std::string::npos);

    struct Resources {
        std::uint32_t value;
        std::int32_t kind;
        std::vector<std::uint32_t> uses, defs;
    };
    // For kind 46 the address selects the resources, so 0xD5 and 0xDF report flags or the page
    // pointer in place of memory. kBank is used but not defined there. The vectors are compared
    // unsorted and must keep the set's order.
    const Resources resources[] = {
        {0xD5, 46, {kZ, kC, kS, kD, kH, kBank}, {kZ, kC, kS, kD, kH}},
        {0xDF, 46, {kPagePointer, kBank}, {kPagePointer}},
        {0x10, 10, {kPagePointer}, {kMemory}},
        {0x1000, 12, {}, {kMemory}},
    };
    for (const Resources& r : resources) {
        EctBitSet uses(kCount), defs(kCount);
        TaOpConstant c(r.value, r.kind);
        c.CollectUses(uses);
        c.CollectDefs(defs);
        EXPECT_EQ(Bits(uses), r.uses) << r.value;
        EXPECT_EQ(Bits(defs), r.defs) << r.value;
    }

    // Equality ignores the kind; a kind change keeps the flags of the kind it was made with.
    EXPECT_TRUE(Sized(new TaOpConstant(0x10, 10), 1)->Equals(*Sized(new TaOpConstant(0x10, 12), 1)));
    // After WithKind the memory kind and the flags can disagree: GetMemoryKind says 12, while
    // IsRegisterFile still answers as for kind 10.
    TaOp* moved = TaOpConstant(0x10, 10).WithKind(12);
    EXPECT_EQ(moved->GetMemoryKind(), 12);
    EXPECT_TRUE(moved->IsRegisterFile());
    EXPECT_FALSE(moved->IsWideAddress());
}

TEST_F(TaOpTest, SymbolTexts) {
    // The number given to each variable decides how its symbol prints and which page it reports,
    // so the texts below change with that number and not with the name.
    Variable x("x", 38), t("t", 2), y("y", 10), n("n", 38), p7("p", 18), q7("q", 19), tinyp("tp", 4);
    EXPECT_EQ(TaOpSymbol(nullptr, &x, 2).Put(), "LWRD(x+2)");
    EXPECT_EQ(TaOpSymbol(nullptr, &x, -2).Put(), "LWRD(x-2)");
    EXPECT_EQ(TaOpSymbol(nullptr, &t, 2).Put(), "t+2");
    EXPECT_EQ(TaOpSymbol(nullptr, &t, 0).Put(), "t");
    // Only the low byte of the offset is printed, 0x105 & 0xFF = 5, and HIGH(y) takes no offset,
    // so the address stays within the page of y.
    EXPECT_EQ(TaOpSymbol(nullptr, &y, 0x105).Put(), "(HIGH(y)<<8) | LOW(y+5)");
    EXPECT_EQ(TaOpSymbol(nullptr, &x, 0).Immediate()->Put(), "#x");
    EXPECT_EQ(Text(TaOpSymbol(nullptr, &x, 0).Immediate()->GetIndex(TaByte{0})), "#LOW(x)");
    EXPECT_EQ(Text(TaOpSymbol(nullptr, &x, 0).Immediate()->GetIndex(TaByte{1})), "#HIGH(x)");
    // An indirect symbol prints its offset as an unsigned 16-bit number, so -1 appears as 65535,
    // while the direct form above keeps the sign.
    EXPECT_EQ(TaOpSymbol(nullptr, &x, -1).Indirect()->Put(), "@x+65535");

    TaOp* tiny = Sized(new TaOpSymbol(nullptr, &t, 0), 2);
    EXPECT_EQ(Text(tiny->GetIndex(TaByte{0})), "LOW(t+1)");
    EXPECT_EQ(Text(tiny->GetIndex(TaByte{1})), "LOW(t)");
    // LWRD appears only with a nonzero offset: byte 0 lies at n+1 and is wrapped, while byte 1
    // lies at n itself and prints bare.
    TaOp* near = Sized(new TaOpSymbol(nullptr, &n, 0), 2);
    EXPECT_EQ(Text(near->GetIndex(TaByte{0})), "LWRD(n+1)");
    EXPECT_EQ(Text(near->GetIndex(TaByte{1})), "n");

    EXPECT_EQ(Text(TaOpSymbol(nullptr, &p7, 0).PageOperand()), "#7");
    EXPECT_EQ(Text(TaOpSymbol(nullptr, &q7, 0).PageOperand()), "#7");
    EXPECT_EQ(Text(TaOpSymbol(nullptr, &t, 0).PageOperand()), "#0");
    EXPECT_EQ(Text(TaOpSymbol(nullptr, &tinyp, 0).PageOperand()), "#HIGH(tp)");
    // A variable of this kind has no page operand, so callers must check for null before using the
    // result.
    EXPECT_EQ(TaOpSymbol(nullptr, &n, 0).PageOperand(), nullptr);

    // Equality ignores the kind; word 1 of an immediate is null.
    TaOp* kinded = TaOpSymbol(nullptr, &x, 4).WithKind(12);
    EXPECT_TRUE(kinded->Equals(TaOpSymbol(nullptr, &x, 4)));
    EXPECT_EQ(TaOpSymbol(nullptr, &x, 0).Immediate()->GetIndex(TaWord{1}), nullptr);

    Variable bare("bare", 0, false);
    // The check runs in the constructor, as the lambda does nothing but build the symbol.
    EXPECT_NE(InternalError([&] { TaOpSymbol(nullptr, &bare, 0); }).find("IsSymEAX: MemAttr not set"), std::string::npos);
}

TEST_F(TaOpTest, PrefixNormalisationAndFolding) {
    EXPECT_EQ(TaOpPrefix(TaOpPrefix::kPageShift, new TaOpConstantImm(3, 2)).Put(), "#((0x3)<<4)");
    TaOpPrefix pair(TaOpPrefix::kPagePair, new TaOpConstantImm(2, 2), new TaOpConstantImm(7, 2));
    EXPECT_EQ(pair.Put(), "#(0x2<<4) | (0x7&0x0F)");
    // Fold computes the expression: (2 << 4) | (7 & 0x0F) = 32 + 7 = 39.
    EXPECT_EQ(Text(pair.Fold()), "#39");  // 0x27
    Variable x("x", 2);
    // The operand already prints as "#LOW(x)". The prefix must drop that inner "#" and write a
    // single one in front of the whole expression.
    TaOp* low = TaOpSymbol(nullptr, &x, 0).Immediate()->GetIndex(TaByte{0});
    EXPECT_EQ(TaOpPrefix(TaOpPrefix::kPageShift, low).Put(), "#((LOW(x))<<4)");
    // Taking LOW of a LOW collapses to one level, so callers may apply the prefix without checking
    // whether it is already there.
    TaOp* inner = new TaOpPrefix(TaOpPrefix::kLow, new TaOpSymbol(nullptr, &x, 1));
    EXPECT_EQ(TaOpPrefix(TaOpPrefix::kLow, inner).Put(), "LOW(x+1)");
    // Construction accepts an unknown prefix kind and keeps it; the error is raised only when the
    // operand is printed.
    EXPECT_EQ(TaOpPrefix(9, TaOpRegister::Create(1)).AsPrefix()->PrefixKind(), 9);
    EXPECT_NE(InternalError([] { TaOpPrefix(9, TaOpRegister::Create(1)).Put(); }).find("Illegal prefix"), std::string::npos);
}

TEST_F(TaOpTest, RuntimeRoutineLabels) {
    struct Case {
        TaIntrinsic::Id id;
        const char* name;
    };
    // The table includes 16 and 139, the lowest and highest valid ids, and the loop after it tries
    // the numbers just outside, 15 and 140.
    for (const Case& c : {Case{16, "?F_ADD_L04"}, Case{139, "?SL_SHR_L03"}, Case{37, "?G_LD_GP_V2_L11"},
                          Case{92, "?C_SXT5_L01"}, Case{103, "?S_SXT13_L02"}, Case{130, "?L_SXT29_L03"}})
        EXPECT_EQ(TaOpLabel(c.id).Put(), c.name);
    for (TaIntrinsic::Id id : {15, 140})
        EXPECT_NE(InternalError([id] { TaOpLabel label(id); }).find("Illegal intrinsic"), std::string::npos) << id;

    // Each label for a routine makes its own external request and gets its own label object.
    // Equality must therefore go by routine, or two calls of routine 85 would look different.
    const int before = link_.externalRequests;
    TaOpLabel a(85), b(85);
    EXPECT_EQ(link_.externalRequests, before + 2);
    EXPECT_NE(a.Label(), b.Label());
    EXPECT_TRUE(a.Equals(b));

    BeLabel mine;
    mine.Symbol("here");
    BeLabel another;
    // Labels without a routine id are equal only when they refer to the same BeLabel.
    TaOpLabel plain(&mine), same(&mine), other(&another);
    EXPECT_TRUE(plain.Equals(same));
    EXPECT_FALSE(plain.Equals(other));
    EXPECT_EQ(Text(plain.GetIndex(TaByte{0})), "#LOW(here)");
    EXPECT_EQ(Text(plain.GetIndex(TaByte{1})), "#HIGH(here)");

    // The query looks through the immediate prefix, and answers true only if the wrapped label was
    // made from a routine id.
    EXPECT_TRUE(TaOpPrefix(TaOpPrefix::kImmediate, new TaOpLabel(16)).IsIntrinsicLabel());
    EXPECT_FALSE(TaOpPrefix(TaOpPrefix::kImmediate, new TaOpLabel(&mine)).IsIntrinsicLabel());
}

}  // namespace
}  // namespace sam8test

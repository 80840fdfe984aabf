// The code-generation actions on hand-built pattern records: the operands they form, and the
// moves they emit, assembled by quilla's engine and run in the simulator against the memory
// the C code means (the SAM8 keeps the most significant byte at the lowest address).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgLocation.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/codegen/TaFuncSupport.h"
#include "core/compiler_core/src/target/ops/test/TaOpsTestSupport.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsValue.h"

namespace opstest {
namespace {

using namespace TaResource;
using TaActions::SymbolOf;
using Strings = std::vector<std::string>;

// The registers the allocation queue hands out, in order.
std::deque<int> queue;
// An empty queue yields -1 and no failure, so an action that asks for more registers than a test
// queued goes on with register number -1. Tests that care about the exact number of requests check
// afterwards that the queue is empty, or what is left in it.
int NextQueued() {
    const int r = queue.empty() ? -1 : queue.front();
    if (!queue.empty()) queue.pop_front();
    return r;
}

// Fixture that plays the part of the matcher. It builds the node and operand records by hand,
// passes them to one action, and reads the operand or code the action left in its result record.
// Registers come from the queue in the order the action asks for them, so the order of a queue's
// entries is part of each test.
class ActionsTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        // The source is installed for the whole process. The one it replaces is kept, so that
        // TearDown can put it back and later tests do not draw from this file's queue.
        previous_ = TaActions::SetRegisterSource(&NextQueued);
        // The queue is a namespace variable, not a member: registers that the test before left
        // unused would otherwise be handed out here.
        queue.clear();
    }
    void TearDown() override {
        TaActions::SetRegisterSource(previous_);
        OpsTest::TearDown();
    }

    // A record of a node with the children's records.
    CgDerivation* Record(CgCvm* node, CgDerivation* left = nullptr, CgDerivation* right = nullptr) {
        // The record keeps the node's address as an integer in its value field. Appending to a
        // deque leaves references to the older elements valid, so the pointer returned here can be
        // linked as a child of records made later.
        records_.push_back({left, right, reinterpret_cast<std::intptr_t>(node)});
        return &records_.back();
    }
    // The same value field holds an operand here, where the overload above stores a node. Nothing
    // in the record tells which it is, so a test must pass the kind of child that the action under
    // test expects to read.
    CgDerivation* Record(TaOp* op) {
        records_.push_back({nullptr, nullptr, reinterpret_cast<std::intptr_t>(op)});
        return &records_.back();
    }
    // Reads the value field as an operand. It is meant for records an action filled with one;
    // actions that give a condition code leave a plain number there, and the tests read that
    // number from the field directly.
    static TaOp* Value(const CgDerivation& record) { return TaActions::OpOf(&record); }

    // The value is held as a signed 32-bit integer whatever node type is asked for. The fixture
    // owns the node, so it must not also be made an operand of another node; such operands are
    // created with new where they are needed.
    CgCvm* Constant(std::int32_t value, std::int32_t type = 3) {
        nodes_.push_back(std::make_unique<CgConstCvm>(type, SsValue(&int32_, value)));
        return nodes_.back().get();
    }
    // A root node the test owns (its operands go with it).
    CgCvm* Node(CgCvm* node) {
        // Only the root of a tree may be registered. An operand belongs to the node above it, and
        // registering it as well would have it deleted twice.
        nodes_.push_back(std::unique_ptr<CgCvm>(node));
        return node;
    }
    // A variable node of the variable `v`, owned by the node it is given to as an operand.
    CgCvm* VariableNode(sam8test::Variable& v, std::int32_t type = 10) {
        // The location goes to the fixture but the node does not: the caller has to make it the
        // operand of a node, or register it through Node, for it to be freed.
        locations_.push_back(std::make_unique<CgStaticLocation>(nullptr, &v, 0));
        return new CgVariableCvm(CgCvm::kVariableAddress, type, locations_.back().get(), false);
    }

    SsIntegralType int32_{32, true};
    // A container that moves its elements when it grows, such as a vector, would break the child
    // pointers between records.
    std::deque<CgDerivation> records_;
    // Locations outlive the nodes that refer to them.
    std::vector<std::unique_ptr<CgStaticLocation>> locations_;
    // Declared after the locations because members are destroyed in reverse order: the nodes go
    // first, while the locations they refer to still exist.
    std::vector<std::unique_ptr<CgCvm>> nodes_;
    TaActions::RegisterSource previous_ = nullptr;
};

// Actions that fold a constant into an operand. The symbol cases run from a table; after them one
// result record is used again and again, each action replacing the operand the one before left
// there.
TEST_F(ActionsTest, OperandsFormedFromSubTrees) {
    sam8test::Variable v("v", 1);  // a __tiny variable
    struct Case {
        const char* what;
        void (*action)(CgDerivation*, CgDerivation*);
        std::int32_t constant;
        std::int32_t offset;
    };
    // The sum keeps only the constant's low byte: 0x1234 gives 0x34. The signed form then reads
    // that byte as signed, so 200 becomes 200 - 256 = -56, while the unsigned and the immediate
    // forms keep 200.
    const Case offsets[] = {
        {"unsigned offset 200", &TaSymbolOffset, 200, 200},
        {"offset from the low byte only", &TaSymbolOffset, 0x1234, 0x34},
        {"signed offset", &TaSymbolSignedOffset, 200, -56},
        {"immediate with offset", &TaSymbolImmOffset, 200, 200},
    };
    for (const Case& c : offsets) {
        CgCvm* variable = VariableNode(v);
        // The cast is built in every case, also for the actions that do not look at it, because it
        // owns the variable node that those actions are given directly.
        CgCvm* cast = Node(new CgCvm(33, 14, variable));
        // The signed form matches an addition whose left operand is a conversion, so it gets the
        // record of the cast and finds the variable below it. The other two get the variable
        // itself.
        CgDerivation* left = c.action == &TaSymbolSignedOffset ? Record(cast) : Record(variable);
        CgDerivation result{};
        c.action(Record(Node(new CgCvm(56, 14)), left, Record(Constant(c.constant))), &result);
        const TaOp* op = Value(result);
        // The immediate form gives the symbol's address as a value, the others the memory at that
        // address. They are different operand classes, so each must be asked for through its own
        // accessor.
        const TaOpSymbol* symbol = c.action == &TaSymbolImmOffset ? op->AsSymbolImm() : op->AsSymbol();
        ASSERT_NE(symbol, nullptr) << c.what;
        EXPECT_EQ(symbol->Offset(), c.offset) << c.what;
        // The expected memory kind is the 14 given to the cast and the sum. The variable node
        // below carries 10, so an operand that took its kind from the variable would fail here.
        if (c.action == &TaSymbolSignedOffset) EXPECT_EQ(op->GetMemoryKind(), 14) << c.what;
    }

    CgDerivation result{};
    TaIndirectOffset(Record(Node(new CgCvm(56, 10)), Record(Reg(RR(4))), Record(Constant(-2))), &result);
    const TaOpRegisterIndirect* indirect = Value(result)->AsRegisterIndirect();
    ASSERT_NE(indirect, nullptr);
    // Unlike the symbol offsets above, the offset from a register pointer keeps its sign: -2 stays
    // -2 and is not cut to 254.
    EXPECT_EQ(indirect->Offset(), -2);
    EXPECT_EQ(indirect->GetMemoryKind(), 10);

    // The record passed in is the operand's own, with no node above it: the action needs just the
    // register to form the pointer.
    TaIndirectThrough(Record(Reg(RR(6))), &result);
    EXPECT_EQ(Value(result)->Put(), "@RR6");
    TaNarrowWord0Of4(Record(Node(new CgCvm(201, 4)), Record(Reg(24))), &result);
    EXPECT_EQ(Value(result)->Put(), TaOpRegister(WordOf(24, 0)).Put());
    // Narrowing takes the least significant part of the register. A pair has its most significant
    // byte in the lower register, so the low byte of RR8 is R9, and the low word of the four-byte
    // register 24 is its word 0.
    TaNarrowByte0Of2(Record(Node(new CgCvm(201, 2)), Record(Reg(RR(8)))), &result);
    EXPECT_EQ(Value(result)->Put(), "R9");
}

// The pointer made from a two-byte address takes one queued register and emits one move.
TEST_F(ActionsTest, APointerFromAnAddressValueTakesOneRegisterAndOneMove) {
    TaGlobalState::Instance().coreFamily = 2;
    // One byte register is queued for an address of two bytes. The result is therefore expected in
    // the paged form, with a single LD for the byte that the pointer register takes.
    queue = {R(6)};
    CgDerivation result{};
    TaIndirectFromAddress(Record(Reg(RR(4))), &result);
    EXPECT_TRUE(queue.empty());
    const TaOpRegisterIndirect* pointer = Value(result)->AsRegisterIndirect();
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->GetForm(), TaOpRegisterIndirect::kPaged);
    EXPECT_EQ(Mnemonics(Finish()), (Strings{"LD"}));
}

// Loads and stores of 1, 2 and 4 bytes through a pointer into the register file, run against
// the bytes in memory: the value's most significant byte lies at the pointer's address.
TEST_F(ActionsTest, LoadsAndStoresMoveTheBigEndianBytesThePointerNames) {
    struct Width {
        int size;
        void (*load)(CgDerivation*, CgDerivation*);
        void (*store)(CgDerivation*, CgDerivation*);
        // The register serves both directions: it is the destination queued for the load and the
        // source operand of the store.
        std::int32_t reg;
    };
    const Width widths[] = {{1, &TaLoad1, &TaStore1, R(3)}, {2, &TaLoad2, &TaStore2, RR(4)}, {4, &TaLoad4, &TaStore4, 24}};
    const std::uint32_t value = 0x8A5B3C1D;
    for (const Width& w : widths) {
        // Four bytes are a case of their own because shifting a 32-bit 1 by 32 is undefined in
        // C++. For two bytes the formula gives (1 << 16) - 1 = 0xFFFF.
        const std::uint32_t mask = w.size == 4 ? 0xFFFFFFFF : (1u << (8 * w.size)) - 1;
        // load: reg := *R(8)
        NewFunction();
        queue = {w.reg};
        CgDerivation loaded{};
        CgCvm* pointer = new CgCvm(47, 10);
        // The pointer in R8 is passed as a finished operand in the left record. The pointer node
        // inside the load is there to give the access its type, 10.
        w.load(Record(Node(new CgIndCvm(47, 3, 0, nullptr, pointer)), Record(TaOpRegister(R(8)).Indirect())), &loaded);
        ASSERT_EQ(Value(loaded)->Put(), TaOpRegister(w.reg).Put());
        std::vector<std::uint8_t> code = Bytes(Finish());
        {
            Machine m(code);
            m.Byte(R(8)) = 0x20;
            // Lays the value's low bytes out with the most significant first. With a size of 2, k
            // = 0 shifts by 8 and stores 0x3C at 20h, and k = 1 stores 0x1D at 21h, so the load
            // must give 0x3C1D.
            for (int k = 0; k < w.size; ++k) m.state.Pages()[0x20 + k] = static_cast<std::uint8_t>(value >> (8 * (w.size - 1 - k)));
            ASSERT_TRUE(m.Run());
            EXPECT_EQ(m.Get(w.reg, w.size), value & mask) << "load " << w.size;
        }
        // store: *R(8) := reg
        NewFunction();
        // A store used as a statement has no value, and the result record is null. The store
        // actions must therefore not write to it.
        w.store(Record(Node(new CgIndCvm(48, 3, 0, nullptr, new CgCvm(47, 10))), Record(TaOpRegister(R(8)).Indirect()),
                       Record(Reg(w.reg))),
                nullptr);
        code = Bytes(Finish());
        Machine m(code);
        m.Byte(R(8)) = 0x20;
        // The whole 32-bit value is offered for each width. Only the low bytes fit the register,
        // and the comparison below masks the expected value in the same way.
        m.Set(w.reg, w.size, value);
        ASSERT_TRUE(m.Run());
        std::uint32_t stored = 0;
        // Reads the bytes back from the lowest address up, each step pushing the earlier ones
        // left, so the byte at 20h ends as the most significant.
        for (int k = 0; k < w.size; ++k) stored = stored << 8 | m.state.Pages()[0x20 + k];
        EXPECT_EQ(stored, value & mask) << "store " << w.size;
    }
}

TEST_F(ActionsTest, AVolatileStoreCarriesTheNodesAccessFlagsIntoItsDestination) {
    // The 1 in the third argument sets the node's access flags, which the other loads and stores
    // of these tests leave at 0. The pointer operand itself starts without flags.
    CgDerivation* store = Record(Node(new CgIndCvm(48, 3, 1, nullptr, new CgCvm(47, 12))),
                                 Record(TaOpRegister(RR(6)).IndirectOffset(0, 12)), Record(Reg(RR(4))));
    // Taken before the action runs, so that the check below looks at the very operand the store
    // was given and not at a copy the store may have made for its destination.
    TaOp* pointer = Value(*store->left);
    TaStore2(store, nullptr);
    EXPECT_EQ(pointer->RawAccessFlags(), 0);  // the child's operand is left as it was
    // With access flags the two-byte store through a plain pointer takes two LDE, not LDEPI.
    EXPECT_EQ(Mnemonics(Finish()), (Strings{"LDE", "LDE", "SB0"}));
}

TEST_F(ActionsTest, RegisterConversionsComputeTheCResult) {
    // The values lie on both sides of the sign changes of a byte and a word. Those wider than the
    // source register are cut when it is set: 0x12345678 enters a two-byte source as 0x5678.
    const std::uint32_t values[] = {0, 1, 0x7F, 0x80, 0x7FFF, 0x8000, 0xFFFF, 0x12345678, 0xFEDC8001};
    struct Case {
        void (*action)(CgDerivation*, CgDerivation*);
        std::int32_t from;
        int fromSize;
        std::int32_t to;
        int toSize;
        // The C meaning of the conversion, applied to the value as the source register holds it.
        // Its result is masked to the destination's size before it is compared.
        std::uint32_t (*c)(std::uint32_t);
    };
    // Widening copies the sign into the upper word: 0x8000 must give 0xFFFF8000 and 0x7FFF must
    // give 0x00007FFF. The narrowing cases just drop the upper part, whatever its sign.
    const Case cases[] = {
        {&TaWiden16To32, RR(8), 2, 25, 4, [](std::uint32_t v) { return static_cast<std::uint32_t>(static_cast<std::int16_t>(v)); }},
        {&TaNarrow16To8, RR(8), 2, R(3), 1, [](std::uint32_t v) { return v & 0xFF; }},
        {&TaNarrow32To16, 24, 4, RR(4), 2, [](std::uint32_t v) { return v & 0xFFFF; }},
    };
    for (const Case& c : cases) {
        NewFunction();
        queue = {c.to};
        CgDerivation result{};
        c.action(Record(Node(new CgCvm(200, 5)), Record(Reg(c.from))), &result);
        EXPECT_EQ(Value(result)->Put(), TaOpRegister(c.to).Put());
        const std::vector<std::uint8_t> code = Bytes(Finish());
        // The code is assembled once for each conversion and then run on a fresh machine for each
        // value, so nothing left in a register by one run can help the next.
        for (std::uint32_t v : values) {
            Machine m(code);
            m.Set(c.from, c.fromSize, v);
            ASSERT_TRUE(m.Run());
            const std::uint32_t mask = c.toSize == 4 ? 0xFFFFFFFF : (1u << (8 * c.toSize)) - 1;
            EXPECT_EQ(m.Get(c.to, c.toSize), c.c(v & ((c.fromSize == 4) ? 0xFFFFFFFF : 0xFFFF)) & mask) << v;
        }
    }
}

// A three-byte constant keeps its top byte in byte 0 of the register group.
TEST_F(ActionsTest, ThreeByteConstantsLoadTheirTopByteIntoByteZero) {
    for (std::uint32_t c : {0x000000u, 0x010203u, 0x12FF80u}) {
        NewFunction();
        queue = {28};
        CgDerivation result{};
        TaConstant3(Record(Constant(static_cast<std::int32_t>(c), 48)), &result);
        const std::vector<std::uint8_t> code = Bytes(Finish());
        Machine m(code);
        ASSERT_TRUE(m.Run());
        // The three bytes do not lie in order of weight. For 0x12FF80, byte 0 is 0x12, byte 1 is
        // the lowest byte 0x80 and byte 2 is the middle byte 0xFF.
        EXPECT_EQ(m.Byte(ByteOf(28, 0)), (c >> 16) & 0xFF) << c;
        EXPECT_EQ(m.Byte(ByteOf(28, 1)), c & 0xFF) << c;
        EXPECT_EQ(m.Byte(ByteOf(28, 2)), (c >> 8) & 0xFF) << c;
    }
}

// A conditional branch whose taken path sets R0 to 1 and whose fall-through sets it to 0:
// `branch` gets the record of a jump node to the taken label.
class BranchTest : public ActionsTest {
protected:
    // Builds a whole function around the emitted branch and returns its bytes. After the branch
    // comes the fall-through path, R0 := 0 and a jump to the end; then the taken label with R0 :=
    // 1. A test runs the bytes and reads R0 to see which way the branch went.
    template <class Emit>
    std::vector<std::uint8_t> Branch(Emit branch) {
        BeLabel* taken = new BeLabel;
        BeLabel* done = new BeLabel;
        // The target and the jump live on the stack, and records made inside the callback keep
        // pointing at them. Such records must not be used once Branch has returned.
        CgLabelCvm target(51, taken);
        CgJumpCvm jump(CgCvm::kJumpIfTrue, 51, &target, nullptr);
        // The callback has to emit its code here, ahead of both loads of R0, as the branch must be
        // the code that decides which of them is reached.
        branch(&jump);
        TaSupport::Emit(new TaInstrSet::LD(Reg(R(0)), Imm(0, 2)));
        TaSupport::Emit(new TaInstrSet::JMP(new TaOpLabel(done)));
        Label(taken);
        TaSupport::Emit(new TaInstrSet::LD(Reg(R(0)), Imm(1, 2)));
        Label(done);
        // Both paths meet at this instruction, so the end label has code to stand in front of.
        TaSupport::Emit(new TaInstrSet::NOP());
        // The listing is kept for tests that look at the mnemonics as well as at the outcome. Each
        // call of Branch replaces it.
        lines_ = Finish();
        return Bytes(lines_);
    }
    // The record of a comparison: its code and the two compared operands.
    CgDerivation* Comparison(std::uint32_t code, TaOp* left, TaOp* right) {
        // The value field holds the comparison's code as a plain number here, neither a node nor
        // an operand. The two sides hang below it as operand records.
        records_.push_back({Record(left), Record(right), static_cast<std::intptr_t>(code)});
        return &records_.back();
    }
    std::vector<std::string> lines_;
};

// Zero, one and the values next to the sign changes of one, two and four bytes. For two-byte
// operands the last three shrink to 0x5678, 0 and 0xFFFF.
const std::uint32_t kOperands[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x12345678, 0x80000000, 0xFFFFFFFF};

// The C relation that stands for each condition code. Codes without a case of their own fall to
// the default, unsigned greater or equal, which is what 109 means; a test that uses a further code
// must add it here first.
bool Holds(std::uint32_t code, std::uint32_t a, std::uint32_t b, int size) {
    // Sign-extends from two bytes or takes all four. With size 2, 0x8000 becomes -32768, so it is
    // less than 1 under code 102 but not under 103. One-byte operands are not sign-extended, so
    // use them with equality and the unsigned codes.
    auto s = [size](std::uint32_t v) {
        return size == 2 ? static_cast<std::int32_t>(static_cast<std::int16_t>(v)) : static_cast<std::int32_t>(v);
    };
    switch (code) {
        case 100: return a == b;
        case 101: return a != b;
        case 102: return s(a) < s(b);
        case 103: return a < b;
        case 108: return s(a) >= s(b);
        default: return a >= b;
    }
}

// Equality by compare-and-jump and order by subtraction, jumping on true and on false, for
// 2- and 4-byte operands, against the C relation.
TEST_F(BranchTest, ComparisonBranchesAreTakenExactlyWhenTheRelationHolds) {
    struct Case {
        void (*action)(CgDerivation*, CgDerivation*);
        std::uint32_t code;
        int size;
        // False for the actions that jump when the relation fails. R0 must be 1 exactly when the
        // relation's truth equals this flag.
        bool onTrue;
    };
    const Case cases[] = {
        {&TaCompareJump2, 100, 2, true},    {&TaCompareJumpNot2, 100, 2, false}, {&TaCompareJump4, 101, 4, true},
        {&TaCompareJumpNot4, 101, 4, false}, {&TaSubtractJump2, 102, 2, true},    {&TaSubtractJumpNot2, 103, 2, false},
        {&TaSubtractJump4, 108, 4, true},    {&TaSubtractJumpNot4, 109, 4, false},
    };
    for (const Case& c : cases) {
        NewFunction();
        const std::int32_t a = c.size == 2 ? RR(4) : 24, b = c.size == 2 ? RR(6) : 25;
        // The branch is assembled once per case, and the 121 pairs of operand values then run
        // through the same bytes.
        const std::vector<std::uint8_t> code = Branch([&](CgCvm* jump) {
            c.action(Record(jump, Comparison(c.code, Reg(a), Reg(b))), nullptr);
        });
        for (std::uint32_t x : kOperands)
            for (std::uint32_t y : kOperands) {
                const std::uint32_t mask = c.size == 2 ? 0xFFFF : 0xFFFFFFFF;
                Machine m(code);
                m.Set(a, c.size, x);
                m.Set(b, c.size, y);
                ASSERT_TRUE(m.Run());
                // For the equality code 100 with a jump on false, equal operands make Holds true
                // and onTrue false. The two differ, so the branch must fall through and leave 0 in
                // R0.
                EXPECT_EQ(m.Byte(R(0)) == 1, Holds(c.code, x & mask, y & mask, c.size) == c.onTrue)
                    << "code " << c.code << " size " << c.size << " " << x << ", " << y;
            }
    }
}

// Tests against zero: a temporary is ORed into its byte 0; a register variable is collected in
// a scratch register and left intact.
TEST_F(BranchTest, ZeroTestsBranchOnTheWholeValue) {
    struct Case {
        void (*action)(CgDerivation*, CgDerivation*);
        int size;
        bool onZero;
        // Set for the actions that collect the bytes in a scratch register. The others may destroy
        // the value they test, so its survival is checked only where this is true.
        bool keepsValue;
    };
    const Case cases[] = {{&TaZeroJump4, 4, true, false},        {&TaNonZeroJump4, 4, false, false},
                          {&TaZeroJumpScratch4, 4, true, true},  {&TaNonZeroJumpScratch4, 4, false, true},
                          {&TaZeroJump2, 2, true, false},        {&TaNonZeroJump2, 2, false, false}};
    for (const Case& c : cases) {
        NewFunction();
        queue = {R(3)};
        const std::int32_t reg = c.size == 2 ? RR(4) : 24;
        const std::vector<std::uint8_t> code =
            Branch([&](CgCvm* jump) { c.action(Record(jump, Comparison(100, Reg(reg), Imm(0))), nullptr); });
        // The values 1, 100h, 10000h and 80000000h set a single bit, each in a different byte: a
        // test that left out one of the four bytes would take one of them for zero. For two bytes
        // the last two of these are cut to 0 and serve as further zero cases.
        for (std::uint32_t x : {0u, 1u, 0x100u, 0x10000u, 0x80000000u, 0xFFFFFFFFu}) {
            const std::uint32_t v = c.size == 2 ? x & 0xFFFF : x;
            Machine m(code);
            m.Set(reg, c.size, v);
            ASSERT_TRUE(m.Run());
            EXPECT_EQ(m.Byte(R(0)) == 1, (v == 0) == c.onZero) << c.size << " " << v;
            if (c.keepsValue) EXPECT_EQ(m.Get(reg, c.size), v);
        }
    }
}

TEST_F(BranchTest, TwoBitsCompareThroughAClearedScratchRegister) {
    for (bool equal : {true, false}) {
        NewFunction();
        queue = {R(3)};
        const std::vector<std::uint8_t> code = Branch([&](CgCvm* jump) {
            // The action writes a condition code, not an operand, into this local record. The code
            // is then copied into a record without children, which is the form the conditional
            // jump is given.
            CgDerivation condition{};
            CgDerivation* bits = Record(Node(new CgCvm(19, 2)), Record(TaOpRegister(R(4)).Bit(2)),
                                        Record(TaOpRegister(R(5)).Bit(6)));
            (equal ? TaBitsEqual : TaBitsDiffer)(bits, &condition);
            records_.push_back({nullptr, nullptr, condition.value});
            TaJumpIfTrue(Record(jump, &records_.back()), nullptr);
        });
        EXPECT_EQ(Mnemonics(lines_).front(), "CLR");
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                Machine m(code);
                // The compared bits are bit 2 of R4 and bit 6 of R5. The constants set other bits
                // of the same bytes, so R4 is 0x11 or 0x15 and R5 is 0x02 or 0x42, and a
                // comparison that let a neighbouring bit through would go wrong.
                m.Byte(R(4)) = static_cast<std::uint8_t>(a << 2 | 0x11);
                m.Byte(R(5)) = static_cast<std::uint8_t>(b << 6 | 0x02);
                ASSERT_TRUE(m.Run());
                EXPECT_EQ(m.Byte(R(0)) == 1, (a == b) == equal) << a << " " << b;
            }
    }
}

TEST_F(ActionsTest, ConditionCodesOfComparisonPatterns) {
    struct Case {
        void (*action)(CgDerivation*, CgDerivation*);
        std::int32_t kind, type;
        std::uint32_t code;
    };
    // The code depends on the node's type as well as on its kind. Kind 34 with type 3 gives 102,
    // signed less-than in Holds, and kind 35 with type 4 gives 109, unsigned greater or equal.
    // With the operands swapped, the same node of kind 34 gives 106 instead of 102.
    const Case cases[] = {{&TaEqualCondition, 36, 3, 100},   {&TaNotEqualCondition, 37, 3, 101},
                          {&TaOrderedCondition, 34, 3, 102}, {&TaOrderedCondition, 35, 4, 109},
                          {&TaSwappedCondition, 34, 3, 106}, {&TaSwappedCondition, 35, 6, 105}};
    for (const Case& c : cases) {
        CgDerivation result{};
        // The operands are nodes of the comparison only. The child records stay null, so these
        // actions must work from the node alone.
        c.action(Record(Node(new CgCvm(c.kind, c.type, new CgCvm(47, c.type), new CgCvm(47, c.type)))), &result);
        EXPECT_EQ(static_cast<std::uint32_t>(result.value), c.code) << c.kind << " " << c.type;
    }
}

// ((x >> 3) & 1) of a byte variable tests bit 3: TM x, #8.
TEST_F(ActionsTest, AShiftedBitOfAVariableIsATestUnderMask) {
    sam8test::Variable v("v", 1);
    CgDerivation bit{};
    CgCvm* variable = Node(VariableNode(v));
    CgDerivation* shift = Record(Node(new CgCvm(23, 2)), Record(SymbolOf(*variable, 0)), Record(Constant(3)));
    // The shift count 3 and the mask 1 sit in two separate constants. The action has to join them
    // into one mask on the unshifted byte, 1 << 3 = 8.
    TaSymbolShiftedBit(Record(Node(new CgCvm(157, 2)), shift, Record(Constant(1))), &bit);
    CgDerivation condition{};
    TaBitTruth(&bit, &condition);
    // Code 101 is "not equal": the C truth of the bit is that the byte under the mask is not zero.
    EXPECT_EQ(static_cast<std::uint32_t>(condition.value), 101u);
    const Strings lines = Finish();
    ASSERT_FALSE(lines.empty());
    // The test instruction must come last, so that the flags it sets are still valid for whatever
    // uses the condition.
    EXPECT_EQ(lines.back().substr(0, 2), "TM");
    EXPECT_NE(lines.back().find("#8"), std::string::npos) << lines.back();
}

// CPIJE and CPIJNE take three bytes with the label as their third operand, compare a register
// with the byte at the pointer and advance the pointer.
// A comparison made a condition: two bytes are compared with CP; a loaded bit compared with 0
// or 1 is masked out of its byte in the scratch register. Either way the condition holds
// exactly when the relation does, and the scratch register is taken from the queue.
TEST_F(BranchTest, ComparisonConditionsOfBytesAndOfLoadedBits) {
    // Equality and the unsigned orders only, in keeping with Holds, which does not sign-extend
    // one-byte operands.
    const std::uint32_t codes[] = {100, 101, 103, 109};
    for (std::uint32_t code : codes) {
        NewFunction();
        queue = {R(3)};
        const std::vector<std::uint8_t> compare = Branch([&](CgCvm* jump) {
            CgDerivation condition{};
            TaCompareCondition(Comparison(code, Reg(R(4)), Reg(R(5))), &condition);
            // The condition record goes straight in as the jump's child. It is a local of the
            // callback, which is enough because the jump is emitted before the callback returns.
            TaJumpIfTrue(Record(jump, &condition), nullptr);
        });
        EXPECT_TRUE(queue.empty());
        for (std::uint32_t x : {0u, 1u, 0x7Fu, 0x80u, 0xFFu})
            for (std::uint32_t y : {0u, 0x7Fu, 0x80u, 0xFFu}) {
                Machine m(compare);
                m.Byte(R(4)) = static_cast<std::uint8_t>(x);
                m.Byte(R(5)) = static_cast<std::uint8_t>(y);
                ASSERT_TRUE(m.Run());
                EXPECT_EQ(m.Byte(R(0)) == 1, Holds(code, x, y, 1)) << "code " << code << " " << x << ", " << y;
            }
    }
    for (std::uint32_t code : {100u, 101u})
        for (std::int32_t with : {0, 1})
            for (std::int32_t bit : {0, 3, 7}) {
                NewFunction();
                queue = {R(3)};
                // The bit `bit` of the byte at 20h, compared with `with`.
                CgCvm* load = Node(new CgBitCvm(CgCvm::kBitLoad, 2, 0, bit, 1, nullptr, new CgCvm(47, 10), nullptr));
                // The left child is the operand of the byte that holds the bit. The bit's number
                // is found in the load node, not in the operand.
                CgDerivation* loaded = Record(load, Record(new TaOpConstant(0x20, 10)));
                const std::vector<std::uint8_t> branch = Branch([&](CgCvm* jump) {
                    CgDerivation condition{};
                    // The right child is the record of a constant node, where the byte comparison
                    // above had a register operand on that side.
                    records_.push_back({loaded, Record(Constant(with, 2)), static_cast<std::intptr_t>(code)});
                    TaCompareCondition(&records_.back(), &condition);
                    TaJumpIfTrue(Record(jump, &condition), nullptr);
                });
                // 0x08 has only bit 3 set and 0x81 only bits 0 and 7. With 0x00 and 0xFF this
                // shows each tested bit set and clear, both among equal and among different
                // neighbours.
                for (std::uint32_t byte : {0x00u, 0xFFu, 0x08u, 0x81u}) {
                    Machine m(branch);
                    m.state.Pages()[0x20] = static_cast<std::uint8_t>(byte);
                    ASSERT_TRUE(m.Run());
                    const bool equal = static_cast<std::int32_t>((byte >> bit) & 1) == with;
                    EXPECT_EQ(m.Byte(R(0)) == 1, code == 100 ? equal : !equal)
                        << "code " << code << " bit " << bit << " with " << with << " byte " << byte;
                    // The mask is applied to a copy in the scratch register, so the byte in memory
                    // must come through unchanged.
                    EXPECT_EQ(m.state.Pages()[0x20], byte);
                }
            }
}

TEST_F(BranchTest, CompareThroughAPointerJumpsAndAdvancesThePointer) {
    struct Case {
        void (*action)(CgDerivation*, CgDerivation*);
        // The pattern may have the register on either side of the comparison. The flag picks the
        // order of the child records; the emitted instruction must look the same for both.
        bool registerOnLeft;
        bool equal;
    };
    const Case cases[] = {{&TaPointerEqualJump, false, true},
                          {&TaPointerEqualJumpSwapped, true, true},
                          {&TaPointerDifferJump, false, false},
                          {&TaPointerDifferJumpSwapped, true, false}};
    for (const Case& c : cases) {
        NewFunction();
        const std::vector<std::uint8_t> code = Branch([&](CgCvm* jump) {
            CgDerivation* pointer = Record(TaOpRegister(R(8)).Indirect());
            CgDerivation* reg = Record(Reg(R(4)));
            c.action(c.registerOnLeft ? Record(jump, reg, pointer) : Record(jump, pointer, reg), nullptr);
        });
        const std::string mnemonic = c.equal ? "CPIJE" : "CPIJNE";
        bool found = false;
        // A match at the start of the line is enough to tell the two apart, as CPIJE is not a
        // prefix of CPIJNE.
        for (const std::string& line : lines_)
            if (line.rfind(mnemonic, 0) == 0) {
                found = true;
                EXPECT_NE(line.find("R4,@R8,"), std::string::npos) << line;
            }
        EXPECT_TRUE(found) << mnemonic;
        for (std::uint8_t x : {0x00, 0x41, 0xFF})
            for (std::uint8_t y : {0x00, 0x41, 0xFE}) {
                Machine m(code);
                m.Byte(R(8)) = 0x20;
                m.state.Pages()[0x20] = x;
                m.Byte(R(4)) = y;
                ASSERT_TRUE(m.Run());
                EXPECT_EQ(m.Byte(R(0)) == 1, (x == y) == c.equal) << mnemonic << " " << int(x) << " " << int(y);
                // The step is expected on both paths: 20h becomes 21h whether or not the jump was
                // taken.
                EXPECT_EQ(m.Byte(R(8)), 0x21) << mnemonic;
            }
    }
}

// A byte in memory updated with its new value used: INC on the memory itself for 1, a register
// round trip otherwise.
TEST_F(ActionsTest, AByteUpdateWithItsValueUsedIncrementsMemoryOrGoesThroughARegister) {
    for (std::uint32_t addend : {1u, 2u}) {
        NewFunction();
        queue = {R(3)};
        CgDerivation result{};
        TaUpdateByteInMemoryValue(Record(Node(new CgIndCvm(18, 2, 0, nullptr, new CgCvm(47, 10))),
                                         Record(new TaOpConstant(0x20, 10)), Record(Imm(addend, 2))),
                                  &result);
        const Strings lines = Finish();
        const Strings mnemonics = Mnemonics(lines);
        // An addend of 1 is expected to begin with INC on the byte in memory. For 2 the two LDs
        // are the way into the register and back to memory.
        if (addend == 1)
            EXPECT_EQ(mnemonics.front(), "INC") << lines.front();
        else
            EXPECT_EQ(std::count(mnemonics.begin(), mnemonics.end(), "LD"), 2) << addend;
        const std::vector<std::uint8_t> code = Bytes(lines);
        Machine m(code);
        // Starting at 0xFE brings out the wrap: adding 1 gives 0xFF, adding 2 gives 0x00, in
        // memory and in the register alike.
        m.state.Pages()[0x20] = 0xFE;
        ASSERT_TRUE(m.Run());
        EXPECT_EQ(m.state.Pages()[0x20], static_cast<std::uint8_t>(0xFE + addend));
        EXPECT_EQ(m.Byte(R(3)), static_cast<std::uint8_t>(0xFE + addend));
    }
}

// A page pointer in memory advanced by 5 changes its offset byte only: no carry into the page.
TEST_F(ActionsTest, APagePointerUpdateChangesTheOffsetByteOnly) {
    queue = {RR(4)};
    CgDerivation result{};
    TaOp* pointer = new TaOpConstant(0x20, 10);
    // The operand stands for both bytes of the pointer, 20h and 21h, not for the one byte at its
    // address.
    pointer->SetSize(2);
    TaUpdateOffsetByte(Record(Node(new CgIndCvm(18, 4, 0, nullptr, new CgCvm(47, 10))), Record(pointer), Record(Imm(5, 2))),
                       &result);
    const std::vector<std::uint8_t> code = Bytes(Finish());
    Machine m(code);
    m.state.Pages()[0x20] = 0x03;  // the page, most significant first
    // 0xFE + 5 is 0x103. The offset byte wraps to 0x03 and the carry is dropped, so the page stays
    // 0x03 where a 16-bit addition would have made it 0x04. The result register must show the same
    // pair, 0x0303.
    m.state.Pages()[0x21] = 0xFE;
    ASSERT_TRUE(m.Run());
    EXPECT_EQ(m.state.Pages()[0x20], 0x03);
    EXPECT_EQ(m.state.Pages()[0x21], 0x03);
    EXPECT_EQ(m.Get(RR(4), 2), 0x0303u);
}

// Post-increments of memory yield the old value and leave the new one in memory.
TEST_F(ActionsTest, PostIncrementsOfMemoryYieldTheOldValue) {
    struct Case {
        void (*action)(CgDerivation*, CgDerivation*);
        int size;
        std::int32_t kind;  // increment or decrement node
        std::int32_t reg;
    };
    const Case cases[] = {{&TaPostIncrementMemory1, 1, 49, R(3)},
                          {&TaPostIncrementMemoryWord, 2, 50, RR(4)},
                          {&TaPostIncrementMemory4, 4, 49, 24}};
    // The values make the carry or borrow stop at different bytes. 0xFF + 1 reaches the second
    // byte, 0xFFFF + 1 the third, and 0xFFFFFFFF + 1 wraps to 0; the word case counts down, so
    // there 0 becomes 0xFFFF.
    for (const Case& c : cases)
        for (std::uint32_t old : {0u, 0xFFu, 0xFFFFu, 0x12345678u, 0xFFFFFFFFu}) {
            NewFunction();
            queue = {c.reg};
            TaOp* memory = new TaOpConstant(0x20, 10);
            // The width is set on the operand by hand, to match the bytes the machine's memory is
            // given below.
            memory->SetSize(static_cast<std::uint8_t>(c.size));
            CgDerivation result{};
            c.action(Record(Node(new CgIncDecCvm(c.kind, 3, 0, 1, nullptr, new CgCvm(47, 10))), Record(memory)), &result);
            const std::vector<std::uint8_t> code = Bytes(Finish());
            const std::uint32_t mask = c.size == 4 ? 0xFFFFFFFF : (1u << (8 * c.size)) - 1;
            Machine m(code);
            for (int k = 0; k < c.size; ++k) m.state.Pages()[0x20 + k] = static_cast<std::uint8_t>(old >> (8 * (c.size - 1 - k)));
            ASSERT_TRUE(m.Run());
            std::uint32_t now = 0;
            for (int k = 0; k < c.size; ++k) now = now << 8 | m.state.Pages()[0x20 + k];
            const std::uint32_t expected = (c.kind == 49 ? old + 1 : old - 1) & mask;
            EXPECT_EQ(now, expected) << c.size << " " << old;
            // The old value must be saved before memory changes: an action that loaded the
            // register after the update would give the new one.
            EXPECT_EQ(m.Get(c.reg, c.size), old & mask) << c.size << " " << old;
        }
}

TEST_F(ActionsTest, EightBitProductsAreTheLowByteOfTheProduct) {
    // Two registers are asked for, the pair RR6 first. The result is expected in the second one,
    // R3, so the order of the queue matters.
    queue = {RR(6), R(3)};
    CgDerivation result{};
    TaMultiply8(Record(Node(new CgCvm(15, 2)), Record(Reg(R(8))), Record(Reg(R(9)))), &result);
    const std::vector<std::uint8_t> code = Bytes(Finish());
    for (int a : {0, 1, 7, 16, 200, 255})
        for (int b : {0, 3, 16, 129, 255}) {
            Machine m(code);
            m.Byte(R(8)) = static_cast<std::uint8_t>(a);
            m.Byte(R(9)) = static_cast<std::uint8_t>(b);
            ASSERT_TRUE(m.Run());
            // The cast drops the upper byte of the product, as the action must: 200 * 129 = 25800
            // is 0x64C8, and the result is 0xC8.
            EXPECT_EQ(m.Byte(R(3)), static_cast<std::uint8_t>(a * b)) << a << " * " << b;
        }
}

// A byte in R14 shifted left by 2 to 6 through MULT RR14: R15 holds the shifted byte.
TEST_F(ActionsTest, AByteShiftedByAConstantIsTheLowByteOfAProduct) {
    for (int count = 2; count <= 6; ++count) {
        NewFunction();
        // The action takes its result register from the queue while the multiplication itself
        // works on RR14. R15 has to be queued for the result operand to name the register the low
        // byte lands in.
        queue = {R(15)};
        CgDerivation result{};
        // The shift has no first operand. The action reads the count from the second one and
        // relies on the byte being in R14 already.
        CgCvm* shift = Node(new CgCvm(24, 2, nullptr, new CgConstCvm(3, SsValue(&int32_, count))));
        TaShiftByMultiply(Record(shift, Record(Reg(R(14)))), &result);
        EXPECT_EQ(Value(result)->AsRegister()->Number(), R(15));
        const std::vector<std::uint8_t> code = Bytes(Finish());
        for (int a : {0, 1, 3, 37, 128, 255}) {
            Machine m(code);
            m.Byte(R(14)) = static_cast<std::uint8_t>(a);
            ASSERT_TRUE(m.Run());
            // Bits shifted past bit 7 end up in the upper half of the product: 37 << 3 = 296
            // leaves 296 - 256 = 40 in R15.
            EXPECT_EQ(m.Byte(R(15)), static_cast<std::uint8_t>(a << count)) << a << " << " << count;
        }
    }
}

// A byte read through a two-byte pointer that lives in the register file and is stepped
// after the read (*p++, *p--): the byte comes from the memory the pointer names (external data
// or program memory), and the pointer's home then holds the stepped address, across a page.
TEST_F(ActionsTest, AByteReadThroughAPointerInMemoryThatIsSteppedAfterwards) {
    struct Case {
        std::int32_t kind;  // 49 post-increment, 50 post-decrement (its step negated)
        std::int32_t step;
        std::int32_t memory;  // what the pointer points into: 12 external data, 13 program memory
        std::uint16_t address;
        std::uint16_t after;
    };
    // The first case steps up from 12FFh to 1300h and the last one down from 2100h to 20FFh, so a
    // step that changed only the pointer's low byte would be caught.
    const Case cases[] = {
        {49, 1, 12, 0x12FF, 0x1300}, {50, -1, 12, 0x1300, 0x12FF}, {49, 1, 13, 0x2040, 0x2041},
        {50, -1, 13, 0x2100, 0x20FF},
    };
    for (const Case& c : cases) {
        NewFunction();
        // The pair is for the pointer while it is used, and R3 for the byte that is read.
        queue = {RR(8), R(3)};
        TaOp* home = new TaOpConstant(0x20, 10);
        home->SetSize(2);
        // The step node is the load's pointer operand and is freed with it, so only the load is
        // registered with the fixture.
        CgCvm* step = new CgIncDecCvm(c.kind, c.memory, 0, c.step, nullptr, new CgCvm(47, 10));
        CgCvm* load = Node(new CgIndCvm(47, 2, 0, nullptr, step));
        CgDerivation* stepped = Record(step, Record(home));
        // Replaces the node in the record with the operand of the pointer's home, as a reduction
        // of the step would have done before the load is reached. The step node can still be
        // reached through the load.
        TaActions::SetOp(stepped, home);
        CgDerivation result{};
        TaLoadPostIncrementMemory(Record(load, stepped), &result);
        EXPECT_EQ(Value(result)->Put(), "R3");
        const std::vector<std::string> lines = Finish();
        // The memory the pointer points into decides the instruction: LDC reads program memory,
        // LDE external data.
        const std::string access = c.memory == 13 ? "LDC" : "LDE";
        const Strings mnemonics = Mnemonics(lines);
        EXPECT_NE(std::find(mnemonics.begin(), mnemonics.end(), access), mnemonics.end()) << access;
        const std::vector<std::uint8_t> code = Bytes(lines);
        Machine m(code);
        m.state.Pages()[0x20] = static_cast<std::uint8_t>(c.address >> 8);
        m.state.Pages()[0x21] = static_cast<std::uint8_t>(c.address);
        const std::uint8_t wanted = 0xA7;
        const TdState::Zone zone = c.memory == 13 ? TdState::kCode : TdState::kXram;
        // The byte is placed at the address before the step. If the pointer were stepped first,
        // the read would go to the neighbouring address and miss it.
        m.state.WriteMemory(zone, c.address, 1, &wanted, nullptr);
        ASSERT_TRUE(m.Run());
        EXPECT_EQ(m.Byte(R(3)), wanted) << c.kind << " " << c.memory;
        EXPECT_EQ(m.state.Pages()[0x20] << 8 | m.state.Pages()[0x21], c.after) << c.kind << " " << c.memory;
    }
}

TEST_F(ActionsTest, ReadModifyWriteOfFourBytesInMemory) {
    // The queued register receives the new value. The same value must also reach memory, and both
    // are checked.
    queue = {24};
    TaOp* memory = new TaOpConstant(0x20, 10);
    memory->SetSize(4);
    CgDerivation result{};
    TaReadModifyWrite4(Record(Node(new CgIndCvm(19, 6, 0, nullptr, new CgCvm(47, 10))), Record(memory), Record(Reg(25))),
                       &result);
    const std::vector<std::uint8_t> code = Bytes(Finish());
    for (std::uint32_t a : {0u, 1u, 0xFFFFFFFFu, 0x80000000u, 0x00FFFF00u})
        for (std::uint32_t b : {0u, 1u, 0x01000000u, 0xFFFFFFFFu}) {
            Machine m(code);
            for (int k = 0; k < 4; ++k) m.state.Pages()[0x20 + k] = static_cast<std::uint8_t>(a >> (8 * (3 - k)));
            m.Set(25, 4, b);
            ASSERT_TRUE(m.Run());
            std::uint32_t now = 0;
            for (int k = 0; k < 4; ++k) now = now << 8 | m.state.Pages()[0x20 + k];
            // The difference is taken modulo 2 to the 32nd. For 0 - 1 the borrow runs through all
            // four bytes and gives 0xFFFFFFFF, so the bytes have to be worked from the one at the
            // highest address down.
            EXPECT_EQ(now, a - b) << a << " - " << b;
            EXPECT_EQ(m.Get(24, 4), a - b);
        }
}

// A paged variable indexed by the sum of two byte registers: the first register takes the
// second and the variable's offset byte, and the access goes through it on the variable's page.
TEST_F(ActionsTest, APagedVariableIndexedByTwoRegistersAddsBothIntoTheFirst) {
    sam8test::Variable v("v", 20);
    CgStaticLocation location(nullptr, &v, 0);
    CgCvm* sum = Node(new CgCvm(13, 20, new CgVariableCvm(CgCvm::kObjectAddress, 20, &location, false), new CgCvm(47, 2)));
    // The inner record is the sum of the variable and R4. Its left child uses the sum's own
    // operand, which already has an owner and so is not registered again.
    CgDerivation* inner = Record(sum, Record(sum->Op1()), Record(Reg(R(4))));
    CgDerivation result{};
    TaPagedIndexedSum(Record(Node(new CgCvm(13, 20)), inner, Record(Reg(R(5)))), &result);
    const TaOpRegisterIndirect* pointer = Value(result)->AsRegisterIndirect();
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->GetForm(), TaOpRegisterIndirect::kPaged);
    EXPECT_EQ(pointer->Put(), TaOpRegister(R(4)).Indirect()->Put());
    Strings adds;
    // Keeps the operands of the ADD lines only. Counting from column 3 skips the mnemonic and the
    // spaces behind it.
    for (const std::string& line : Finish())
        if (line.rfind("ADD", 0) == 0) adds.push_back(line.substr(line.find_first_not_of(' ', 3)));
    // R4 collects both parts, first the other index and then the variable's low byte, so its old
    // content is lost. The page does not enter the sum.
    EXPECT_EQ(adds, (Strings{"R4,R5", "R4,#LOW(v)"}));
}

TEST_F(ActionsTest, LeavesGiveImmediatesAndDirectAddresses) {
    CgDerivation result{};
    TaImm8(Record(Constant(-1, 1)), &result);
    ASSERT_NE(Value(result)->AsConstantImm(), nullptr);
    // A one-byte immediate keeps the low byte without its sign, so -1 reads back as 255, while the
    // kind stays the constant's own type 1.
    EXPECT_EQ(Value(result)->AsConstantImm()->Value(), 255u);
    EXPECT_EQ(Value(result)->AsConstantImm()->Kind(), 1);
    TaImm16(Record(Constant(0x1234, 3)), &result);
    EXPECT_EQ(Value(result)->AsConstantImm()->Value(), 0x1234u);
    // The two-byte immediate has kind 4 although the constant was given type 3; the one-byte form
    // above kept its type.
    EXPECT_EQ(Value(result)->AsConstantImm()->Kind(), 4);
    // A constant address plus an offset keeps the low byte of the sum and the base's type.
    TaConstSum(Record(Node(new CgCvm(56, 10)), Record(Constant(0xF0, 10)), Record(Constant(0x20, 3))), &result);
    ASSERT_NE(Value(result)->AsConstant(), nullptr);
    // 0xF0 + 0x20 = 0x110. Only the low byte 0x10 remains, with no carry into anything else.
    EXPECT_EQ(Value(result)->AsConstant()->Value(), 0x10u);
    EXPECT_EQ(Value(result)->AsConstant()->Kind(), 10);
    TaImmediateOf(Record(new TaOpConstant(0x30, 10)), &result);
    EXPECT_NE(Value(result)->AsConstantImm(), nullptr);
    TaAbsInd8(Record(new TaOpConstant(0x30, 10)), &result);
    EXPECT_EQ(Value(result)->Put(), "@0x30");
}

// The frame address takes two queued registers, the frame base and the result, and writes only
// the second.
TEST_F(ActionsTest, AFrameAddressTakesTheFrameBaseAndTheResultRegister) {
    // The third register is there to be left over: the queue must still hold R9 afterwards, which
    // shows that exactly two were taken.
    queue = {R(0), R(3), R(9)};
    CgFrameLocation location(nullptr, &function_, 0);
    location.SetFrameWords(5, 0);
    CgDerivation result{};
    TaFrameAddress(Record(Node(new CgVariableCvm(CgCvm::kVariableAddress, 3, &location, false))), &result);
    EXPECT_EQ(Value(result)->Put(), "R3");
    EXPECT_EQ(queue, std::deque<int>{R(9)});
    const std::vector<std::uint8_t> code = Bytes(Finish());
    Machine m(code);
    m.Byte(R(0)) = 0x70;  // the frame base
    ASSERT_TRUE(m.Run());
    // With the frame base at 70h the sum is 70h + 8 = 78h. The frame base is set by the test,
    // since no prologue runs here.
    EXPECT_EQ(m.Byte(R(3)), 0x70 + 5 + 2 + 1);  // the offset seen from the frame pointer
}

TEST_F(ActionsTest, ChainLoadsMoveBetweenRegisterClasses) {
    queue = {RR(12)};
    CgDerivation result{};
    // A chain load has no node of its own: the record it is given is that of the operand to copy.
    TaChainLoad2(Record(Reg(RR(4))), &result);
    EXPECT_EQ(Value(result)->Put(), "RR12");
    const std::vector<std::uint8_t> code = Bytes(Finish());
    Machine m(code);
    m.Set(RR(4), 2, 0xBEEF);
    ASSERT_TRUE(m.Run());
    EXPECT_EQ(m.Get(RR(12), 2), 0xBEEFu);
}

// A plain function with the small code model: no frame pointer, no saved registers, no autos.
class PlainFrame : public TaFunctionFrame {
public:
    bool IsInterrupt() const override { return false; }
    bool IsMonitor() const override { return false; }
    bool IsTask() const override { return false; }
    bool IsFast() const override { return false; }
    bool IsMain() const override { return true; }
    std::string Name() const override { return "f"; }
    DiSourceRange Position() const override { return DiSourceRange(); }
    bool RegisterUsed(std::int32_t) const override { return false; }
    std::vector<std::int32_t> ParameterLocations() const override { return {}; }
    std::int32_t ParameterSize() override { return 0; }
    void MarkParametersEnd() override {}
    void Allocate(std::int32_t) override {}
    std::int32_t AllocateAutoArea(std::int32_t) override { return 0; }
    void MarkFrameEnd() override {}
};

// Adds a current function, which the entry, exit and call actions work within. The frame object is
// a member, so it outlives the EndFunction call in TearDown.
class CallActionsTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        // Comes after the base set-up, and TearDown undoes the two in the opposite order.
        TaFuncSupport::BeginFunction(&frame_, nullptr);
    }
    void TearDown() override {
        TaFuncSupport::EndFunction();
        ActionsTest::TearDown();
    }

    // The registers and resources the one CALL of the function reads.
    EctBitSet CallReads() {
        // Walks the function's graph and passes over nodes that carry no instruction. It stops at
        // the first CALL, so a test may emit only one. Both callers use it before they call
        // Finish.
        for (EbkNode* node = graph_->FirstNode(); node != nullptr; node = node->Next())
            if (EbkCodeNode* code = node->AsCodeNode()) {
                auto* instruction = static_cast<TaInstr*>(code->Instruction());
                if (instruction->Code() == TaOpcode::CALL) return instruction->Read();
            }
        // Records a failure and still returns a set of full size, so that the caller can go on
        // testing bits in it.
        ADD_FAILURE() << "no CALL";
        return EctBitSet(TaResource::kCount);
    }

    PlainFrame frame_;
};

// g(char in R15, int pushed, long constant pushed): the byte stays in its register, the word
// and the four-byte constant go on the stack byte 0 first, so that each lies in memory most
// significant byte first; the callee's result comes back in R15, and the call reads exactly
// the argument register and memory.
TEST_F(CallActionsTest, ACallPassesRegisterAndStackArgumentsAndTakesItsResult) {
    sam8test::Variable g("g", 0);
    CgStaticLocation callee(nullptr, &g, 0);
    // An argument's first operand is the argument after it, so the list has to be built from its
    // end marker backwards. Its order is the register byte, the word, then the long constant.
    auto* end = new CgCvm(CgCvm::kArgumentEnd, 51);
    auto* pushedLong = new CgCvm(CgCvm::kArgument, 6, end, new CgConstCvm(6, SsValue(&int32_, 0x12345678)));
    auto* pushedWord = new CgCvm(CgCvm::kArgument, 3, pushedLong, new CgCvm(47, 3));
    auto* inRegister = new CgCvm(CgCvm::kArgument, 2, pushedWord, new CgCvm(47, 2));
    CgCvm* call = Node(new CgCvm(CgCvm::kCall, 2, new CgVariableCvm(CgCvm::kObjectAddress, 50, &callee, false), inRegister));
    call->LinkParents(nullptr);
    // The terminals are set by hand because no classification runs here. Number 49 goes with the
    // byte passed in R15, number 33 with the two arguments that are pushed.
    inRegister->SetTerminal(49);
    pushedWord->SetTerminal(33);
    pushedLong->SetTerminal(33);
    TaFunctionEntry(nullptr, nullptr);
    // The callee lies apart from the caller's code: the byte argument plus one.
    constexpr std::uint16_t kCallee = 0x400;
    std::vector<std::vector<std::uint8_t>> calleeBytes;
    std::string console;
    // The assembler gives the bytes of each instruction separately. They are joined below, before
    // they are written to the callee's address.
    ASSERT_TRUE(AssembleBytes({"INC R15", "RET"}, calleeBytes, console)) << console;

    CgDerivation list0{}, list1{}, list2{}, list3{}, result{};
    // Starts the list with a set of passed registers and resources. Its address travels in the
    // value field from one argument's record to the next until the call takes it.
    TaArgumentsStart(Record(end), &list0);
    ASSERT_NE(list0.value, 0);
    queue = {RR(6)};
    // The arguments are reduced from the last to the first. The long constant is pushed before the
    // word, and as the stack grows down, the word ends at the lower addresses in front of it.
    TaPushImmediate4(Record(pushedLong, &list0, Record(Imm(0x12345678, 6))), &list1);
    TaPush2(Record(pushedWord, &list1, Record(Reg(RR(8)))), &list2);
    TaRegisterArgument(Record(inRegister, &list2, Record(Reg(R(15)))), &list3);
    EXPECT_EQ(list3.value, list0.value);  // one set, passed on
    const EctBitSet& passed = *reinterpret_cast<const EctBitSet*>(list3.value);
    // Pushed arguments count as memory, the one in a register as that register. The work register
    // RR6, used for the constant, must not appear in the set.
    for (std::uint32_t bit = 0; bit < TaResource::kCount; ++bit)
        EXPECT_EQ(passed.Test(bit), bit == static_cast<std::uint32_t>(R(15)) || bit == TaResource::kMemory) << bit;
    // The call asks for three registers, and the result must be the last one, R15. All three have
    // to be queued for R15 to reach that request.
    queue = {24, RR(10), R(15)};
    TaCall(Record(call, Record(new TaOpConstant(kCallee, TaParst::kCode)), &list3), &result);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(Value(result)->Put(), "R15");
    const EctBitSet reads = CallReads();
    for (std::int32_t r = 0; r <= TaResource::kLastRegister; ++r) EXPECT_EQ(reads.Test(r), r == R(15)) << r;
    const Strings lines = Finish();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "; Setup parameters for call to function g"), lines.end());
    const std::vector<std::uint8_t> code = Bytes(lines);
    Machine m(code);
    std::vector<std::uint8_t> calleeCode = calleeBytes[0];
    calleeCode.insert(calleeCode.end(), calleeBytes[1].begin(), calleeBytes[1].end());
    m.state.WriteMemory(TdState::kCode, kCallee, static_cast<std::uint32_t>(calleeCode.size()), calleeCode.data(), nullptr);
    m.state.Set1()[TdState::kSpl] = 0x80;  // the stack pointer
    // The callee adds one to R15: 0x41 must come back as 0x42. That holds only if the argument
    // arrived and the result was taken from the same register.
    m.Byte(R(15)) = 0x41;
    m.Set(RR(8), 2, 0xBEEF);
    ASSERT_TRUE(m.Run());
    EXPECT_EQ(m.Byte(R(15)), 0x42);
    // Six argument bytes stay pushed until the next clean-up.
    EXPECT_EQ(m.state.Set1()[TdState::kSpl], 0x80 - 6);
    const std::vector<std::uint8_t> stack(m.state.Pages() + 0x80 - 6, m.state.Pages() + 0x80);
    EXPECT_EQ(stack, (std::vector<std::uint8_t>{0xBE, 0xEF, 0x12, 0x34, 0x56, 0x78}));
}

// A call through a pointer says so; a call without arguments passes an empty set. Every
// function records where it returns its value, 1 to 4 bytes, and the entry and exit are the
// target's prologue and epilogue.
TEST_F(CallActionsTest, IndirectCallsReturnRegistersAndTheFunctionFrame) {
    TaFunctionEntry(nullptr, nullptr);
    auto* end = new CgCvm(CgCvm::kArgumentEnd, 51);
    CgCvm* call = Node(new CgCvm(CgCvm::kCall, 51, new CgCvm(47, 12), end));
    call->LinkParents(nullptr);
    CgDerivation list{}, result{};
    TaArgumentsStart(Record(end), &list);
    queue = {24, RR(10), R(15)};
    TaCall(Record(call, Record(TaOpRegister(RR(12)).Indirect()), &list), &result);
    // With no arguments passed, the registers the call reads must be exactly the two bytes of the
    // pointer pair RR12.
    const EctBitSet reads = CallReads();
    for (std::int32_t r = 0; r <= TaResource::kLastRegister; ++r)
        EXPECT_EQ(reads.Test(r), r == TaResource::ByteOf(RR(12), 0) || r == TaResource::ByteOf(RR(12), 1)) << r;

    // -1 stands for "no return value recorded". It still holds at this point because none of the
    // return actions has run.
    EXPECT_EQ(TaGlobalState::Instance().returnRegister, -1);
    const struct {
        void (*action)(CgDerivation*, CgDerivation*);
        std::int32_t resource;
    } returns[] = {{&TaReturnValue1, R(15)}, {&TaReturnValue2, RR(14)}, {&TaReturnValue3, 28}, {&TaReturnValue4, 24}};
    for (const auto& r : returns) {
        // Both records are null: these actions may touch nothing but the global state.
        r.action(nullptr, nullptr);
        EXPECT_EQ(TaGlobalState::Instance().returnRegister, r.resource);
    }
    // The field is global. It is put back before the exit action runs, so that neither the
    // epilogue nor a later test sees the last value of the loop.
    TaGlobalState::Instance().returnRegister = -1;
    TaFunctionExit(nullptr, nullptr);
    const Strings lines = Finish();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "; Setup parameters for indirect call"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "; * Stack frame (at entry) *"), lines.end());
    Strings mnemonics = Mnemonics(lines);
    EXPECT_NE(std::find(mnemonics.begin(), mnemonics.end(), "CALL"), mnemonics.end());
    EXPECT_EQ(mnemonics.back(), "CLR");  // the epilogue's page reset before its return
    // Run only to put the listing through the assembler; the bytes themselves are not needed.
    Bytes(lines);
}

// The page register of a paged variable's address goes with its low byte when the argument is
// two bytes wide; one byte carries the low byte alone.
TEST_F(CallActionsTest, APagedAddressArgumentCarriesItsLowByteAndPage) {
    TaFunctionEntry(nullptr, nullptr);
    sam8test::Variable v("v", 20);  // a variable on a numbered page
    CgStaticLocation location(nullptr, &v, 0);
    auto* end = new CgCvm(CgCvm::kArgumentEnd, 51);
    CgCvm* call = Node(new CgCvm(CgCvm::kCall, 51, new CgCvm(47, 12), end));
    call->LinkParents(nullptr);
    CgDerivation list{}, one{}, two{};
    TaArgumentsStart(Record(end), &list);
    TaOp* address = (new TaOpSymbol(&location, &v, 0))->Immediate();
    // The argument node has no operands. The action finds the argument list and the address in the
    // child records.
    auto* narrow = Node(new CgCvm(CgCvm::kArgument, 2, nullptr, nullptr));
    narrow->SetTerminal(49);
    queue = {R(15)};
    TaPagedAddressArgument(Record(narrow, &list, Record(address)), &one);
    auto* wide = Node(new CgCvm(CgCvm::kArgument, 4, nullptr, nullptr));
    wide->SetTerminal(56);  // RR12
    queue = {RR(12)};
    // The wide form expects a conversion node between the argument and the address, hence the
    // extra record level. The address is cloned so that the two arguments do not share one
    // operand.
    TaWidePagedAddressArgument(Record(wide, &one, Record(Node(new CgCvm(199, 4)), Record(address->Clone()))), &two);
    EXPECT_TRUE(queue.empty());
    const EctBitSet& set = *reinterpret_cast<EctBitSet*>(two.value);
    EXPECT_TRUE(set.Test(R(15)));
    EXPECT_TRUE(set.Test(RR(12)));
    // The set is normally handed on to the call. No call is emitted here, so the test frees it,
    // and only once, as all the records of the list point to the same set.
    delete &set;
    const Strings lines = Finish();
    Strings loads;
    for (const std::string& line : lines)
        if (line.rfind("LD", 0) == 0) loads.push_back(line.substr(line.find_first_of(' ')));
    for (std::string& load : loads) load.erase(0, load.find_first_not_of(' '));
    // The pair takes the low byte in R13 and the page in R12, its most significant half. The
    // narrow argument has room for the low byte alone, so its load has no second part.
    EXPECT_EQ(loads, (Strings{"R15,#LOW(v)", "R13,#LOW(v)", "R12,#HIGH(v)"}));
}

// The floating-point intrinsics rewrite the IEEE single bytes of their argument in its register:
// run on the simulator against the host's own float functions, which the value's bytes share.
TEST_F(ActionsTest, FloatIntrinsicsAgreeWithTheHostsFloatFunctions) {
    // Copying the bytes gives the exact bit pattern; a cast would convert the number instead.
    const auto bits = [](float f) { std::uint32_t b; std::memcpy(&b, &f, 4); return b; };
    const auto value = [](std::uint32_t b) { float f; std::memcpy(&f, &b, 4); return f; };
    // All are normal, non-zero numbers, and scaling them by 2 to the power of -3 to 5 keeps them
    // so. Zero, infinities and denormals are not part of the comparison.
    const float values[] = {1.0f, -1.0f, 0.75f, 3.5f, -1234.5f, 1e-30f, -6.0e20f, 0.1f};
    // The argument list of the intrinsic node: the first argument in the right record, the
    // second in the right record of the left one.
    const auto call = [&](void (*action)(CgDerivation*, CgDerivation*), CgDerivation* result) {
        CgDerivation* second = Record(Node(new CgCvm(CgCvm::kArgument, 1)), nullptr, Record(Reg(R(3))));
        CgDerivation* list = Record(Node(new CgCvm(CgCvm::kArgument, 7)), second, Record(Reg(24)));
        action(Record(Node(new CgCvm(CgCvm::kIntrinsic, 7)), list), result);
    };
    struct Case {
        const char* name;
        void (*action)(CgDerivation*, CgDerivation*);
        // Two of the three functions ignore the second argument. They still run for each n, so
        // their result must not depend on R3.
        float (*host)(float, int);
    };
    const Case cases[] = {
        {"fabs", &TaFabs, [](float x, int) { return std::fabs(x); }},
        {"__dnormexp", &TaDoubleNormalizeExponent, [](float x, int) { int e; return std::frexp(x, &e); }},
        {"__daddexp", &TaDoubleAddExponent, [](float x, int n) { return std::ldexp(x, n); }},
    };
    for (const Case& c : cases) {
        NewFunction();
        CgDerivation result{};
        // Nothing is queued for these three: they change the value in register 24 itself, and a
        // request for a register would get -1.
        call(c.action, &result);
        const std::vector<std::uint8_t> code = Bytes(Finish());
        for (float x : values)
            for (int n : {-3, 0, 5}) {
                Machine m(code);
                m.Set(24, 4, bits(x));
                // Negative steps are passed in two's complement, so -3 is the byte 0xFD. For 1.0
                // the result must then be 0.125.
                m.Byte(R(3)) = static_cast<std::uint8_t>(n);
                ASSERT_TRUE(m.Run());
                EXPECT_EQ(value(m.Get(24, 4)), c.host(x, n)) << c.name << " " << x << " " << n;
            }
    }
    // __dgetexp leaves its argument and gives frexp's exponent in a byte register of its own.
    NewFunction();
    queue = {RR(8), R(3)};
    CgDerivation result{};
    call(&TaDoubleGetExponent, &result);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(Value(result)->Put(), TaOpRegister(R(3)).Put());
    const std::vector<std::uint8_t> code = Bytes(Finish());
    for (float x : values) {
        Machine m(code);
        m.Set(24, 4, bits(x));
        ASSERT_TRUE(m.Run());
        int exponent = 0;
        std::frexp(x, &exponent);
        // The exponent is a signed byte: 3.5 = 0.875 * 4 gives 2, while 1e-30 gives -99, which the
        // register holds as 0x9D.
        EXPECT_EQ(static_cast<std::int8_t>(m.Byte(R(3))), exponent) << x;
        EXPECT_EQ(m.Get(24, 4), bits(x)) << x;
    }
}

// ---- One-bit fields (the bit rules' loads, stores, copies and tests) of the byte at 20h and
// 21h, on the first core family, the SAM8 and the reduced cores (family 2, no bit
// instructions), against the C meaning: an unsigned field reads 0 or 1, a signed one 0 or -1.
class BitFieldTest : public BranchTest {
protected:
    // A bit node of bit `bit` of a byte of memory; the node owns its pointer operand.
    CgCvm* Bit(std::int32_t kind, std::int32_t bit, bool isSigned = false) {
        // The node comes back without an owner. The caller passes it to Node or At, or makes it
        // the operand of another node. A signed field gets the signed char type, which decides
        // whether a set bit reads as 1 or as -1.
        return new CgBitCvm(kind, isSigned ? TaParst::kSignedChar : TaParst::kUnsignedChar, 0, bit, 1, nullptr,
                            new CgCvm(47, 10), nullptr);
    }
    // The record of a bit node over the byte at `address`.
    CgDerivation* At(CgCvm* bit, std::uint32_t address = 0x20) {
        // Registers the node as well, so a bit that is already the operand of another node must
        // not go through here.
        return Record(Node(bit), Record(new TaOpConstant(address, 10)));
    }
    // The family is global state that decides which instructions the actions may emit. The tests
    // set it after NewFunction and before the action runs.
    void Family(std::uint32_t family) { TaGlobalState::Instance().coreFamily = family; }
    // No instruction of the reduced cores' missing bit set.
    void ExpectReducedSet(const std::vector<std::string>& lines) {
        for (const std::string& mnemonic : Mnemonics(lines))
            for (const char* absent : {"LDB", "BCP", "BITS", "BITR", "BITC", "BTJRT", "BTJRF", "BAND", "BOR", "BXOR"})
                EXPECT_NE(mnemonic, absent);
    }
    // Bits 0, 3 and 7 each appear set and clear here. 0x08 has bit 3 alone, 0x81 has bits 0 and 7,
    // and 0x5A has bit 3 set among mixed neighbours.
    static constexpr std::uint8_t kBytes[] = {0x00, 0xFF, 0x08, 0x81, 0x5A};
    static constexpr std::int32_t kBits[] = {0, 3, 7};
};

TEST_F(BitFieldTest, LoadedBitsReadAsTheFieldsValue) {
    struct Case {
        void (*action)(CgDerivation*, CgDerivation*);
        std::uint32_t family;
    };
    const Case cases[] = {{&TaLoadBitValue, 1}, {&TaLoadBitGeneral, 0}, {&TaLoadBitGeneral, 2}};
    for (const Case& c : cases)
        for (bool isSigned : {false, true})
            for (std::int32_t bit : kBits)
                for (bool inRegister : {false, true}) {
                    // The first action is tried only with the byte in memory; the general one also
                    // with the byte in a register.
                    if (inRegister && c.action == &TaLoadBitValue) continue;
                    NewFunction();
                    Family(c.family);
                    queue = {R(3)};
                    CgDerivation result{};
                    CgCvm* node = Node(Bit(CgCvm::kBitLoad, bit, isSigned));
                    c.action(Record(node, Record(inRegister ? Reg(R(4)) : new TaOpConstant(0x20, 10))), &result);
                    ASSERT_EQ(Value(result)->Put(), TaOpRegister(R(3)).Put());
                    const std::vector<std::string> lines = Finish();
                    if (c.family == 2) ExpectReducedSet(lines);
                    const std::vector<std::uint8_t> code = Bytes(lines);
                    for (std::uint8_t byte : kBytes) {
                        Machine m(code);
                        m.state.Pages()[0x20] = byte;
                        // Memory and R4 both get the byte, so the same run serves whichever of the
                        // two the case reads.
                        m.Byte(R(4)) = byte;
                        ASSERT_TRUE(m.Run());
                        const bool set = ((byte >> bit) & 1) != 0;
                        EXPECT_EQ(m.Byte(R(3)), set ? (isSigned ? 0xFF : 0x01) : 0x00)
                            << "family " << c.family << " bit " << bit << " byte " << int(byte) << " signed "
                            << isSigned << " register " << inRegister;
                    }
                }
}

TEST_F(BitFieldTest, StoredBitsChangeOnlyTheFieldsBit) {
    enum class Form { Constant, ConstantIndirect, Value, ValueUsed, Bit0 };
    for (Form form : {Form::Constant, Form::ConstantIndirect, Form::Value, Form::ValueUsed, Form::Bit0})
        for (std::uint32_t family : {0u, 1u, 2u})
            for (std::int32_t bit : kBits)
                for (std::uint32_t stored : {0x00u, 0x01u, 0xFEu, 0xFFu}) {
                    if (form == Form::Bit0 && family != 1) continue;
                    const bool constant = form == Form::Constant || form == Form::ConstantIndirect;
                    // The constant forms take the field's value as it is, so they run with 0 and 1
                    // only.
                    if (constant && stored > 1) continue;
                    NewFunction();
                    Family(family);
                    queue = {R(3)};
                    CgDerivation result{};
                    // The field is signed where the assignment's value is used, so that R5 must
                    // come back as 0xFF for a set bit and not as the value that was stored.
                    CgCvm* node = Node(Bit(CgCvm::kBitStore, bit, form == Form::ValueUsed));
                    TaOp* byte = form == Form::ConstantIndirect ? static_cast<TaOp*>(TaOpRegister(R(8)).Indirect())
                                                                : new TaOpConstant(0x20, 10);
                    CgDerivation* value =
                        constant ? Record(Constant(static_cast<std::int32_t>(stored), 2)) : Record(Reg(R(5)));
                    CgDerivation* store = Record(node, Record(byte), value);
                    switch (form) {
                    case Form::Constant: TaStoreBitConstant(store, &result); break;
                    case Form::ConstantIndirect: TaStoreBitConstantIndirect(store, &result); break;
                    case Form::Value: TaStoreBitValue(store, &result); break;
                    case Form::ValueUsed: TaStoreBitValueUsed(store, &result); break;
                    case Form::Bit0: TaStoreBit0(store, &result); break;
                    }
                    const std::vector<std::string> lines = Finish();
                    if (family == 2) ExpectReducedSet(lines);
                    const std::vector<std::uint8_t> code = Bytes(lines);
                    for (std::uint8_t before : kBytes) {
                        Machine m(code);
                        m.state.Pages()[0x20] = before;
                        // Set for every form, though only the indirect one reaches the byte
                        // through R8.
                        m.Byte(R(8)) = 0x20;
                        m.Byte(R(5)) = static_cast<std::uint8_t>(stored);
                        ASSERT_TRUE(m.Run());
                        const std::uint8_t mask = static_cast<std::uint8_t>(1u << bit);
                        // Only the field's own bit may change. Storing 0xFE into bit 3 of 0xFF
                        // gives 0xF7; storing 0xFF into bit 0 of 0x08 gives 0x09.
                        const std::uint8_t expected =
                            static_cast<std::uint8_t>((stored & 1) != 0 ? (before | mask) : (before & ~mask));
                        EXPECT_EQ(m.state.Pages()[0x20], expected)
                            << "form " << static_cast<int>(form) << " family " << family << " bit " << bit << " stored "
                            << stored << " before " << int(before);
                        // The assignment's value is the field's: 0 or -1 for the signed field.
                        if (form == Form::ValueUsed) EXPECT_EQ(m.Byte(R(5)), (stored & 1) != 0 ? 0xFF : 0x00);
                    }
                }
}

TEST_F(BitFieldTest, CopiedBitsTakeTheSourceBitItsNegationOrItsComplement) {
    // Negation (11) keeps a one-bit value (-1 is 1 in one bit), complement (12) inverts it.
    for (std::int32_t operation : {0, 11, 12})
        for (std::uint32_t family : {0u, 2u})
            for (std::uint32_t source : {0x20u, 0x21u})
                for (std::int32_t from : kBits)
                    for (std::int32_t to : kBits) {
                        NewFunction();
                        Family(family);
                        queue = {R(3), R(4)};
                        CgDerivation result{};
                        CgDerivation* destination =
                            Record(Node(Bit(CgCvm::kBitStore, to)), Record(new TaOpConstant(0x20, 10)));
                        CgDerivation* bit = At(Bit(CgCvm::kBitLoad, from), source);
                        if (operation == 0) {
                            // The destination record was made before its value was known. A new
                            // record joins its node and address with the value, and the node keeps
                            // its single owner.
                            TaCopyBit(Record(TaActions::NodeOf(destination), destination->left, bit), &result);
                        } else {
                            CgDerivation* op = Record(Node(new CgCvm(operation, 2)), bit);
                            TaCopyBitNegated(Record(TaActions::NodeOf(destination), destination->left, op), &result);
                        }
                        EXPECT_TRUE(queue.empty());
                        const std::vector<std::string> lines = Finish();
                        if (family == 2) ExpectReducedSet(lines);
                        const std::vector<std::uint8_t> code = Bytes(lines);
                        for (std::uint8_t d : kBytes)
                            for (std::uint8_t s : kBytes) {
                                Machine m(code);
                                m.state.Pages()[0x20] = d;
                                if (source == 0x21) m.state.Pages()[0x21] = s;
                                ASSERT_TRUE(m.Run());
                                // When source and destination share the byte, s plays no part.
                                // With d = 0x08, copying bit 3 to bit 0 gives 0x09, and
                                // complementing bit 3 onto itself gives 0x00.
                                const std::uint8_t in = source == 0x21 ? s : d;
                                bool value = ((in >> from) & 1) != 0;
                                if (operation == 12) value = !value;
                                const std::uint8_t mask = static_cast<std::uint8_t>(1u << to);
                                EXPECT_EQ(m.state.Pages()[0x20], value ? (d | mask) : (d & ~mask) & 0xFF)
                                    << "operation " << operation << " family " << family << " source " << source
                                    << " from " << from << " to " << to << " bytes " << int(d) << " " << int(s);
                            }
                    }
}

TEST_F(BitFieldTest, BitLogicStoresTheAndOrOrExclusiveOrOfTwoBits) {
    Family(1);
    const std::pair<std::int32_t, const char*> operations[] = {{27, "BAND"}, {28, "BOR"}, {29, "BXOR"}};
    for (const auto& [kind, mnemonic] : operations)
        for (std::int32_t from : kBits) {
            NewFunction();
            Family(1);
            CgDerivation result{};
            CgDerivation* destination = Record(Node(Bit(CgCvm::kBitStore, 5)), Record(new TaOpConstant(0x20, 10)));
            CgDerivation* op =
                Record(Node(new CgCvm(kind, 2)), Record(Reg(R(5))), At(Bit(CgCvm::kBitLoad, from), 0x21));
            TaStoreBitLogic(Record(TaActions::NodeOf(destination), destination->left, op), &result);
            const std::vector<std::string> lines = Finish();
            const Strings mnemonics = Mnemonics(lines);
            EXPECT_NE(std::find(mnemonics.begin(), mnemonics.end(), mnemonic), mnemonics.end()) << mnemonic;
            const std::vector<std::uint8_t> code = Bytes(lines);
            for (int a = 0; a < 2; ++a)
                for (std::uint8_t s : kBytes) {
                    Machine m(code);
                    // Bit 5 is clear in 0x5A, so a result of 1 must give 0x7A and a result of 0
                    // must leave the byte as it is.
                    m.state.Pages()[0x20] = 0x5A;
                    m.state.Pages()[0x21] = s;
                    // Only bit 0 of the register is the left operand. Bit 4 is set to show that
                    // the rest of the register does not count.
                    m.Byte(R(5)) = static_cast<std::uint8_t>(0x10 | a);
                    ASSERT_TRUE(m.Run());
                    const int b = (s >> from) & 1;
                    const int v = kind == 27 ? (a & b) : kind == 28 ? (a | b) : (a ^ b);
                    EXPECT_EQ(m.state.Pages()[0x20], v != 0 ? 0x7A : 0x5A) << mnemonic << " " << a << " " << int(s);
                }
        }
}

// A bit test's jump is taken exactly when the jump's kind, its comparison (equal or not) and the
// constant compared with (0 or 1) say so for the bit's value.
TEST_F(BitFieldTest, BitTestJumpsAreTakenExactlyWhenTheComparisonSaysSo) {
    for (std::int32_t jumpKind : {6, 7})
        for (std::int32_t comparison : {36, 37})
            for (std::int32_t with : {0, 1})
                for (std::int32_t bit : kBits) {
                    NewFunction();
                    Family(1);
                    queue = {R(3)};
                    const std::vector<std::uint8_t> code = Branch([&](CgCvm* jump) {
                        CgCvm* tested = Bit(CgCvm::kBitLoad, bit);
                        auto* compared = new CgCvm(comparison, 2, tested, new CgConstCvm(2, SsValue(&int32_, with)));
                        // The jump that Branch makes has no condition, so a new one is built with
                        // the comparison and the same target label. It is a local, and the action
                        // has to run before the callback ends.
                        CgJumpCvm real(jumpKind, 51, static_cast<CgJumpCvm*>(jump)->Target(), compared);
                        CgDerivation* bitRecord = Record(tested, Record(new TaOpConstant(0x20, 10)));
                        TaJumpOnMemoryBit(Record(&real, Record(compared, bitRecord, Record(compared->Op2()))), nullptr);
                    });
                    for (std::uint8_t byte : kBytes) {
                        Machine m(code);
                        m.state.Pages()[0x20] = byte;
                        ASSERT_TRUE(m.Run());
                        const int value = (byte >> bit) & 1;
                        const bool condition = comparison == 36 ? value == with : value != with;
                        // Kind 6 jumps when the comparison is true, kind 7 when it is false. For
                        // kind 7, "not equal" and 0, a set bit makes the comparison true, so the
                        // branch falls through.
                        EXPECT_EQ(m.Byte(R(0)) == 1, jumpKind == 6 ? condition : !condition)
                            << "jump " << jumpKind << " comparison " << comparison << " with " << with << " bit " << bit
                            << " byte " << int(byte);
                    }
                }
}

TEST_F(BitFieldTest, TwoFieldBitsCompareEqualWhenTheyAreEqual) {
    for (std::uint32_t family : {0u, 2u})
        for (std::uint32_t code : {100u, 101u})
            for (std::int32_t left : kBits)
                for (std::int32_t right : kBits) {
                    NewFunction();
                    Family(family);
                    queue = {R(3), R(4)};
                    const std::vector<std::uint8_t> branch = Branch([&](CgCvm* jump) {
                        CgDerivation condition{};
                        // The two bits come from different bytes, 20h and 21h, and often from
                        // different positions, so they cannot be compared without being brought to
                        // a common place first.
                        records_.push_back({At(Bit(CgCvm::kBitLoad, left)), At(Bit(CgCvm::kBitLoad, right), 0x21),
                                            static_cast<std::intptr_t>(code)});
                        TaCompareBits(&records_.back(), &condition);
                        records_.push_back({nullptr, nullptr, static_cast<std::intptr_t>(code)});
                        TaJumpIfTrue(Record(jump, &records_.back()), nullptr);
                    });
                    if (family == 2) ExpectReducedSet(lines_);
                    for (std::uint8_t a : kBytes)
                        for (std::uint8_t b : kBytes) {
                            Machine m(branch);
                            m.state.Pages()[0x20] = a;
                            m.state.Pages()[0x21] = b;
                            ASSERT_TRUE(m.Run());
                            // Bit 3 of 0x08 and bit 0 of 0x81 are both 1 and count as equal,
                            // though the bytes and the positions differ. Code 100 must then jump
                            // and code 101 must not.
                            const bool equal = ((a >> left) & 1) == ((b >> right) & 1);
                            EXPECT_EQ(m.Byte(R(0)) == 1, code == 100 ? equal : !equal)
                                << "family " << family << " bits " << left << " " << right << " bytes " << int(a) << " "
                                << int(b);
                        }
                }
}

}  // namespace
}  // namespace opstest

// The code-generation actions on hand-built pattern records: the operands they form, and the
// moves they emit, assembled by quilla's engine and run in the simulator against the memory
// the C code means (the SAM8 keeps the most significant byte at the lowest address).
#include <deque>

#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgLocation.h"
#include "core/compiler_core/src/sam8/actions/TaActionSupport.h"
#include "core/compiler_core/src/sam8/actions/TaActions.h"
#include "core/compiler_core/src/target/ops/test/TaOpsTestSupport.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsValue.h"

namespace opstest {
namespace {

using namespace TaResource;
using Strings = std::vector<std::string>;

// The registers the allocation queue hands out, in order.
std::deque<int> queue;
int NextQueued() {
    const int r = queue.empty() ? -1 : queue.front();
    if (!queue.empty()) queue.pop_front();
    return r;
}

class ActionsTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        previous_ = TaActions::SetRegisterSource(&NextQueued);
        queue.clear();
    }
    void TearDown() override {
        TaActions::SetRegisterSource(previous_);
        OpsTest::TearDown();
    }

    // A record of a node with the children's records.
    CgDerivation* Record(CgCvm* node, CgDerivation* left = nullptr, CgDerivation* right = nullptr) {
        records_.push_back({left, right, reinterpret_cast<std::intptr_t>(node)});
        return &records_.back();
    }
    CgDerivation* Record(TaOp* op) {
        records_.push_back({nullptr, nullptr, reinterpret_cast<std::intptr_t>(op)});
        return &records_.back();
    }
    static TaOp* Value(const CgDerivation& record) { return TaActions::OpOf(&record); }

    CgCvm* Constant(std::int32_t value, std::int32_t type = 3) {
        nodes_.push_back(std::make_unique<CgConstCvm>(type, SsValue(&int32_, value)));
        return nodes_.back().get();
    }
    // A root node the test owns (its operands go with it).
    CgCvm* Node(CgCvm* node) {
        nodes_.push_back(std::unique_ptr<CgCvm>(node));
        return node;
    }
    // A variable node of the variable `v`, owned by the node it is given to as an operand.
    CgCvm* VariableNode(sam8test::Variable& v, std::int32_t type = 10) {
        locations_.push_back(std::make_unique<CgStaticLocation>(nullptr, &v, 0));
        return new CgVariableCvm(CgCvm::kVariableAddress, type, locations_.back().get(), false);
    }

    SsIntegralType int32_{32, true};
    std::deque<CgDerivation> records_;
    // Locations outlive the nodes that refer to them.
    std::vector<std::unique_ptr<CgStaticLocation>> locations_;
    std::vector<std::unique_ptr<CgCvm>> nodes_;
    TaActions::RegisterSource previous_ = nullptr;
};

TEST_F(ActionsTest, OperandsFormedFromSubTrees) {
    sam8test::Variable v("v", 1);  // a __tiny variable
    struct Case {
        const char* what;
        void (*action)(CgDerivation*, CgDerivation*);
        std::int32_t constant;
        std::int32_t offset;
    };
    const Case offsets[] = {
        {"unsigned offset 200", &TaSymbolOffset, 200, 200},
        {"offset from the low byte only", &TaSymbolOffset, 0x1234, 0x34},
        {"signed offset", &TaSymbolSignedOffset, 200, -56},
        {"immediate with offset", &TaSymbolImmOffset, 200, 200},
    };
    for (const Case& c : offsets) {
        CgCvm* variable = VariableNode(v);
        CgCvm* cast = Node(new CgCvm(33, 14, variable));
        CgDerivation* left = c.action == &TaSymbolSignedOffset ? Record(cast) : Record(variable);
        CgDerivation result{};
        c.action(Record(Node(new CgCvm(56, 14)), left, Record(Constant(c.constant))), &result);
        const TaOp* op = Value(result);
        const TaOpSymbol* symbol = c.action == &TaSymbolImmOffset ? op->AsSymbolImm() : op->AsSymbol();
        ASSERT_NE(symbol, nullptr) << c.what;
        EXPECT_EQ(symbol->Offset(), c.offset) << c.what;
        if (c.action == &TaSymbolSignedOffset) EXPECT_EQ(op->GetMemoryKind(), 14) << c.what;
    }

    CgDerivation result{};
    TaIndirectOffset(Record(Node(new CgCvm(56, 10)), Record(Reg(RR(4))), Record(Constant(-2))), &result);
    const TaOpRegisterIndirect* indirect = Value(result)->AsRegisterIndirect();
    ASSERT_NE(indirect, nullptr);
    EXPECT_EQ(indirect->Offset(), -2);
    EXPECT_EQ(indirect->GetMemoryKind(), 10);

    TaIndirectThrough(Record(Reg(RR(6))), &result);
    EXPECT_EQ(Value(result)->Put(), "@RR6");
    TaNarrowWord0Of4(Record(Node(new CgCvm(201, 4)), Record(Reg(24))), &result);
    EXPECT_EQ(Value(result)->Put(), TaOpRegister(WordOf(24, 0)).Put());
    TaNarrowByte0Of2(Record(Node(new CgCvm(201, 2)), Record(Reg(RR(8)))), &result);
    EXPECT_EQ(Value(result)->Put(), "R9");
}

// The pointer made from a two-byte address takes one queued register and emits one move.
TEST_F(ActionsTest, APointerFromAnAddressValueTakesOneRegisterAndOneMove) {
    TaGlobalState::Instance().coreFamily = 2;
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
        std::int32_t reg;
    };
    const Width widths[] = {{1, &TaLoad1, &TaStore1, R(3)}, {2, &TaLoad2, &TaStore2, RR(4)}, {4, &TaLoad4, &TaStore4, 24}};
    const std::uint32_t value = 0x8A5B3C1D;
    for (const Width& w : widths) {
        const std::uint32_t mask = w.size == 4 ? 0xFFFFFFFF : (1u << (8 * w.size)) - 1;
        // load: reg := *R(8)
        NewFunction();
        queue = {w.reg};
        CgDerivation loaded{};
        CgCvm* pointer = new CgCvm(47, 10);
        w.load(Record(Node(new CgIndCvm(47, 3, 0, nullptr, pointer)), Record(TaOpRegister(R(8)).Indirect())), &loaded);
        ASSERT_EQ(Value(loaded)->Put(), TaOpRegister(w.reg).Put());
        std::vector<std::uint8_t> code = Bytes(Finish());
        {
            Machine m(code);
            m.Byte(R(8)) = 0x20;
            for (int k = 0; k < w.size; ++k) m.state.Pages()[0x20 + k] = static_cast<std::uint8_t>(value >> (8 * (w.size - 1 - k)));
            ASSERT_TRUE(m.Run());
            EXPECT_EQ(m.Get(w.reg, w.size), value & mask) << "load " << w.size;
        }
        // store: *R(8) := reg
        NewFunction();
        w.store(Record(Node(new CgIndCvm(48, 3, 0, nullptr, new CgCvm(47, 10))), Record(TaOpRegister(R(8)).Indirect()),
                       Record(Reg(w.reg))),
                nullptr);
        code = Bytes(Finish());
        Machine m(code);
        m.Byte(R(8)) = 0x20;
        m.Set(w.reg, w.size, value);
        ASSERT_TRUE(m.Run());
        std::uint32_t stored = 0;
        for (int k = 0; k < w.size; ++k) stored = stored << 8 | m.state.Pages()[0x20 + k];
        EXPECT_EQ(stored, value & mask) << "store " << w.size;
    }
}

TEST_F(ActionsTest, AVolatileStoreCarriesTheNodesAccessFlagsIntoItsDestination) {
    CgDerivation* store = Record(Node(new CgIndCvm(48, 3, 1, nullptr, new CgCvm(47, 12))),
                                 Record(TaOpRegister(RR(6)).IndirectOffset(0, 12)), Record(Reg(RR(4))));
    TaOp* pointer = Value(*store->left);
    TaStore2(store, nullptr);
    EXPECT_EQ(pointer->RawAccessFlags(), 0);  // the child's operand is left as it was
    // With access flags the two-byte store through a plain pointer takes two LDE, not LDEPI.
    EXPECT_EQ(Mnemonics(Finish()), (Strings{"LDE", "LDE", "SB0"}));
}

TEST_F(ActionsTest, RegisterConversionsComputeTheCResult) {
    const std::uint32_t values[] = {0, 1, 0x7F, 0x80, 0x7FFF, 0x8000, 0xFFFF, 0x12345678, 0xFEDC8001};
    struct Case {
        void (*action)(CgDerivation*, CgDerivation*);
        std::int32_t from;
        int fromSize;
        std::int32_t to;
        int toSize;
        std::uint32_t (*c)(std::uint32_t);
    };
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
        EXPECT_EQ(m.Byte(ByteOf(28, 0)), (c >> 16) & 0xFF) << c;
        EXPECT_EQ(m.Byte(ByteOf(28, 1)), c & 0xFF) << c;
        EXPECT_EQ(m.Byte(ByteOf(28, 2)), (c >> 8) & 0xFF) << c;
    }
}

}  // namespace
}  // namespace opstest

// The generic-pointer actions on hand-built pattern records, run in the simulator: every one
// reads and writes the one layout (class in byte 0, address in word 0), whatever it converts
// from, adds or compares.
#include <deque>

#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgLocation.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/ops/TaCond.h"
#include "core/compiler_core/src/target/ops/test/TaOpsTestSupport.h"

namespace opstest {
namespace {

using namespace TaResource;

// The three-byte group R12:RR14 and its bytes.
constexpr std::int32_t kPointer = 28;
// Right operand of the comparison test; the left one, and the pointer in the other tests, is
// kPointer.
constexpr std::int32_t kOther = 29;

// Registers to hand out when an action asks for one, in order. It stands at file level because
// NextQueued is installed as a plain function pointer and has no fixture to look in.
std::deque<int> queue;
// An empty queue answers -1 rather than failing, so a test must queue each register it expects an
// action to ask for.
int NextQueued() {
    const int r = queue.empty() ? -1 : queue.front();
    if (!queue.empty()) queue.pop_front();
    return r;
}

class GenericPointerTest : public OpsTest {
protected:
    // The source found here is kept for TearDown, since it is shared by everything that runs
    // actions in this process. Clearing the queue stops a register left over from one test from
    // being handed out in the next.
    void SetUp() override {
        OpsTest::SetUp();
        previous_ = TaActions::SetRegisterSource(&NextQueued);
        queue.clear();
    }
    void TearDown() override {
        TaActions::SetRegisterSource(previous_);
        OpsTest::TearDown();
    }
    // Builds an inner pattern record: the operand records come first and the node travels as an
    // integer in the third field. Calls can be nested, because the pointers returned earlier stay
    // valid while records_ grows.
    CgDerivation* Record(CgCvm* node, CgDerivation* left = nullptr, CgDerivation* right = nullptr) {
        records_.push_back({left, right, reinterpret_cast<std::intptr_t>(node)});
        return &records_.back();
    }
    // A leaf record has no operands of its own; its integer field carries the operand instead of a
    // node.
    CgDerivation* Record(TaOp* op) {
        records_.push_back({nullptr, nullptr, reinterpret_cast<std::intptr_t>(op)});
        return &records_.back();
    }
    // Takes ownership of the node. A record holds it only as an integer, so something else has to
    // keep it alive until the test ends.
    CgCvm* Node(CgCvm* node) {
        nodes_.push_back(std::unique_ptr<CgCvm>(node));
        return node;
    }
    // A generic pointer into a group: class and address.
    static void SetPointer(Machine& m, std::int32_t group, std::uint32_t memoryClass, std::uint32_t address) {
        // The address goes in low byte first by ByteOf's numbering: class 1 with address 0xBEEF is
        // stored as 01, EF, BE in bytes 0, 1 and 2.
        m.Byte(ByteOf(group, 0)) = static_cast<std::uint8_t>(memoryClass);
        m.Byte(ByteOf(group, 1)) = static_cast<std::uint8_t>(address);
        m.Byte(ByteOf(group, 2)) = static_cast<std::uint8_t>(address >> 8);
    }
    // The inverse of SetPointer, giving class << 16 | address: bytes 01, EF, BE read back as
    // 0x01BEEF.
    static std::uint32_t Pointer(Machine& m, std::int32_t group) {
        return static_cast<std::uint32_t>(m.Byte(ByteOf(group, 0))) << 16 | m.Byte(ByteOf(group, 2)) << 8 |
               m.Byte(ByteOf(group, 1));
    }

    // A deque, not a vector: push_back leaves references to existing elements valid, and records
    // point at each other by address.
    std::deque<CgDerivation> records_;
    std::vector<std::unique_ptr<CgCvm>> nodes_;
    std::vector<std::unique_ptr<CgStaticLocation>> locations_;
    TaActions::RegisterSource previous_ = nullptr;
};

// Each conversion into a generic pointer gives the class of the memory it came from above the
// address; the conversions out of one give the address's bytes.
TEST_F(GenericPointerTest, ConversionsWriteAndReadTheOneLayout) {
    struct Case {
        const char* what;
        void (*action)(CgDerivation*, CgDerivation*);
        std::int32_t from;
        int fromSize;
        std::uint32_t value;
        std::uint32_t pointer;  // class << 16 | address
    };
    // The sources have different widths, so fromSize says how many bytes to load. The long loses
    // its top byte: 0x7F02ABCD becomes class 02 and address 0xABCD.
    const Case cases[] = {
        {"8-bit register-file pointer", &TaTinyToGeneric, R(3), 1, 0x40, 0x000040},
        {"paged pointer: offset low, page high", &TaPagedToGeneric, RR(4), 2, 0x0312, 0x000312},
        {"__near pointer", &TaNearToGeneric, RR(4), 2, 0xBEEF, 0x01BEEF},
        {"__code pointer", &TaCodeToGeneric, RR(4), 2, 0x1234, 0x021234},
        {"long: the low 24 bits", &TaLongToGeneric, 25, 4, 0x7F02ABCD, 0x02ABCD},
    };
    for (const Case& c : cases) {
        NewFunction();
        // The only register on offer is the group read back below, so the result has to land there
        // and not in the source register.
        queue = {kPointer};
        CgDerivation result{};
        c.action(Record(Node(new CgCvm(241, 48)), Record(Reg(c.from))), &result);
        const std::vector<std::uint8_t> code = Bytes(Finish());
        Machine m(code);
        // The source value is set in the simulated machine after the code is generated, so the
        // action cannot have seen it.
        m.Set(c.from, c.fromSize, c.value);
        ASSERT_TRUE(m.Run()) << c.what;
        EXPECT_EQ(Pointer(m, kPointer), c.pointer) << c.what;
    }
    // The way back drops what does not fit: from class 1 and address 0xA55A the word form gives
    // 0xA55A and the byte form 0x5A.
    for (bool word : {false, true}) {
        NewFunction();
        queue = {word ? RR(4) : R(3)};
        CgDerivation result{};
        (word ? &TaGenericToWord : &TaGenericToByte)(Record(Node(new CgCvm(246, 2)), Record(Reg(kPointer))), &result);
        const std::vector<std::uint8_t> code = Bytes(Finish());
        Machine m(code);
        SetPointer(m, kPointer, 1, 0xA55A);
        ASSERT_TRUE(m.Run());
        EXPECT_EQ(word ? m.Get(RR(4), 2) : m.Byte(R(3)), word ? 0xA55Au : 0x5Au);
    }
}

// A variable's address as a generic pointer carries its memory's class in byte 0 and the
// address in word 0, as every other rule reads it.
TEST_F(GenericPointerTest, AVariablesAddressTakesTheClassOfItsMemory) {
    struct Case {
        std::uint8_t memory;
        const char* classLine;
    };
    // The classes match those the conversions give: memory 38 takes class 1 as __near does, 39
    // takes class 2 as __code does, and 2 takes class 0 as register-file pointers do.
    const Case cases[] = {{38, "LD        R12,#1"}, {39, "LD        R12,#2"}, {2, "LD        R12,#0"}};
    for (const Case& c : cases) {
        NewFunction();
        sam8test::Variable v("v", c.memory);
        locations_.push_back(std::make_unique<CgStaticLocation>(nullptr, &v, 0));
        CgCvm* address = Node(new CgVariableCvm(CgCvm::kObjectAddress, 48, locations_.back().get(), false));
        queue = {kPointer};
        CgDerivation result{};
        TaGenericAddress(Record(address), &result);
        // This test reads the generated lines instead of running them: the first must name the
        // variable and the address word RR14, the last must load the class into R12.
        const std::vector<std::string> lines = Finish();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_NE(lines.front().find("RR14"), std::string::npos) << lines.front();
        EXPECT_NE(lines.front().find("v"), std::string::npos) << lines.front();
        EXPECT_EQ(lines.back(), c.classLine);
    }
}

// Offsets change the address only: an address that overflows wraps within its class.
TEST_F(GenericPointerTest, OffsetsWrapWithinTheClass) {
    struct Case {
        void (*action)(CgDerivation*, CgDerivation*);
        std::uint32_t pointer;
        std::uint32_t offset;
        std::uint32_t expected;
    };
    // The first and third rows would differ in plain 24-bit arithmetic: 0x01FFFF + 1 would be
    // 0x020000, but the class must stay 1 and the address become 0.
    const Case cases[] = {
        {&TaGenericAddOffset, 0x01FFFF, 1, 0x010000},
        {&TaGenericAddOffset, 0x021234, 0x0100, 0x021334},
        {&TaGenericSubtractOffset, 0x000000, 1, 0x00FFFF},
        {&TaGenericSubtractOffset, 0x011000, 0x0FFF, 0x010001},
    };
    for (const Case& c : cases) {
        NewFunction();
        // No register is queued and no result record is passed, so the new address is expected in
        // the left operand's own group.
        c.action(Record(Node(new CgCvm(250, 48)), Record(Reg(kPointer)), Record(Reg(RR(10)))), nullptr);
        const std::vector<std::uint8_t> code = Bytes(Finish());
        Machine m(code);
        SetPointer(m, kPointer, c.pointer >> 16, c.pointer & 0xFFFF);
        m.Set(RR(10), 2, c.offset);
        ASSERT_TRUE(m.Run());
        EXPECT_EQ(Pointer(m, kPointer), c.expected) << std::hex << c.pointer << " " << c.offset;
    }
}

// Comparisons leave the condition that holds when the relation does: equality looks at all
// three bytes, order ranks the class above the address.
TEST_F(GenericPointerTest, ComparisonsRankTheClassAboveTheAddress) {
    struct Case {
        void (*action)(CgDerivation*, CgDerivation*);
        // Works on class << 16 | address as one unsigned number, which is what makes the class
        // outrank the address in the expected answer.
        bool (*relation)(std::uint32_t, std::uint32_t);
    };
    const Case cases[] = {
        {&TaGenericEqual, [](std::uint32_t a, std::uint32_t b) { return a == b; }},
        {&TaGenericNotEqual, [](std::uint32_t a, std::uint32_t b) { return a != b; }},
        {&TaGenericLess, [](std::uint32_t a, std::uint32_t b) { return a < b; }},
        {&TaGenericGreaterEqual, [](std::uint32_t a, std::uint32_t b) { return a >= b; }},
    };
    // Every ordered pair is tried, each value against itself too. 0x40 in three classes differs by
    // class alone; 0x01FFFF against 0x020000 has the larger address in the lower class, so
    // comparing addresses alone would give the wrong order.
    const std::uint32_t pointers[] = {0x000040, 0x010040, 0x020040, 0x01FFFF, 0x020000, 0x000000};
    for (const Case& c : cases)
        for (std::uint32_t a : pointers)
            for (std::uint32_t b : pointers) {
                NewFunction();
                CgDerivation comparison{};
                c.action(Record(Node(new CgCvm(13, 48)), Record(Reg(kPointer)), Record(Reg(kOther))), &comparison);
                BeLabel* taken = new BeLabel;
                // The action leaves its condition in comparison.value; the jump is taken when that
                // condition holds.
                TaCond::GenerateCondJump(static_cast<std::uint32_t>(comparison.value), new TaOpLabel(taken));
                // Falling through loads 0 and jumps over the other load; the taken path loads 1.
                // R0 therefore tells after the run which way the jump went.
                TaSupport::Emit(new TaInstrSet::LD(Reg(R(0)), Imm(0, 2)));
                BeLabel* done = new BeLabel;
                TaSupport::Emit(new TaInstrSet::JMP(new TaOpLabel(done)));
                Label(taken);
                TaSupport::Emit(new TaInstrSet::LD(Reg(R(0)), Imm(1, 2)));
                Label(done);
                // Gives the label done an instruction to stand before, so both paths meet at real
                // code.
                TaSupport::Emit(new TaInstrSet::NOP());
                const std::vector<std::uint8_t> code = Bytes(Finish());
                Machine m(code);
                SetPointer(m, kPointer, a >> 16, a & 0xFFFF);
                SetPointer(m, kOther, b >> 16, b & 0xFFFF);
                ASSERT_TRUE(m.Run());
                EXPECT_EQ(m.Byte(R(0)) == 1, c.relation(a, b)) << std::hex << a << " " << b;
            }
}

}  // namespace
}  // namespace opstest

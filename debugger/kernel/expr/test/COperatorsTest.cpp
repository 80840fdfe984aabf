// The C operators on every target type of the processor, against arithmetic the test does on the
// host in the width and signedness of the type the processor chooses for each operation.
#include <cmath>
#include <cstdint>
#include <sstream>

#include "debugger/kernel/expr/DeHostData.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/test/ExprFixture.h"

namespace {

using namespace expr_test;

class COperatorsTest : public ExprFixture {};

// What decides how a target integer wraps and compares; the host reference arithmetic needs
// nothing else about a type.
struct Width {
    unsigned bits;
    bool isSigned;
};

// The numbers come from the processor's type, so the expected results follow the target's sizes
// and not the host's.
Width WidthOf(int code) {
    const SsAbstractType* type = TdBasicType(code);
    return {type->BitCount(), type->IsSigned()};
}

// A number cut to a width and read back as the type reads it.
std::int64_t Fit(std::int64_t value, Width width) {
    // Returns early because shifting a 64-bit number by 64 below would be undefined.
    if (width.bits >= 64) return value;
    std::uint64_t raw = static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << width.bits) - 1);
    // Copies the sign bit into all higher bits. For 200 in 8 signed bits, raw is 0xC8 with bit 7
    // set, and the result is -56; in 8 unsigned bits it stays 200.
    if (width.isSigned && (raw >> (width.bits - 1)) & 1) raw |= ~std::uint64_t{0} << width.bits;
    return static_cast<std::int64_t>(raw);
}

// C arithmetic on two numbers already in the operation's type.
std::int64_t Reference(int operation, std::int64_t a, std::int64_t b, Width width) {
    // Add, subtract, multiply and shift left work on unsigned copies, since these wrap on the host
    // where signed overflow would be undefined. Fit then cuts the result to the target's width.
    const std::uint64_t ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
    // Limits unsigned operands to the operation's width before operations whose result depends on
    // the high bits, such as divide, shift right and ordering.
    const std::uint64_t mask = width.bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width.bits) - 1;
    switch (operation) {
        case kDeAdd: return Fit(static_cast<std::int64_t>(ua + ub), width);
        case kDeSub: return Fit(static_cast<std::int64_t>(ua - ub), width);
        case kDeMul: return Fit(static_cast<std::int64_t>(ua * ub), width);
        // Signed division truncates toward zero on the host: -7 / 3 is -2, and the remainder in
        // the next case is -1.
        case kDeDiv: return Fit(width.isSigned ? a / b : static_cast<std::int64_t>((ua & mask) / (ub & mask)), width);
        case kDeRem: return Fit(width.isSigned ? a % b : static_cast<std::int64_t>((ua & mask) % (ub & mask)), width);
        // The count must be below 64 for the host. The caller leaves out counts that reach the
        // width of the operation.
        case kDeShl: return Fit(static_cast<std::int64_t>(ua << b), width);
        // A signed number keeps its sign, as -8 >> 1 is -4, while an unsigned one is filled with
        // zeros from the top.
        case kDeShr: return Fit(width.isSigned ? a >> b : static_cast<std::int64_t>((ua & mask) >> b), width);
        case kDeAnd: return Fit(a & b, width);
        case kDeOr: return Fit(a | b, width);
        case kDeXor: return Fit(a ^ b, width);
        // The comparisons return 1 or 0 and are not cut to the width, because their result is an
        // int whatever type they compare in.
        case kDeEqual: return a == b;
        case kDeNotEqual: return a != b;
        case kDeLess: return width.isSigned ? a < b : (ua & mask) < (ub & mask);
        case kDeLessEqual: return width.isSigned ? a <= b : (ua & mask) <= (ub & mask);
        case kDeGreater: return width.isSigned ? a > b : (ua & mask) > (ub & mask);
        // Stands for kDeGreaterEqual, the last operation of the caller's loop. Another operation
        // without a case of its own would be computed as >= too, which is why the caller skips
        // assignment.
        default: return width.isSigned ? a >= b : (ua & mask) >= (ub & mask);
    }
}

TEST_F(COperatorsTest, IntegerOperatorsOnEveryIntegerTypeMatchHostArithmetic) {
    // The integer codes only; the floating ones, 12 to 14, have their own test below.
    const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The pairs include negative numbers, which turn large in unsigned types: -3 is 65533 in 16
    // bits, so 100 / -3 becomes 0 there. 1234 does not fit a char and is cut to 0xD2 before the
    // operation.
    const std::int64_t pairs[][2] = {{7, 3}, {-7, 3}, {100, -3}, {0x7F, 2}, {-1, 1}, {1234, 5}, {0, 1}, {-128, 3}};
    for (int left : codes) {
        for (int right : codes) {
            for (const auto& pair : pairs) {
                // Walks the operation codes by number, so it depends on their order in the
                // enumeration.
                for (int operation = kDeAdd; operation <= kDeGreaterEqual; ++operation) {
                    if (operation == kDeAssign) continue;
                    const bool shift = operation == kDeShl || operation == kDeShr;
                    // A negative shift count is undefined in C, so 1 takes its place: the pair
                    // 100, -3 is shifted by 1.
                    const std::int64_t b0 = shift ? (pair[1] < 0 ? 1 : pair[1]) : pair[1];
                    // The processor picks the type of the operation; the test computes in it.
                    const int common = TdConversionClass(operation, left, right);
                    // 23 is no type to compute in, so the test must stop here before
                    // WidthOf(common) asks for its width.
                    ASSERT_NE(common, 23) << left << " " << right << " " << operation;
                    const Width width = WidthOf(common);
                    // Cut twice, first to the operand's own type and then to the operation's. -7
                    // in an unsigned char is 249 and stays 249 in a wider type; a single cut to
                    // the wide type would wrongly keep -7.
                    const std::int64_t a = Fit(Fit(pair[0], WidthOf(left)), width);
                    // A shift count is not converted to the common type. It is cut to its own type
                    // and then to an unsigned char, as ShiftCountsAreUnsignedCharsFirst checks on
                    // its own.
                    const std::int64_t b = shift ? Fit(b0, WidthOf(right)) & 0xFF : Fit(Fit(b0, WidthOf(right)), width);
                    const auto tree = Binary(operation, Typed(left, pair[0]), Typed(right, b0));
                    SCOPED_TRACE(::testing::Message() << "codes " << left << "," << right << " op " << operation
                                                      << " values " << pair[0] << "," << b0);
                    // The evaluator has to report error 5, and the case must not reach Reference,
                    // where the host itself would divide by zero.
                    if ((operation == kDeDiv || operation == kDeRem) && b == 0) {
                        EXPECT_EQ(Code(*tree), 5);
                        continue;
                    }
                    // C gives no result for a count as large as the width, so there is nothing to
                    // compare with.
                    if (shift && b >= static_cast<std::int64_t>(width.bits)) continue;
                    const DeValue value = Eval(*tree);
                    EXPECT_EQ(Signed(value), Reference(operation, a, b, width));
                    // From kDeEqual on, the loop meets comparisons only. They yield int (code 6)
                    // even when the operands were compared as a wider type. Comparing addresses
                    // shows that it is the very same type object.
                    if (operation >= kDeEqual) {
                        EXPECT_EQ(&value.TargetDatum().Type(), &Basic(6));
                    }
                }
            }
        }
    }
}

TEST_F(COperatorsTest, FloatingOperatorsMatchHostSinglePrecision) {
    const float pairs[][2] = {{1.5f, 2.25f}, {-3.0f, 0.5f}, {1e10f, 3.0f}, {7.0f, -7.0f}};
    // The literals carry no sign. Where the number in pairs is negative, operand puts a minus
    // operator around the literal, as C source does too.
    const char* texts[][2] = {{"1.5", "2.25"}, {"3.0", "0.5"}, {"1e10", "3.0"}, {"7.0", "7.0"}};
    // All three floating codes are held to the host's float arithmetic.
    for (int code : {12, 13, 14}) {
        for (std::size_t i = 0; i < std::size(pairs); ++i) {
            const float a = pairs[i][0], b = pairs[i][1];
            // Builds a new tree on each call, because Binary takes ownership of its operands and
            // the same operand is needed for several operations.
            const auto operand = [&](int which) {
                DeOperatorPtr literal = std::make_unique<DeFloatOp>(texts[i][which]);
                if (pairs[i][which] < 0) literal = std::make_unique<DeNegateOp>(0, std::move(literal));
                return Cast(code, std::move(literal));
            };
            // Indexed by the operation code below, so the entries must stand in the order of the
            // codes from kDeAdd (0) to kDeDiv (3).
            const float expected[] = {a + b, a - b, a * b, a / b};
            for (int operation = kDeAdd; operation <= kDeDiv; ++operation) {
                const DeValue value = Eval(*Binary(operation, operand(0), operand(1)));
                char text[64];
                value.TargetDatum().Value().ToString(text, sizeof text, "d", false);
                // The value travels through its printed form, so the comparison allows the few
                // last-place steps of EXPECT_FLOAT_EQ and does not ask for equal bits.
                EXPECT_FLOAT_EQ(std::strtof(text, nullptr), expected[operation]) << code << " op " << operation;
            }
            EXPECT_EQ(Signed(Eval(*Binary(kDeLess, operand(0), operand(1)))), a < b ? 1 : 0);
            // Operands are compared in full, so 7.0 and -7.0 must come out unequal although their
            // literals are the same text.
            EXPECT_EQ(Signed(Eval(*Binary(kDeEqual, operand(0), operand(1)))), a == b ? 1 : 0);
            // Bits of floating values are not defined.
            EXPECT_EQ(Code(*Binary(kDeAnd, operand(0), operand(1))), 3);
        }
    }
}

TEST_F(COperatorsTest, UnaryOperatorsPromoteAsTheProcessorSays) {
    struct Case { int code; std::int64_t value; };
    // The values sit near the limits of their types or are negative, so that a wrong promotion
    // changes the result.
    for (const Case c : {Case{1, -5}, Case{3, 200}, Case{4, -300}, Case{5, 65000}, Case{6, 12345}, Case{7, 40000},
                         Case{8, -70000}, Case{9, 3000000000}, Case{10, -5}, Case{11, 5}}) {
        SCOPED_TRACE(c.code);
        const Width operand = WidthOf(c.code);
        const std::int64_t v = Fit(c.value, operand);
        // Operation 0 is the minus and 1 the complement. The processor names the type each one
        // computes in, and 23 means that it has none, in which case the operator must fail with
        // error 3.
        if (TdSizeClass(0, c.code) != 23) {
            const Width negated = WidthOf(TdSizeClass(0, c.code));
            // The operand is widened before it is negated: 200 in an unsigned char gives -200 in
            // an int. If 40000 is negated in a 16-bit unsigned type, it wraps to 25536.
            EXPECT_EQ(Signed(Eval(DeNegateOp(0, Typed(c.code, c.value)))), Fit(-Fit(v, negated), negated));
        } else {
            EXPECT_EQ(Code(DeNegateOp(0, Typed(c.code, c.value))), 3);
        }
        if (TdSizeClass(1, c.code) != 23) {
            const Width complemented = WidthOf(TdSizeClass(1, c.code));
            EXPECT_EQ(Signed(Eval(DeNegateOp(1, Typed(c.code, c.value)))), Fit(~Fit(v, complemented), complemented));
        } else {
            EXPECT_EQ(Code(DeNegateOp(1, Typed(c.code, c.value))), 3);
        }
        EXPECT_EQ(Signed(Eval(DeNotOp(Typed(c.code, c.value)))), v == 0 ? 1 : 0);
        // None of the values above becomes 0 in its type, so this line supplies the case where !
        // gives 1.
        EXPECT_EQ(Signed(Eval(DeNotOp(Typed(c.code, 0)))), 1);
    }
    // A host string is no condition.
    EXPECT_EQ(Code(DeNotOp(Str("x"))), 4);
}

// The spelling decides the candidates. Decimal 40000 does not fit int and goes on to code 8, while
// 0x9C40, the same number, may stop at the unsigned code 7. Likewise 3000000000 takes code 10, but
// 0xFFFFFFFF takes 9. A u suffix limits the choice to unsigned types, in either case and on either
// side of an l.
TEST_F(COperatorsTest, IntegerLiteralsTakeTheirFirstFittingCandidate) {
    struct Case { const char* text; int code; std::int64_t value; } cases[] = {
        {"12", 6, 12},        {"40000", 8, 40000},     {"0x9C40", 7, 40000},  {"40000u", 7, 40000},
        {"40000U", 7, 40000}, {"1Lu", 9, 1},           {"1uL", 9, 1},         {"1LL", 8, 1},
        {"5l", 8, 5},         {"0x7FFF", 6, 0x7FFF},    {"0x8000", 7, 0x8000}, {"3000000000", 10, 3000000000},
        {"0xFFFFFFFF", 9, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DeValue value = Eval(*Int(c.text));
        EXPECT_EQ(&value.TargetDatum().Type(), &Basic(c.code));
        EXPECT_EQ(Signed(value), c.value);
    }
    // A number too large for the last candidate is error 10 and is not cut down.
    EXPECT_EQ(Code(*Int("99999999999999999999999")), 10);
    // A literal can also be made from a number without any source text, here from a character
    // code.
    EXPECT_EQ(Signed(Eval(*DeIntegerOp::FromNumber('A'))), 65);
}

TEST_F(COperatorsTest, LiteralsKeepTheirValueOnlyOnceAnApplicationIsLoaded) {
    const auto literal = Int("7");
    // The setting belongs to no tree or fixture object, so each phase of the test sets it
    // explicitly.
    DeSetApplicationLoaded(false);
    const DeTargetDatum before = Eval(*literal).TargetDatum();
    // A new session has new types: an uncached literal follows them.
    DeStartSession();
    EXPECT_NE(&Eval(*literal).TargetDatum().Value(), &before.Value());
    DeSetApplicationLoaded(true);
    EXPECT_EQ(Signed(Eval(*literal)), 7);
    // Put back, because the setting would outlast this test.
    DeSetApplicationLoaded(false);
}

TEST_F(COperatorsTest, ShiftCountsAreUnsignedCharsFirst) {
    // 257 as unsigned char is 1.
    EXPECT_EQ(Signed(Eval(*Binary(kDeShl, Typed(6, 3), Typed(6, 257)))), 6);
    // The sign moves in from the left. Filling with zeros would give 32764 in a 16-bit int instead
    // of -4.
    EXPECT_EQ(Signed(Eval(*Binary(kDeShr, Typed(6, -8), Typed(6, 1)))), -4);
}

TEST_F(COperatorsTest, PointersMoveByTheirElementSize) {
    // The int pointers p and q lie 10 bytes apart, which is five ints of two bytes. c and v start
    // at the same address as p, so differing results come from the element type alone.
    DeDefineMacroSymbol("p", DeContents(DeTargetDatumFromPointerBytes(intPointer, DkLocationRecord{3, 0, 0x100})));
    DeDefineMacroSymbol("q", DeContents(DeTargetDatumFromPointerBytes(intPointer, DkLocationRecord{3, 0, 0x10A})));
    DeDefineMacroSymbol("c", DeContents(DeTargetDatumFromPointerBytes(charPointer, DkLocationRecord{3, 0, 0x100})));
    DeDefineMacroSymbol("v", DeContents(DeTargetDatumFromPointerBytes(voidPointer, DkLocationRecord{3, 0, 0x100})));
    const auto address = [&](const DeOperator& tree) { return Eval(tree).TargetDatum().ToLocation().address; };
    // Three elements of two bytes: 0x100 + 3 * 2 = 0x106. The next line has the integer on the
    // left, where it must be scaled in the same way.
    EXPECT_EQ(address(*Binary(kDeAdd, Name("p"), Typed(6, 3))), 0x106u);
    EXPECT_EQ(address(*Binary(kDeAdd, Typed(6, 3), Name("p"))), 0x106u);
    EXPECT_EQ(address(*Binary(kDeSub, Name("p"), Typed(6, 1))), 0xFEu);
    // void has no size of its own, so a void pointer moves by single bytes.
    EXPECT_EQ(address(*Binary(kDeAdd, Name("v"), Typed(6, 1))), 0x101u);
    // The difference counts elements, not bytes: (0x10A - 0x100) / 2 = 5.
    EXPECT_EQ(Signed(Eval(*Binary(kDeSub, Name("q"), Name("p")))), 5);
    // Pointers to different element types have no common unit for the difference, hence error 3.
    // The lines after it try other combinations that C does not define either.
    EXPECT_EQ(Code(*Binary(kDeSub, Name("q"), Name("c"))), 3);
    EXPECT_EQ(Code(*Binary(kDeAdd, Name("q"), Name("p"))), 3);
    EXPECT_EQ(Code(*Binary(kDeSub, Typed(6, 1), Name("p"))), 3);
    EXPECT_EQ(Code(*Binary(kDeMul, Name("p"), Typed(6, 2))), 3);
    EXPECT_EQ(Signed(Eval(*Binary(kDeLess, Name("p"), Name("q")))), 1);
    // Increments step pointers by elements too, and write back.
    EXPECT_EQ(address(DePostIncOp(0, Name("p"))), 0x100u);
    // The postfix form returned the old 0x100, and only this second read shows that p itself moved
    // by one int.
    EXPECT_EQ(address(*Name("p")), 0x102u);
    // Operation 1 is the decrement; the prefix form returns the new address, one char lower.
    EXPECT_EQ(address(DePreIncOp(1, Name("c"))), 0xFFu);
}

TEST_F(COperatorsTest, MacroVariablesTakeWhatIsAssignedToThem) {
    DeDefineMacroSymbol("x", DeContents(DeIntDatum(5)));
    EXPECT_TRUE(Eval(*Name("x")).IsTarget());
    // An assignment yields the new value, so the steps build on one another: 5 + 3 = 8, 8 << 2 =
    // 32, then 33 after ++. The postfix -- still returns 33 and leaves 32 behind.
    EXPECT_EQ(Signed(Eval(*Assign(kDeAdd, Name("x"), Typed(6, 3)))), 8);
    EXPECT_EQ(Signed(Eval(*Assign(kDeShl, Name("x"), Typed(6, 2)))), 32);
    EXPECT_EQ(Signed(Eval(DePreIncOp(0, Name("x")))), 33);
    EXPECT_EQ(Signed(Eval(DePostIncOp(1, Name("x")))), 33);
    EXPECT_EQ(Signed(Eval(*Name("x"))), 32);
    // Assigning a string makes it a string variable; += appends.
    Eval(*Assign(kDeAssign, Name("x"), Str("ab")));
    EXPECT_FALSE(Eval(*Name("x")).IsTarget());
    Eval(*Assign(kDeAdd, Name("x"), Str("cd")));
    EXPECT_EQ(Eval(*Name("x")).Format(0, true), "\"abcd\"");
    // Only + is defined for strings, so the compound form fails with error 3 just as the plain
    // operator would.
    EXPECT_EQ(Code(*Assign(kDeSub, Name("x"), Str("cd"))), 3);
    // A long now: the variable takes the type of what it is given.
    Eval(*Assign(kDeAssign, Name("x"), Typed(8, 70000)));
    EXPECT_EQ(&Eval(*Name("x")).TargetDatum().Type(), &Basic(8));
    EXPECT_EQ(Signed(Eval(*Name("x"))), 70000);
    // Assigning to a comma expression or a conditional assigns to what it chose.
    DeDefineMacroSymbol("y", DeContents(DeIntDatum(0)));
    // The comma expression stands for its right operand as a place, not just as a value, so y
    // receives the 9.
    Eval(*Assign(kDeAssign, std::make_unique<DeCommaOp>(Name("x"), Name("y")), Typed(6, 9)));
    EXPECT_EQ(Signed(Eval(*Name("y"))), 9);
    // The condition is 0, so the third operand is chosen and y is written again.
    Eval(*Assign(kDeAssign, std::make_unique<DeCondOp>(Typed(6, 0), Name("x"), Name("y")), Typed(6, 4)));
    EXPECT_EQ(Signed(Eval(*Name("y"))), 4);
    // x was named in both expressions but not chosen, so it must still hold its long.
    EXPECT_EQ(Signed(Eval(*Name("x"))), 70000);
    // Not an lvalue.
    EXPECT_EQ(Code(*Assign(kDeAssign, Typed(6, 1), Typed(6, 2))), 6);
    // An increment has to write back, so it needs a place just as an assignment does and fails
    // with the same error 6.
    EXPECT_EQ(Code(DePreIncOp(0, Typed(6, 1))), 6);
}

TEST_F(COperatorsTest, SideEffectsForbiddenStopAssignmentsIncrementsAndCallsBeforeTheyAct) {
    DeDefineMacroSymbol("x", DeContents(DeIntDatum(5)));
    static int calls = 0;
    // The lambda captures nothing; it can count because calls is static.
    static const DeBuiltinEntry entry{"count", "()", 0, [](DeValue& result, std::vector<DeValue>&, DeEvalScope&) {
                                          ++calls;
                                          result = DeValue(DeIntDatum(calls));
                                      }};
    DeDefineMacroSymbol("count", DeContents(DeHostValue(DeHostFunctionType::Instance(),
                                                        std::make_unique<DeHostBuiltinFunctionData>(entry))));
    // Shows that the call works while side effects are allowed, so the failure below comes from
    // the setting alone. It also brings calls to 1.
    EXPECT_EQ(Signed(Eval(DeCallOp(Name("count"), {}))), 1);
    scope.SetNoSideEffects(true);
    EXPECT_EQ(Code(*Assign(kDeAssign, Name("x"), Typed(6, 1))), 6);
    EXPECT_EQ(Code(DePostIncOp(0, Name("x"))), 6);
    // A refused call reports error 8, while refused writes report 6.
    EXPECT_EQ(Code(DeCallOp(Name("count"), {})), 8);
    scope.SetNoSideEffects(false);
    // Checked after the ban is lifted: x still holds 5 and the counter still stands at 1, so the
    // refused operations failed before they changed anything.
    EXPECT_EQ(Signed(Eval(*Name("x"))), 5);
    EXPECT_EQ(calls, 1);
    // Calls check what is called and how many arguments it gets.
    std::vector<DeOperatorPtr> one;
    one.push_back(Typed(6, 1));
    // The entry declares no parameters, so one argument is too many.
    DeCallOp wrongCount(Name("count"), std::move(one));
    try {
        Eval(wrongCount);
        // Reached only if Eval did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE();
    } catch (const DeExprException& error) {
        EXPECT_EQ(error.Code(), 8);
        EXPECT_EQ(error.Text(), DeText(kDeWrongArgumentCount));
    }
    try {
        // Three causes share error 8 and differ in their text. A target value that is no function,
        // as here, gives an empty text, whereas a host string gives kDeNotAFunction.
        Eval(DeCallOp(Name("x"), {}));
        ADD_FAILURE();
    } catch (const DeExprException& error) {
        EXPECT_EQ(error.Code(), 8);
        EXPECT_EQ(error.Text(), "");
    }
    try {
        Eval(DeCallOp(Str("s"), {}));
        ADD_FAILURE();
    } catch (const DeExprException& error) {
        EXPECT_EQ(error.Code(), 8);
        EXPECT_EQ(error.Text(), DeText(kDeNotAFunction));
    }
    // The call with the wrong argument count must not have run the function either.
    EXPECT_EQ(calls, 1);
}

// The increment of x serves as a probe: its operand was evaluated exactly when x has changed.
TEST_F(COperatorsTest, LogicalOperatorsEvaluateOnlyWhatDecides) {
    DeDefineMacroSymbol("x", DeContents(DeIntDatum(0)));
    EXPECT_EQ(Signed(Eval(DeLogAndOp(Typed(6, 0), std::make_unique<DePreIncOp>(0, Name("x"))))), 0);
    // The result is the truth value 1, not the left operand's 2.
    EXPECT_EQ(Signed(Eval(DeLogOrOp(Typed(6, 2), std::make_unique<DePreIncOp>(0, Name("x"))))), 1);
    EXPECT_EQ(Signed(Eval(DeCondOp(Typed(6, 1), Typed(6, 7), std::make_unique<DePreIncOp>(0, Name("x"))))), 7);
    // Three probes have been passed over by now, and one that ran would have left x above 0.
    EXPECT_EQ(Signed(Eval(*Name("x"))), 0);
    // The left side does not decide here, so the probe runs, and its new value 1 makes the whole
    // expression true.
    EXPECT_EQ(Signed(Eval(DeLogAndOp(Typed(6, 1), std::make_unique<DePreIncOp>(0, Name("x"))))), 1);
    EXPECT_EQ(Signed(Eval(DeLogOrOp(Typed(6, 0), Typed(6, 0)))), 0);
    EXPECT_EQ(Signed(Eval(*Name("x"))), 1);
}

TEST_F(COperatorsTest, HostStringsConcatenateCompareAndIndex) {
    EXPECT_EQ(Eval(*Binary(kDeAdd, Str("ab"), Str("c"))).Format(0, false), "abc");
    EXPECT_EQ(Signed(Eval(*Binary(kDeLess, Str("abc"), Str("abd")))), 1);
    // When one string is the beginning of the other, the shorter one is less.
    EXPECT_EQ(Signed(Eval(*Binary(kDeLess, Str("ab"), Str("abc")))), 1);
    // The first differing character decides before the length does: "b" is greater than "abc".
    EXPECT_EQ(Signed(Eval(*Binary(kDeGreaterEqual, Str("b"), Str("abc")))), 1);
    EXPECT_EQ(Signed(Eval(*Binary(kDeEqual, Str("x"), Str("x")))), 1);
    EXPECT_EQ(Code(*Binary(kDeEqual, Str("x"), Typed(6, 1))), 3);
    EXPECT_EQ(Code(*Binary(kDeMul, Str("x"), Str("y"))), 3);
    // Only the characters count, with no terminating zero as a C string literal would have; the
    // empty string therefore has size 0.
    EXPECT_EQ(Signed(Eval(DeSizeOfOp(Str("hello")))), 5);
    EXPECT_EQ(Signed(Eval(DeSizeOfOp(Str("")))), 0);
    // Characters read as signed: 0xE9 is 233, and 233 - 256 = -23.
    EXPECT_EQ(Signed(Eval(DeSubscriptOp(Str("a\xE9"), Typed(6, 1)))), -23);
    EXPECT_EQ(Signed(Eval(DeSubscriptOp(Str("ab"), Typed(6, 0)))), 'a');
    // Valid indexes run from 0 to the length less one, so 2 is already outside a string of two
    // characters. There is no terminating zero to read there.
    EXPECT_EQ(Code(DeSubscriptOp(Str("ab"), Typed(6, 2))), 5);
    EXPECT_EQ(Code(DeSubscriptOp(Str("ab"), Typed(6, -1))), 5);
    EXPECT_EQ(Code(DeSubscriptOp(Str("ab"), Str("x"))), 3);
}

TEST_F(COperatorsTest, HostPointersReachMacroVariables) {
    DeDefineMacroSymbol("x", DeContents(DeIntDatum(5)));
    DeDefineMacroSymbol("y", DeContents(DeIntDatum(6)));
    // Assignment does not declare.
    EXPECT_EQ(Code(*Assign(kDeAssign, Name("p"), std::make_unique<DeAdrOfOp>(Name("x")))), 0);
    DeDefineMacroSymbol("p", DeContents(DeIntDatum(0)));
    // p was defined as an int and becomes a host pointer, because a macro variable takes the type
    // of what it is given.
    Eval(*Assign(kDeAssign, Name("p"), std::make_unique<DeAdrOfOp>(Name("x"))));
    EXPECT_EQ(Eval(*Name("p")).Format(0, false), DeText(kDeHostPointerText));
    // Writes through the pointer into the storage of x, which the next line reads back by name.
    Eval(*Assign(kDeAssign, std::make_unique<DeDerefOp>(Name("p")), Typed(6, 42)));
    EXPECT_EQ(Signed(Eval(*Name("x"))), 42);
    EXPECT_EQ(Signed(Eval(*Binary(kDeEqual, Name("p"), std::make_unique<DeAdrOfOp>(Name("x"))))), 1);
    EXPECT_EQ(Signed(Eval(*Binary(kDeNotEqual, Name("p"), std::make_unique<DeAdrOfOp>(Name("y"))))), 1);
    // Pointers to different variables can be tested for equality but not ordered, since an order
    // exists only within one storage; hence error 4.
    EXPECT_EQ(Code(*Binary(kDeLess, Name("p"), std::make_unique<DeAdrOfOp>(Name("y")))), 4);
    // Neither a number nor a string can be dereferenced, and both report error 1.
    EXPECT_EQ(Code(DeDerefOp(Typed(6, 1))), 1);
    EXPECT_EQ(Code(DeDerefOp(Str("s"))), 1);
}

TEST_F(COperatorsTest, ErrorsCarryThePositionOfTheInnermostOperator) {
    struct Case { DeOperatorPtr tree; int code; DePosition position; };
    // A position holds the source, then line and column of the start, then line and column of the
    // end.
    const DePosition plus{0, 3, 7, 3, 9}, slash{0, 3, 11, 3, 12}, name{0, 3, 1, 3, 4};
    auto division = Binary(kDeDiv, Typed(6, 1), Typed(6, 0));
    division->SetPosition(slash);
    auto unknown = Name("nowhere");
    unknown->SetPosition(name);
    Case cases[] = {
        // The division fails itself: its position, not the '+'.
        {Binary(kDeAdd, Typed(6, 1), std::move(division)), 5, slash},
        // A name that is not found reports itself.
        {Binary(kDeAdd, std::move(unknown), Typed(6, 1)), 0, name},
        // The '+' applies to a string: its own position.
        {Binary(kDeAdd, Str("s"), Typed(6, 1)), 3, plus},
    };
    for (Case& c : cases) {
        if (c.tree->Position()[1] == 0) c.tree->SetPosition(plus);
        try {
            Eval(*c.tree);
            ADD_FAILURE();
        } catch (const DeExprException& error) {
            EXPECT_EQ(error.Code(), c.code);
            // An operator without fault of its own must let the error pass with the position it
            // already carries.
            EXPECT_EQ(error.Position(), c.position);
        }
    }
}

TEST_F(COperatorsTest, ErrorReportsNameTheSourceTheColumnOrNothing) {
    const std::uint32_t source = DeRegisterSource("setup.mac");
    const std::string text = DeErrorCodeText(0);
    // With a registered source the report shows its name and the start of the range as line and
    // column; the end of the range is not printed.
    EXPECT_EQ(DeErrorReport(DeExprException(0, "foo", {source, 12, 5, 12, 8})), "setup.mac(12,5): " + text + " foo");
    // Source 0 stands for text without a name, where only the column is of use.
    EXPECT_EQ(DeErrorReport(DeExprException(0, "foo", {0, 1, 5, 1, 8})), "Column 5: " + text + " foo");
    // With neither position nor detail, the message stands alone, without a leading place or a
    // trailing blank.
    EXPECT_EQ(DeErrorReport(DeExprException(12, "")), DeErrorCodeText(12));
    // Codes without a text of their own fall back to the text of 12. Code 16 does have its own, so
    // the fallback is not simply everything above 12.
    EXPECT_EQ(DeErrorCodeText(15), DeErrorCodeText(12));
    EXPECT_EQ(DeErrorCodeText(40), DeErrorCodeText(12));
    EXPECT_NE(DeErrorCodeText(16), DeErrorCodeText(12));
}

TEST_F(COperatorsTest, TreesPrintInSourceForm) {
    // Built beforehand because the operators cannot be copied: the vector is filled by moves and
    // then moved into the call.
    std::vector<DeOperatorPtr> arguments;
    arguments.push_back(Name("a"));
    arguments.push_back(Int("2"));
    // Printing keeps a literal as it was written, so 0x10 does not turn into 16. It sets no blanks
    // around binary operators, but one after the comma between arguments. The last three rows use
    // operator numbers that have no symbol, and question marks must appear in its place.
    struct Case { DeOperatorPtr tree; const char* text; };
    Case cases[] = {
        {Binary(kDeAdd, Name("a"), Binary(kDeMul, Int("2"), Name("b"))), "a+2*b"},
        {Assign(kDeShl, Name("x"), Int("1")), "x<<=1"},
        {Assign(kDeAssign, Name("x"), Str("s")), "x=\"s\""},
        {Binary(kDeGreaterEqual, Name("x"), Int("0x10")), "x>=0x10"},
        {std::make_unique<DeCallOp>(Name("f"), std::move(arguments)), "f(a, 2)"},
        {std::make_unique<DeSizeOfOp>(Name("a")), "sizeof a"},
        {std::make_unique<DeDotOp>(std::make_unique<DeArrowOp>(Name("p"), "q"), "r"), "p->q.r"},
        {std::make_unique<DeSubscriptOp>(Name("a"), Name("i")), "a[i]"},
        {std::make_unique<DePostIncOp>(1, Name("i")), "i--"},
        {std::make_unique<DeCondOp>(Name("a"), Name("b"), Name("c")), "a?b:c"},
        {Cast(9, std::make_unique<DeNegateOp>(1, Name("a"))), "(unsigned long)~a"},
        {std::make_unique<DeTypeSizeOp>(std::make_unique<DePointerTypeOp>(std::make_unique<DeStructTypeOp>("s"))),
         "sizeof(struct s*)"},
        {std::make_unique<DeLogOrOp>(Name("a"), std::make_unique<DeNotOp>(Name("b"))), "a||!b"},
        {std::make_unique<DeAsmOp>("LABEL", true), "#LABEL"},
        {Binary(99, Name("a"), Name("b")), "a??b"},
        {Assign(42, Name("a"), Name("b")), "a?=b"},
        {std::make_unique<DeArithOp>(42, Name("a"), Name("b")), "a?b"},
    };
    for (Case& c : cases) {
        std::ostringstream text;
        c.tree->Print(text);
        EXPECT_EQ(text.str(), c.text);
    }
}

}  // namespace

/*
 * Checks that proxy types pass the work of SsValue on to the type objects of the bound target
 * processor and hand results back under proxies. The fixture fills the processor's type slots,
 * binds the processor and installs the kernel's internal error handler, which prints and throws;
 * proxies are then fetched by basic type code or pointer attribute. Expected results come from
 * 64-bit host arithmetic cut to the target's width, from worked constants, or from the same
 * operation done on the raw type. The last test maps debug types onto the same processor slots.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsValue.h"
#include "debugger/kernel/expr/DeExprException.h"
#include "debugger/kernel/expr/DuValueTypes.h"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/internalerror/DuInternalError.h"
#include "debugger/kernel/typemodel/PaType.h"
#include "debugger/kernel/typemodel/test/FakeTypeImpl.h"
#include "debugger/procdesc/TdTargetTypes.h"

namespace {

// Proxies are looked up by an opaque handle, which here is simply the address of the type object.
// The const has to be cast away only to form that handle.
DbTargetType* Handle(const SsAbstractType* type) {
    return reinterpret_cast<DbTargetType*>(const_cast<SsAbstractType*>(type));
}

// The SAM8 descriptor's type slots; its basic types are plain target value types, so the same
// operation done directly on them is the reference for what the proxies forward.
class ProxyTypeTest : public ::testing::Test {
protected:
    void SetUp() override {
        TdFillTypeSlots(processor);
        // The binding refers to the fixture's own processor member, so TearDown must undo it
        // before that member is destroyed.
        SsBindProxyProcessor(&processor);
        // The old handler is kept and put back in TearDown, because the handler is global and
        // would otherwise carry over into other tests.
        previous = GeSetInternalErrorHandler(&DuKernelInternalErrorHandler);
    }
    void TearDown() override {
        GeSetInternalErrorHandler(previous);
        SsBindProxyProcessor(nullptr);
    }
    // Gives the proxy, not the processor's raw type; values made from the two do not mix in one
    // operation.
    const SsProxyType* Basic(int code) { return SsProxyTypeFor(processor.GetBasicType(code)); }
    const SsProxyType* Pointer(unsigned attribute) { return SsProxyTypeFor(processor.GetPointerType(attribute)); }

    DbProcFunctions_1 processor{};
    GeInternalErrorHandler previous = nullptr;
};

TEST_F(ProxyTypeTest, OneProxyPerTypeObjectUntilTheSessionEnds) {
    // Pointer equality is enough to compare types, since asking twice for one type object gives
    // the same proxy.
    const SsProxyType* intType = Basic(6);
    EXPECT_EQ(intType, Basic(6));
    EXPECT_EQ(intType->Handle(), processor.GetBasicType(6));
    EXPECT_NE(intType, Basic(4));  // short and int are distinct type objects of one width
    EXPECT_EQ(intType->AsProxy(), intType);
    // Pointers fetched before this call must not be used after it. The new proxy is checked
    // through its handle and not against the old pointer, whose address may be reused.
    SsFreeProxyTypes();
    const SsProxyType* again = Basic(6);
    EXPECT_EQ(again->Handle(), processor.GetBasicType(6));
}

TEST_F(ProxyTypeTest, KindQueriesAnswerTheProxyForTheKindOfItsType) {
    const SsProxyType* intType = Basic(6);
    // Attribute 38 gives a plain pointer and 40 a segmented one. Both answer IsPointer, so code
    // that needs the form must ask for the particular kind.
    const SsProxyType* nearPtr = Pointer(38);
    const SsProxyType* genericPtr = Pointer(40);
    const SsProxyType* floatType = Basic(12);
    // A matching query returns the proxy itself and not the type behind it, so the caller keeps
    // working through the proxy; a query for another kind gives null.
    EXPECT_EQ(intType->AsIntegralType(), intType);
    EXPECT_EQ(intType->AsPlainPointer(), nullptr);
    EXPECT_FALSE(intType->IsPointer());
    EXPECT_EQ(nearPtr->AsPlainPointer(), nearPtr);
    EXPECT_EQ(nearPtr->AsSegmentedPointer(), nullptr);
    EXPECT_TRUE(nearPtr->IsPointer());
    EXPECT_EQ(genericPtr->AsSegmentedPointer(), genericPtr);
    EXPECT_TRUE(genericPtr->IsPointer());
    EXPECT_EQ(floatType->AsFloat(), floatType);
    EXPECT_EQ(floatType->AsIntegralBase(), nullptr);
    EXPECT_EQ(intType->AsKind6(), nullptr);
    EXPECT_TRUE(intType->IsSigned());
    EXPECT_FALSE(Basic(7)->IsSigned());
}

TEST_F(ProxyTypeTest, ByteSizesComeFromTheBitCount) {
    // The bit count is rounded up to whole bytes: 8 bits take one byte, 9 and 12 take two, 24 take
    // three.
    struct Case { unsigned bits; unsigned bytes; } cases[] = {{1, 1}, {8, 1}, {9, 2}, {12, 2}, {16, 2}, {24, 3}, {64, 8}};
    for (const Case& c : cases) {
        const SsIntegralType raw(c.bits, false);
        // Proxies are not limited to the processor's own slots; any type object can be wrapped,
        // which allows widths such as 9 or 12 bits.
        const SsProxyType* proxy = SsProxyTypeFor(Handle(&raw));
        EXPECT_EQ(proxy->BitCount(), c.bits);
        EXPECT_EQ(SsByteSize(*proxy), c.bytes) << c.bits << " bits";
    }
    EXPECT_EQ(SsByteSize(*Pointer(40)), 3u);
}

// Every binary operation code on the target's 16-bit int, 8-bit unsigned char and 32-bit long,
// against C arithmetic on host integers of the same width.
TEST_F(ProxyTypeTest, BinaryOperationsByCodeComputeInTheTargetWidth) {
    struct Type { int code; unsigned bits; bool isSigned; } types[] = {{6, 16, true}, {3, 8, false}, {8, 32, true}};
    // The pairs reach the edges of the widths: 32767 + 2 overflows 16 bits, 200 + 100 overflows 8,
    // -1 and -300 exercise the sign, and 5 with 0 brings in a zero operand.
    const std::int64_t operands[][2] = {{1234, 56}, {-300, 7}, {32767, 2}, {-1, 3}, {200, 100}, {5, 0}};
    for (const Type& t : types) {
        const SsProxyType* type = Basic(t.code);
        // Shifting a 64-bit one by 64 is undefined in C++, so a full-width mask is written out
        // separately.
        const std::uint64_t mask = t.bits == 64 ? ~0ull : (1ull << t.bits) - 1;
        // Reduces a host number to what the target type would hold. For 16 signed bits 32769
        // becomes 0x8001; bit 15 is set, so the upper bits are filled and the result is -32767.
        // For 8 unsigned bits -300 becomes 212.
        const auto wrap = [&](std::int64_t x) -> std::int64_t {
            std::uint64_t u = std::uint64_t(x) & mask;
            if (t.isSigned && (u >> (t.bits - 1)) & 1) return std::int64_t(u | ~mask);
            return std::int64_t(u);
        };
        for (const auto& pair : operands) {
            // The operands are reduced first, so the host calculates with the same numbers the
            // target value holds: 1234 is 210 in an unsigned char.
            const std::int64_t a = wrap(pair[0]), b = wrap(pair[1]);
            for (int code = 0; code <= 9; ++code) {
                // Dividing by zero is undefined on the host, so it has no reference result here;
                // it is checked on its own after the loops.
                if ((code == 3 || code == 4) && b == 0) continue;
                // Shift counts that are negative or reach the type's width have no result defined
                // by C, so they are left out. The pair 1234 and 56 is therefore not shifted in
                // these types.
                if ((code == 5 || code == 6) && (b < 0 || b >= std::int64_t(t.bits))) continue;
                std::int64_t expected = 0;
                switch (code) {
                    case 0: expected = a + b; break;
                    case 1: expected = a - b; break;
                    case 2: expected = a * b; break;
                    case 3: expected = a / b; break;
                    case 4: expected = a % b; break;
                    // The shift is done unsigned so that a negative left operand is no problem on
                    // the host; wrap then restores width and sign. For 16 bits, -300 shifted by 7
                    // is -38400, which becomes 27136.
                    case 5: expected = std::int64_t(std::uint64_t(a) << b); break;
                    case 6: expected = a >> b; break;  // arithmetic for signed, a is non-negative otherwise
                    case 7: expected = a & b; break;
                    case 8: expected = a | b; break;
                    case 9: expected = a ^ b; break;
                }
                SsValue left(type);
                left.AssignSigned64(a);
                SsValue right(type);
                right.AssignSigned64(b);
                // The operation works in place: left is both operand and result, which is why it
                // is built anew for each code.
                left.BinaryOperation(code, right);
                SsValue reference(type);
                reference.AssignSigned64(wrap(expected));
                EXPECT_TRUE(left.IdenticalTo(reference))
                    << "type " << t.code << " op " << code << " on " << a << ", " << b;
            }
        }
        // Division by zero is the value's condition, not an error of the operation.
        SsValue dividend(type, 5);
        // A value built from a type alone is zero, which makes it the divisor.
        dividend.BinaryOperation(3, SsValue(type));
        EXPECT_TRUE(dividend.Status() & SsStatus::DivideByZero);
    }
}

TEST_F(ProxyTypeTest, UnaryOperationsAndSigned64Assignment) {
    const SsProxyType* intType = Basic(6);
    const SsProxyType* byteType = Basic(3);
    // Code 0 negates, 1 complements and 4 takes the absolute value. Negating -32768 gives -32768
    // again, because 32768 does not fit into 16 signed bits.
    struct Case { int code; std::int64_t operand; std::int64_t expected; } cases[] = {
        {0, 5, -5}, {0, -32768, -32768}, {1, 0, -1}, {1, 0x1234, ~0x1234}, {4, -77, 77}, {4, 77, 77}};
    for (const Case& c : cases) {
        SsValue v(intType);
        v.AssignSigned64(c.operand);
        v.UnaryOperation(c.code);
        SsValue expected(intType);
        expected.AssignSigned64(c.expected);
        EXPECT_TRUE(v.IdenticalTo(expected)) << "op " << c.code << " on " << c.operand;
    }
    // A negative number is built from its complement, also in an unsigned type.
    SsValue byte(byteType);
    // The complement of -5 is 4, and complementing 4 in 8 bits gives 0xFB, which is 251.
    byte.AssignSigned64(-5);
    SsWord low = 0;
    byte.ToValue(&low, 0);
    EXPECT_EQ(low, 251u);
    SsValue minusOne(intType);
    minusOne.AssignSigned64(-1);
    EXPECT_TRUE(minusOne.IsNegative());
    char text[32];
    minusOne.ToString(text, sizeof text, "d", false);
    EXPECT_STREQ(text, "-1");
}

TEST_F(ProxyTypeTest, ConversionsAndTextGoThroughTheProcessor) {
    const SsProxyType* intType = Basic(6);
    const SsProxyType* longType = Basic(8);
    // 70000 is 0x11170; the 16-bit int keeps 0x1170, which is 4464. Casting back to long does not
    // recover the lost bit.
    SsValue wide(longType, 70000);
    SsValue narrow(intType);
    narrow.CastAssign(wide);
    SsValue expected(intType, 70000 - 65536);
    EXPECT_TRUE(narrow.IdenticalTo(expected));
    const SsValue back = narrow.CastTo(longType);
    // The result of a cast carries the proxy that was asked for, not the raw type behind it, so it
    // can go on being used with other proxy values.
    EXPECT_EQ(back.Type(), longType);
    EXPECT_TRUE(back.IdenticalTo(SsValue(longType, 4464)));

    SsValue parsed(intType, "0x7fff");
    char text[32];
    parsed.ToString(text, sizeof text, "X", true);
    EXPECT_STREQ(text, "0x7FFF");
    std::uint8_t bytes[2] = {};
    // The bytes come out in target order, high byte first. The buffer must have room for the
    // type's byte size, two here.
    parsed.ToBytes(bytes);
    EXPECT_EQ(bytes[0], 0x7F);
    EXPECT_EQ(bytes[1], 0xFF);
    SsValue fromBytes(intType);
    fromBytes.AssignBytes(bytes);
    EXPECT_TRUE(fromBytes == parsed);
    // A literal too large for the type does not throw; the value carries the overflow in its
    // status, which the caller has to check.
    SsValue overflow(intType, "70000");
    EXPECT_TRUE(overflow.Status() & SsStatus::Overflow);

    SsValue v(intType);
    v.SetMax();
    EXPECT_TRUE(v.IdenticalTo(SsValue(intType, 32767)));
    // Incrementing the maximum wraps around: 32767 becomes -32768.
    v.Increment();
    EXPECT_TRUE(v.IsNegative());
    EXPECT_TRUE(SsValue(intType, 3) < SsValue(intType, 4));
    EXPECT_TRUE(SsValue(intType, 4) >= SsValue(intType, 4));
}

// The difference of two pointers has the type the processor answers for the pair.
TEST_F(ProxyTypeTest, DifferenceTakesTheProcessorsResultType) {
    const SsProxyType* nearPtr = Pointer(38);
    SsValue p(nearPtr, 0x1240);
    SsValue q(nearPtr, 0x1200);
    const SsValue d = p - q;

    // Undoes the cast made for the handle to reach the processor's own type, so that the same
    // subtraction can be done without proxies as the reference.
    const SsAbstractType* raw = reinterpret_cast<const SsAbstractType*>(nearPtr->Handle());
    SsValue rawP(raw, 0x1240);
    SsValue rawQ(raw, 0x1200);
    const SsValue rawD = rawP - rawQ;
    // If the raw difference were still of the pointer type, the next check could not tell a
    // forwarded result type from a copied left type.
    ASSERT_NE(rawD.Type(), raw);
    // The processor answers with a raw type; the proxy layer has to wrap it, and the wrapper must
    // be the one proxy belonging to that type.
    EXPECT_EQ(d.Type(), SsProxyTypeFor(Handle(rawD.Type())));
    SsWord got = 0, want = 0;
    d.ToValue(&got, 0);
    rawD.ToValue(&want, 0);
    EXPECT_EQ(got, want);
}

TEST_F(ProxyTypeTest, AnOperandOfAnotherKindOfTypeIsAnInternalError) {
    const SsProxyType* intType = Basic(6);
    // Same width and sign as the target's int, yet not a proxy: what is refused is the mix of type
    // families, not a difference in size.
    const SsIntegralType foreign(16, true);
    SsValue v(intType, 5);
    const SsValue w(&foreign, 3);
    testing::internal::CaptureStdout();
    EXPECT_THROW(v += w, DuInternalErrorException);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Illegal proxy mix"), std::string::npos) << out;
    // The mix is detected before anything is calculated, so the left operand still holds 5 after
    // the exception.
    EXPECT_TRUE(v.IdenticalTo(SsValue(intType, 5)));
}

TEST_F(ProxyTypeTest, UnknownOperationCodesAreReportedAsConstantFoldingErrors) {
    SsValue v(Basic(6), 5);
    testing::internal::CaptureStdout();
    EXPECT_THROW(v.UnaryOperation(7), DuInternalErrorException);
    std::string out = testing::internal::GetCapturedStdout();
    // The first part is printed by the failing operation, the second by the kernel's handler,
    // which receives only the general text without the operation's name.
    EXPECT_EQ(out, "Const_Folding - Operation error unary_op"
                   "GeInternalError('Const_Folding - Operation error ')\n\n");
    testing::internal::CaptureStdout();
    EXPECT_THROW(v.BinaryOperation(11, v), DuInternalErrorException);
    out = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 is a test for a prefix; what follows the general text is
    // left open for binary operations.
    EXPECT_EQ(out.rfind("Const_Folding - Operation error ", 0), 0u) << out;
    EXPECT_TRUE(v.IdenticalTo(SsValue(Basic(6), 5)));
}

// The handler is a plain function without captures, so it has to collect its text in a variable at
// namespace scope. A test using it must clear the string first.
std::string reported;
void Record(const char* text) { reported += text ? text : ""; }

TEST_F(ProxyTypeTest, ComparingDifferentTypesReportsAndComparesUnderTheLeftType) {
    // A handler that returns lets the comparison go on under the left operand's type.
    GeSetInternalErrorHandler(&Record);
    reported.clear();
    const SsValue a(Basic(6), 7);
    // Code 4 has the width of code 6 but is another type object, so the types count as unequal
    // while both values are 7.
    const SsValue b(Basic(4), 7);
    testing::internal::CaptureStdout();
    const bool equal = a == b;
    const bool less = a < b;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(equal);
    EXPECT_FALSE(less);
    EXPECT_EQ(out, "Const_Folding - Internal error Unequal types for operator =="
                   "Const_Folding - Internal error Unequal types for operator <");
    // Each comparison reports once. The handler gets the general text alone, while the operator's
    // name goes to standard output only.
    EXPECT_EQ(reported, "Const_Folding - Internal error Const_Folding - Internal error ");
}

// A debug type named by a C basic type, with the signedness the debug information gives it.
struct ScalarImpl : FakeTypeImpl {
    int code = 0;
    bool isSigned = false;
    int CType() const override { return code; }
    bool IsSigned() const override { return isSigned; }
};

TEST_F(ProxyTypeTest, DebugTypesMapToTheProcessorsTypes) {
    // Code 1 is the one case where the sign decides: it becomes 2 when signed and 3 when unsigned.
    // The other codes listed map to themselves.
    struct Case { int code; bool isSigned; int processorCode; } cases[] = {
        {1, true, 2}, {1, false, 3}, {2, true, 2}, {3, false, 3}, {6, true, 6}, {11, false, 11}, {12, true, 12}, {15, false, 15}};
    for (const Case& c : cases) {
        ScalarImpl impl;
        impl.code = c.code;
        impl.isSigned = c.isSigned;
        const dbginfo::PaIntegerType type(&impl);
        EXPECT_EQ(DuSymbolValueType(type), processor.GetBasicType(c.processorCode)) << c.code;
    }
    ScalarImpl pointerImpl;
    // For pointers the memory attribute selects the processor type; the basic type code plays no
    // part.
    pointerImpl.memoryAttribute = 38;
    const dbginfo::PaPointerType pointer(&pointerImpl);
    EXPECT_EQ(DuSymbolValueType(pointer), processor.GetPointerType(38));
    EXPECT_NE(DuSymbolValueType(pointer), processor.GetPointerType(40));

    ScalarImpl bareImpl;
    const dbginfo::PaPointerType bare(&bareImpl);
    try {
        DuSymbolValueType(bare);
        // Without this line a call that returned normally would pass unnoticed, since the checks
        // on the error stand in the catch block.
        ADD_FAILURE() << "a pointer without memory attribute has no processor type";
    } catch (const DeExprException& e) {
        EXPECT_EQ(e.Code(), 5);
        EXPECT_FALSE(std::string(e.what()).empty());
    }
}

}  // namespace

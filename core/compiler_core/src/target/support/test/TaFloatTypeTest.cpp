// The target's float folds constants as the tool kit's routines compute them: against the host's
// IEEE single arithmetic with denormals flushed to zero on input and output (SSE's DAZ and FTZ),
// zeros of both signs included, over ordinary values, ties, the range's edges, denormals,
// infinities and NaNs.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsValue.h"
#include "core/compiler_core/src/target/support/TaFloatType.h"

namespace {

// Switches the SSE unit to flushing for the lifetime of the object and then restores the saved
// control word, so that the mode does not leak into other code.
class FlushedDenormals {
public:
    // 0x8040 sets bit 15, which flushes denormal results to zero, and bit 6, which reads denormal
    // operands as zero. The other control bits stay as they were.
    FlushedDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040); }
    ~FlushedDenormals() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
};

// Copying the bytes reinterprets the bit pattern without breaking the aliasing rules, as a pointer
// cast would.
float Value(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t Bits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

const TaFloatType& Type() {
    static const TaFloatType type;
    return type;
}

// Builds a value of the target's type from an IEEE pattern, with the most significant byte first:
// 0x3F800000 goes in as 3F 80 00 00. BitsOf reads it back in the same order.
SsValue Make(std::uint32_t bits) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
                                   static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
    SsValue value(&Type());
    Type().FromBytes(value.Data(), bytes);
    return value;
}

std::uint32_t BitsOf(const SsValue& value) {
    std::uint8_t bytes[4];
    Type().ToBytes(value.Data(), bytes);
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// Any NaN as one NaN.
std::uint32_t Normal(std::uint32_t bits) { return std::isnan(Value(bits)) ? 0x7FFFFFFF : bits; }

// Gives 24 chosen patterns and 40 random ones. Among the chosen, 0x1F800000 is 2^-64, whose square
// is a denormal and flushes to zero, and 0x5F800000 is 2^64, whose square overflows to infinity.
std::vector<std::uint32_t> Operands() {
    std::vector<std::uint32_t> operands = {
        0x00000000, 0x80000000, 0x3F800000, 0xBF800000, 0x3F800001, 0x4B800000, 0x4B800001, 0x3F000000,
        0x00800000, 0x80800000, 0x00800001, 0x00400000, 0x807FFFFF, 0x7F7FFFFF, 0xFF7FFFFF, 0x7F000000,
        0x7F800000, 0xFF800000, 0x7FC00000, 0x3DCCCCCD, 0x40490FDB, 0x1F800000, 0x5F800000, 0x34000000};
    // The fixed seed gives the same operands on every run, so a failure can be repeated.
    std::mt19937 random(20261219);
    for (int k = 0; k < 40; ++k) operands.push_back(static_cast<std::uint32_t>(random()));
    return operands;
}

// Runs all ordered pairs of the 64 operands through four operations, 16384 folds, and compares bit
// patterns, so that a wrong sign of zero counts as a failure too.
TEST(TaFloatType, ArithmeticIsTheRuntimesFlushingDenormals) {
    enum Op { kAdd, kSub, kMul, kDiv };
    const std::vector<std::uint32_t> operands = Operands();
    int failures = 0;
    for (std::uint32_t a : operands)
        for (std::uint32_t b : operands)
            for (Op op : {kAdd, kSub, kMul, kDiv}) {
                std::uint32_t expected = 0;
                {
                    // The inner block limits the flushing mode to the host's reference result. The
                    // fold below runs in the normal mode and must flush denormals by itself.
                    const FlushedDenormals flushed;
                    // Volatile keeps the compiler from computing the result at build time, where
                    // the flushing mode would not apply.
                    volatile float x = Value(a);
                    volatile float y = Value(b);
                    const float r = op == kAdd ? x + y : op == kSub ? x - y : op == kMul ? x * y : x / y;
                    // NaNs are reduced to one pattern on both sides, because their sign and
                    // payload are not compared.
                    expected = Normal(Bits(r));
                }
                SsValue v = Make(a);
                const SsValue w = Make(b);
                switch (op) {
                    case kAdd: Type().AddAssign(v.Data(), w.Data(), &Type()); break;
                    case kSub: Type().SubAssign(v.Data(), w.Data(), &Type()); break;
                    case kMul: Type().MulAssign(v.Data(), w.Data(), &Type()); break;
                    case kDiv: Type().DivAssign(v.Data(), w.Data(), &Type()); break;
                }
                const std::uint32_t folded = Normal(BitsOf(v));
                // The counter rises only on a mismatch. The first ten are printed and the rest are
                // only counted, which keeps a broad failure readable.
                if (folded != expected && ++failures <= 10)
                    ADD_FAILURE() << std::hex << a << " op" << op << " " << b << ": " << folded << ", not " << expected;
            }
    EXPECT_EQ(failures, 0);
}

TEST(TaFloatType, RelationsAreCsWithDenormalsAsZero) {
    const std::vector<std::uint32_t> operands = Operands();
    for (std::uint32_t a : operands)
        for (std::uint32_t b : operands) {
            // Stays in force to the end of the loop body, because the host's comparisons are
            // evaluated inside the EXPECT lines. There the denormal 0x00400000 has to equal zero,
            // and a NaN is unequal even to itself.
            const FlushedDenormals flushed;
            volatile float x = Value(a);
            volatile float y = Value(b);
            const SsValue v = Make(a);
            const SsValue w = Make(b);
            EXPECT_EQ(Type().Less(v.Data(), w.Data()), x < y) << std::hex << a << " < " << b;
            EXPECT_EQ(Type().LessEqual(v.Data(), w.Data()), x <= y) << std::hex << a << " <= " << b;
            EXPECT_EQ(Type().Greater(v.Data(), w.Data()), x > y) << std::hex << a << " > " << b;
            EXPECT_EQ(Type().GreaterEqual(v.Data(), w.Data()), x >= y) << std::hex << a << " >= " << b;
            EXPECT_EQ(Type().Equal(v.Data(), w.Data()), x == y) << std::hex << a << " == " << b;
            EXPECT_EQ(Type().NotEqual(v.Data(), w.Data()), x != y) << std::hex << a << " != " << b;
        }
}

TEST(TaFloatType, IntegersConvertRoundedToNearestEven) {
    const SsIntegralType signed32(32, true), unsigned32(32, false), signed16(16, true);
    struct Case {
        std::uint32_t value;
        const SsIntegralType* type;
        std::uint32_t expected;
    };
    // 16777217 is halfway between 2^24 and 2^24 + 2 and goes to the even 2^24, while 16777219 goes
    // up to 16777220. Just below 2^32 the floats are 256 apart, so 0xFFFFFF7F, 127 above
    // 0xFFFFFF00, rounds down to it.
    const Case cases[] = {
        {16777217, &signed32, 0x4B800000},  {16777219, &signed32, 0x4B800002}, {0x80000000, &signed32, 0xCF000000},
        {0x7FFFFFFF, &signed32, 0x4F000000}, {0xFFFFFFFF, &unsigned32, 0x4F800000}, {0xFFFFFF7F, &unsigned32, 0x4F7FFFFF},
        {0xFFFFFFFF, &signed32, 0xBF800000}, {0xFFFF8000, &signed16, 0xC7000000}, {0, &signed32, 0},
        {0xFF000001, &signed32, 0xCB7FFFFF},
    };
    for (const Case& c : cases) {
        SsValue integer(c.type);
        // The case holds a raw bit pattern, and the type decides its sign: 0xFFFFFFFF is -1 as
        // signed32 but rounds to 2^32 as unsigned32.
        c.type->FromUnsigned(integer.Data(), c.value);
        SsValue v(&Type());
        Type().CastAssign(v.Data(), integer.Data(), c.type);
        EXPECT_EQ(BitsOf(v), c.expected) << std::hex << c.value;
    }
}

}  // namespace

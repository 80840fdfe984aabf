/*
 * Does double-precision arithmetic in software on records of a sign, an exponent biased by 1023
 * and seven mantissa bytes, and converts them to and from integers and into IEEE and packed words.
 * The mantissa is worked on as one 56-bit integer, most significant byte first. Addition,
 * multiplication and division bring the leading one to bit 54, collect lost bits in the sticky
 * byte and end in RoundAndWarn, which rounds to 53 bits. Denormals do not exist: a result that
 * small becomes zero. The callbacks and the warning state are shared by the whole module, so
 * init_floats_G03 has to succeed before records are allocated or warnings delivered.
 */
#include "core/compiler_core/src/target/softfloat/SoftFloatG03.h"

#include <cstring>

namespace {

constexpr std::int32_t kBias = 1023;
constexpr std::int32_t kExponentLimit = 2047;
// From the top: bit 55 catches a carry, bits 54 to 2 are the 53 significant bits, bits 1 and 0 are
// the guard and round bits. A normalized record is worth mantissa / 2^54 * 2^(exponent - 1023), so
// 1.0 has only bit 54 set and exponent 1023.
constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << 56) - 1;
constexpr std::uint64_t kOverflowBit = std::uint64_t{1} << 55;
constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 54;
constexpr std::uint64_t kGuardBit = 2;
constexpr std::uint64_t kRoundBit = 1;
constexpr std::uint64_t kLowestBit = 4;  // the last of the 53 significant bits

// What round_G03 answers; the Warning codes below are what the warning callback receives.
enum Status : std::int32_t { kInRange = 0, kOverflow = 1, kUnderflow = 2 };
enum Warning : std::int32_t { kRangeWarning = 1, kDivisionByZero = 2 };

// State set by init_floats_G03 and shared by every operation. A negative budget means no limit on
// warnings, 0 silences them, and a positive one is counted down by each warning delivered.
struct Module {
    float_memory_G03 memory = nullptr;
    float_error_G03 error = nullptr;
    float_warning_G03 warning = nullptr;
    bool warningsOn = false;
    std::int16_t budget = -1;
};
Module module;

void Error(const char* routine, const char* message, std::int32_t p0 = 0, std::int32_t p1 = 0) {
    if (module.error != nullptr) module.error(routine, message, p0, p1);
}

void Warn(std::int32_t code) {
    // The budget is spent only when the callback is really called, so warnings switched off do not
    // use it up.
    if (!module.warningsOn || module.budget == 0 || module.warning == nullptr) return;
    if (module.budget > 0) --module.budget;
    module.warning(code);
}

std::uint64_t Mantissa(const float_G03& x) {
    std::uint64_t m = 0;
    for (std::uint8_t byte : x.mantissa) m = m << 8 | byte;
    return m;
}

void SetMantissa(float_G03& x, std::uint64_t m) {
    // Writes from the last byte upwards and drops anything above bit 55; sign, exponent and sticky
    // byte stay as they are.
    for (int k = 6; k >= 0; --k, m >>= 8) x.mantissa[k] = static_cast<std::uint8_t>(m);
}

void SetZero(float_G03& x) { std::memset(&x, 0, sizeof x); }

// Every byte 0 but the sign: what an overflowing result becomes.
void SetOverflow(float_G03& x, std::uint8_t sign) {
    SetZero(x);
    x.sign = sign;
}

// The exponent alone decides, so the overflow record, whose exponent is 0, counts as zero here too
// and is not negative for IsNegative.
bool IsZero(const float_G03& x) { return x.exponent == 0; }
bool IsNegative(const float_G03& x) { return x.sign == 1 && !IsZero(x); }

// Rounds a result, warns as the arithmetic routines do and validates what is a number: the
// overflow record keeps the overflowing value's sign, which no valid zero has, so it is not
// checked again.
void RoundAndWarn(const char* routine, float_G03& x, bool warnUnderflow) {
    const std::int32_t status = round_G03(&x);
    // With warnUnderflow false an underflow is neither warned about nor reported as an error; the
    // record is already zero by then.
    if (status == kOverflow || (warnUnderflow && status == kUnderflow))
        Warn(kRangeWarning);
    else if (status != kInRange && status != kUnderflow)
        Error(routine, "undefined round status.");
    if (status != kOverflow) check_double_G03(&x);
}

// -1, 0 or 1 as a is below, equal to or above b. Records are compared as they stand: a
// difference can overflow, and the overflow record would make far-apart values look equal.
int Order(const float_G03& a, const float_G03& b) {
    if (IsZero(a) && IsZero(b)) return 0;
    const int signA = IsZero(a) ? 0 : a.sign ? -1 : 1;
    const int signB = IsZero(b) ? 0 : b.sign ? -1 : 1;
    if (signA != signB) return signA < signB ? -1 : 1;
    int magnitude = 0;
    // Both values have the same sign here. Normalized mantissas all start at bit 54, so a greater
    // exponent settles the magnitude and the mantissas count only when the exponents are equal.
    if (a.exponent != b.exponent)
        magnitude = a.exponent < b.exponent ? -1 : 1;
    else if (Mantissa(a) != Mantissa(b))
        magnitude = Mantissa(a) < Mantissa(b) ? -1 : 1;
    // Among negative values the one with the greater magnitude is the lower one.
    return signA < 0 ? -magnitude : magnitude;
}

// Bits 8 to 11 as a word, with bit 0 set when any of bytes 12 to 14 is not zero, rounded to the
// 24 bits of a single (ties to even); answers the word and the exponent after the rounding.
std::uint32_t SingleWord(const float_G03& x, std::int32_t& exponent, bool rounding) {
    // In this word bit 30 is the leading one, bits 29 to 7 are the 23 fraction bits of a single
    // and bit 6 is worth half of the last place.
    std::uint32_t w = static_cast<std::uint32_t>(x.mantissa[0]) << 24 | static_cast<std::uint32_t>(x.mantissa[1]) << 16 |
                      static_cast<std::uint32_t>(x.mantissa[2]) << 8 | x.mantissa[3];
    // Keeps a value just above a tie from looking like one: 0x40 in the low byte with something
    // below it becomes 0x41 and is rounded up.
    if ((x.mantissa[4] | x.mantissa[5] | x.mantissa[6]) != 0) w |= 1;
    exponent = x.exponent;
    // A low byte of exactly 0x40 is a tie with an even last bit and stays. 0xC0 is a tie with an
    // odd last bit: adding 0x40 carries into bit 7 and makes it even.
    if (rounding && (w & 0xFF) != 0x40) {
        w += 0x40;
        // Only a word of all ones carries this far: 0x7FFFFFC0 + 0x40 = 0x80000000, which goes
        // back to 0x40000000 with the exponent one higher.
        if (w & 0x80000000u) {
            w >>= 1;
            ++exponent;
        }
    }
    return w;
}

}  // namespace

bool init_floats_G03(float_memory_G03 memory, float_error_G03 error, float_warning_G03 warning) {
    // Stored before the checks, so that their failures can already be reported through it. A
    // failed call leaves the other fields as they were.
    module.error = error;
    if (memory == nullptr) {
        Error("init_floats_G03", "no get_memory");
        return false;
    }
    if (warning == nullptr) {
        Error("init_floats_G03", "no warning");
        return false;
    }
    module.memory = memory;
    module.warning = warning;
    // Each successful call switches warnings off and lifts the limit, so enabling them and setting
    // a budget must come afterwards.
    module.warningsOn = false;
    module.budget = -1;
    return true;
}

void enable_float_warnings_G03(bool on) { module.warningsOn = on; }
void set_float_warning_budget_G03(std::int16_t budget) { module.budget = budget; }

float_G03* new_zero_G03() {
    // Null both before a successful init_floats_G03 and when the callback has no memory to give.
    if (module.memory == nullptr) return nullptr;
    auto* x = static_cast<float_G03*>(module.memory(sizeof(float_G03)));
    if (x != nullptr) SetZero(*x);
    return x;
}

// Tests the form the operations expect of their operands: normalized, rounded, with an empty
// sticky byte, and a zero with every field 0. It only reports and answers false; the arithmetic
// routines ignore the answer and go on.
bool check_double_G03(const float_G03* x) {
    const char* routine = "check_double_G03";
    const std::uint64_t m = Mantissa(*x);
    if (m & kOverflowBit) return Error(routine, "illegal overflow bit in argument."), false;
    if (m & (kGuardBit | kRoundBit)) return Error(routine, "illegal g and/or r bit in argument."), false;
    if (x->sticky != 0) return Error(routine, "illegal sticky."), false;
    if (x->sign > 1) return Error(routine, "illegal bit(s) in sign."), false;
    // Exponent and mantissa must be zero together, because IsZero looks at the exponent alone.
    if ((x->exponent == 0) != (m == 0)) return Error(routine, "inconsistent zero repressentation in argument."), false;
    if (x->exponent == 0) {
        if (x->sign != 0) return Error(routine, "invalid sign and/or sticky in zero float."), false;
        return true;
    }
    if (!(m & kLeadingBit)) return Error(routine, "argument is not normalized."), false;
    if (x->exponent > kExponentLimit)
        return Error(routine, "double float exponent too large.", x->exponent, kExponentLimit), false;
    if (x->exponent < 0) return Error(routine, "negative exponent not allowed."), false;
    return true;
}

void add_mantissa(const float_G03* a, const float_G03* b, float_G03* out) {
    if (Mantissa(*a) & kOverflowBit) Error("add_mantissa - M25", "illegal overflow bit in arg1.");
    // Both operands are read before out is written, so out may be one of them. Only its mantissa
    // bytes change, and a carry beyond bit 55 is dropped.
    SetMantissa(*out, (Mantissa(*a) + Mantissa(*b)) & kMantissaMask);
}

void sub_mantissa(const float_G03* a, const float_G03* b, float_G03* out) {
    if (Mantissa(*a) & kOverflowBit) Error("sub_mantissa - M25", "illegal overflow bit in arg1.");
    SetMantissa(*out, (Mantissa(*a) - Mantissa(*b)) & kMantissaMask);
}

void neg_mantissa_G03(float_G03* x) {
    const std::uint64_t m = Mantissa(*x);
    // Two's complement carries out exactly when every byte was zero.
    const bool carry = ((~m & kMantissaMask) + 1) > kMantissaMask;
    // The carry and the zero test are two ways to the same answer, so a difference means the
    // negation itself went wrong.
    if (carry != (m == 0)) Error("neg_mantissa_G03", "illegal carry after negation of tos");
    SetMantissa(*x, (~m + 1) & kMantissaMask);
}

void rshift_mantissa_G03(float_G03* x) {
    const std::uint64_t m = Mantissa(*x);
    // The sticky byte gathers every bit pushed out since it was last cleared, so repeated shifts
    // lose no information for rounding. The exponent is left to the caller.
    x->sticky |= static_cast<std::uint8_t>(m & 1);
    SetMantissa(*x, m >> 1);
}

std::int32_t lshift_mantissa_G03(float_G03* x) {
    const std::uint64_t m = Mantissa(*x);
    SetMantissa(*x, (m << 1) & kMantissaMask);
    // The answer is the bit that left the mantissa at the top. A zero enters at the bottom; the
    // sticky byte is not shifted in.
    return static_cast<std::int32_t>((m >> 55) & 1);
}

std::int32_t round_G03(float_G03* x) {
    std::uint64_t m = Mantissa(*x);
    // Rounds to nearest, ties to even. The guard bit is worth half of the last place: alone, it
    // rounds up only when the lowest significant bit is 1, while a round bit or sticky byte puts
    // the value above the tie.
    if ((m & kGuardBit) && (x->sticky != 0 || (m & kRoundBit) || (m & kLowestBit))) {
        if (m & kOverflowBit) Error("round_G03", "illegal overflow bit in argument");
        m += kLowestBit;
        if (m > kMantissaMask) Error("round_G03", "illegal carry after rounding.");
        SetMantissa(*x, m & kMantissaMask);
        // A mantissa of all ones carries into bit 55; one shift brings the leading one back to bit
        // 54 and the exponent makes up for it.
        if (m & kOverflowBit) {
            rshift_mantissa_G03(x);
            ++x->exponent;
        }
    }
    // Tested after the rounding, so an exponent of 0 that the carry raised to 1 still gives a
    // number.
    if (x->exponent <= 0) {
        SetZero(*x);
        return kUnderflow;
    }
    if (x->exponent < kExponentLimit) {
        x->sticky = 0;
        // Adding the lowest bit left the guard and round bits standing; check_double_G03 rejects a
        // record that still has them.
        SetMantissa(*x, Mantissa(*x) & ~(kGuardBit | kRoundBit));
        return kInRange;
    }
    SetOverflow(*x, x->sign);
    return kOverflow;
}

void add_floats_G03(const float_G03* a, const float_G03* b, float_G03* out) {
    const char* routine = "add_floats_G03";
    check_double_G03(a);
    check_double_G03(b);
    // A zero has no leading one to align, so the other operand is the result as it stands.
    if (IsZero(*a)) {
        *out = *b;
        return;
    }
    if (IsZero(*b)) {
        *out = *a;
        return;
    }
    // With equal exponents b is taken as the big one even if its mantissa is smaller; the
    // subtraction below corrects for that.
    const bool bigIsA = a->exponent > b->exponent;
    // Working on copies allows out to be one of the operands, which mul_and_add_char_G03 makes use
    // of.
    float_G03 big = bigIsA ? *a : *b;
    float_G03 small = bigIsA ? *b : *a;
    const std::int32_t d = big.exponent - small.exponent;
    // Beyond the mantissa and its two extra bits the smaller operand only sets the sticky
    // byte: it is below a quarter of the larger's last place, so neither an addition nor a
    // subtraction can change the rounded result.
    if (d > 56) {
        big.sticky = 1;
        RoundAndWarn(routine, big, false);
        *out = big;
        return;
    }
    // One place at a time, so that each bit shifted out reaches the sticky byte.
    for (std::int32_t k = 0; k < d; ++k) rshift_mantissa_G03(&small);
    const bool differ = big.sign != small.sign;
    big.sticky = small.sticky;
    if (differ) {
        // The bits lost below the round bit are subtracted too: one unit of the round bit less,
        // with the sticky byte standing for the rest, which lies between 0 and 1 of that unit.
        if (small.sticky != 0) SetMantissa(small, (Mantissa(small) + 1) & kMantissaMask);
        // Subtracts by adding the two's complement; the mask in the sum drops the carry of a
        // positive difference.
        neg_mantissa_G03(&small);
    }
    SetMantissa(big, (Mantissa(big) + Mantissa(small)) & kMantissaMask);
    if (differ) {
        std::uint64_t m = Mantissa(big);
        // Different exponents cannot cancel completely, because the aligned smaller mantissa has
        // lost its bit 54.
        if (m == 0) {
            if (d != 0) Error(routine, "Unexpected zero result in mantissa.");
            SetZero(*out);
            return;
        }
        // In a difference bit 55 is the sign, not a carry. For 1.5 + -1.0 the exponents are equal,
        // big is -1.0 and the difference is negative: it is negated to 0.5 and takes the plus sign
        // of 1.5.
        if (m & kOverflowBit) {
            if (d != 0) Error(routine, "Unexpected underflow result in mantissa.");
            neg_mantissa_G03(&big);
            big.sign = small.sign;
        }
        // Cancellation may need many shifts, but not when bits were lost. Checked operands have
        // their two low bits clear, so the sticky byte is set only from d = 3 on; the difference
        // then exceeds three quarters of the larger operand and moves by one place at most.
        while (!(Mantissa(big) & kLeadingBit)) {
            if (--big.exponent <= 0) {
                Warn(kRangeWarning);
                SetZero(*out);
                return;
            }
            if (lshift_mantissa_G03(&big) != 0) Error(routine, "illegal carry after lshift of large.");
        }
    } else if (Mantissa(big) & kOverflowBit) {
        // Two mantissas below 2^55 add up to less than 2^56, so one shift is enough: 1.0 + 1.0
        // reaches bit 55 and becomes 1.0 with exponent 1024.
        rshift_mantissa_G03(&big);
        ++big.exponent;
    }
    RoundAndWarn(routine, big, false);
    *out = big;
}

void subtract_floats_G03(const float_G03* a, const float_G03* b, float_G03* out) {
    float_G03 negated = *b;
    // A zero keeps its plus sign, since check_double_G03 rejects a signed zero.
    if (!IsZero(negated)) negated.sign ^= 1;
    add_floats_G03(a, &negated, out);
}

void mul_floats_G03(const float_G03* a, const float_G03* b, float_G03* out) {
    const char* routine = "mul_floats_G03";
    check_double_G03(a);
    check_double_G03(b);
    if (IsZero(*a) || IsZero(*b)) {
        SetZero(*out);
        return;
    }
    float_G03 r{};
    r.sign = a->sign ^ b->sign;
    // Each exponent contains the bias, so their sum has it once too often.
    r.exponent = a->exponent + b->exponent - kBias;
    // An exponent of exactly 0 goes on, because the shift below or a rounding carry can still
    // raise it to 1.
    if (r.exponent < 0) {
        Warn(kRangeWarning);
        SetZero(*out);
        return;
    }
    // The product of the two 56-bit mantissas, times 4: its upper 7 bytes are the mantissa,
    // the lower ones only tell whether anything was lost.
    const unsigned __int128 product = static_cast<unsigned __int128>(Mantissa(*a)) * Mantissa(*b) * 4;
    SetMantissa(r, static_cast<std::uint64_t>(product >> 56) & kMantissaMask);
    r.sticky = (static_cast<std::uint64_t>(product) & kMantissaMask) != 0 ? 1 : 0;
    // The product of two values from 1 up to 2 lies below 4, so one shift will do: 1.5 * 1.5 =
    // 2.25 becomes 1.125 with the exponent one higher.
    if (Mantissa(r) & kOverflowBit) {
        ++r.exponent;
        rshift_mantissa_G03(&r);
    }
    RoundAndWarn(routine, r, true);
    *out = r;
}

void div_floats_G03(const float_G03* a, const float_G03* b, float_G03* out) {
    const char* routine = "div_floats_G03";
    check_double_G03(a);
    check_double_G03(b);
    // Tested before the dividend, so zero divided by zero also warns and gives the overflow
    // record.
    if (IsZero(*b)) {
        Warn(kDivisionByZero);
        SetOverflow(*out, a->sign);
        return;
    }
    if (IsZero(*a)) {
        SetZero(*out);
        return;
    }
    float_G03 q{};
    q.sign = a->sign ^ b->sign;
    // The two biases cancel in the difference, so one is added back.
    q.exponent = a->exponent - b->exponent + kBias;
    if (q.exponent <= 0) {
        Warn(kRangeWarning);
        SetZero(*out);
        return;
    }
    // 55 quotient bits of a restoring division; the remainder sets the sticky byte.
    const unsigned __int128 dividend = static_cast<unsigned __int128>(Mantissa(*a)) << 54;
    const std::uint64_t divisor = Mantissa(*b);
    SetMantissa(q, static_cast<std::uint64_t>(dividend / divisor) & kMantissaMask);
    q.sticky = dividend % divisor != 0 ? 1 : 0;
    // The quotient of two normalized mantissas lies between 1/2 and 2, so one shift normalizes it:
    // 1.0 / 1.5 = 0.667 becomes 1.333 with exponent 1022. The old round bit becomes the guard bit,
    // and the sticky byte still stands for the remainder.
    if (!(Mantissa(q) & kLeadingBit)) {
        --q.exponent;
        lshift_mantissa_G03(&q);
    }
    RoundAndWarn(routine, q, true);
    *out = q;
}

// Appends a decimal digit: x becomes 10 * x + digit, with the product formed as 2 * x + 8 * x by
// raising exponents. The digit is added as a positive number, so the sign of a negative number has
// to be applied after the last digit.
void mul_and_add_char_G03(float_G03* x, std::int32_t digit) {
    if (!IsZero(*x)) {
        // 2043 + 3 = 2046 is the largest exponent of a finite value.
        if (x->exponent > 2043) {
            Warn(kRangeWarning);
            SetOverflow(*x, x->sign);
            return;
        }
        float_G03 twice = *x;
        float_G03 eightTimes = *x;
        twice.exponent += 1;
        eightTimes.exponent += 3;
        add_floats_G03(&twice, &eightTimes, x);
    }
    if (digit == 0) return;
    if (digit < 0 || digit > 15) {
        Error("mul_and_add_char_G03", "second argument to large, must be within range [0, 16].", digit);
        return;
    }
    float_G03 d{};
    // Exponent 1026 makes the leading bit worth 8, and digit * 8 puts the digit's own 8 on that
    // bit. Digit 5 starts as 0x28 and is shifted once to 0x50 with exponent 1025: 1.25 * 4 = 5.
    d.exponent = 1026;
    d.mantissa[0] = static_cast<std::uint8_t>(digit * 8);
    while (!(d.mantissa[0] & 0x40)) {
        lshift_mantissa_G03(&d);
        --d.exponent;
    }
    add_floats_G03(x, &d, x);
}

std::int32_t relational_floats_G03(const float_G03* a, const float_G03* b, std::int32_t op) {
    check_double_G03(a);
    check_double_G03(b);
    // One ordering serves all six operators. There are no unordered values, so "below" and "not
    // below" are exact opposites.
    const int order = Order(*a, *b);
    switch (op) {
        case 0: return order < 0;
        case 1: return order > 0;
        case 2: return order <= 0;
        case 3: return order >= 0;
        case 4: return order == 0;
        case 5: return order != 0;
        default:
            Error("relational_floats_G03", "no such rel. oper", op);
            return 0;
    }
}

bool is_zero_G03(const float_G03* x) { return IsZero(*x); }

void negate_float_G03(float_G03* x) {
    if (!IsZero(*x)) x->sign ^= 1;
}

std::uint32_t float_to_unsigned_long_G03(const float_G03* x) {
    if (IsNegative(*x)) {
        Error("float_to_unsigned_long_G03", "float is negative");
        return 0;
    }
    // Values below 1 are cut to 0; this also takes care of zero, whose exponent is 0.
    if (x->exponent < kBias) return 0;
    // Exponent 1055 means 2^32 or more, which gives the largest unsigned value.
    if (x->exponent >= 1055) return 0xFFFFFFFFu;
    const std::uint32_t top = static_cast<std::uint32_t>(x->mantissa[0]) << 24 |
                              static_cast<std::uint32_t>(x->mantissa[1]) << 16 |
                              static_cast<std::uint32_t>(x->mantissa[2]) << 8 | x->mantissa[3];
    // Drops the empty bit 55 and fetches a 32nd bit from the next byte, so the leading one sits at
    // bit 31.
    const std::uint32_t bits = top << 1 | (x->mantissa[4] >> 7);
    // Cuts the fraction off. For 5.0 the exponent is 1025 and the shift 29: 0xA0000000 >> 29 = 5.
    return bits >> (1054 - x->exponent);
}

std::int32_t float_to_long_G03(const float_G03* x) {
    if (x->exponent < kBias) return 0;
    // From 2^31 on the result is the nearest limit, which for -2^31 itself is also the exact
    // value.
    if (x->exponent >= 1054) return IsNegative(*x) ? INT32_MIN : INT32_MAX;
    const std::uint32_t top = static_cast<std::uint32_t>(x->mantissa[0]) << 24 |
                              static_cast<std::uint32_t>(x->mantissa[1]) << 16 |
                              static_cast<std::uint32_t>(x->mantissa[2]) << 8 | x->mantissa[3];
    // The leading one is at bit 30, worth 2^30 with exponent 1053, so the shift runs from 0 to 30.
    // The magnitude is cut, which rounds towards zero: -2.5 gives -2.
    const std::uint32_t magnitude = top >> (1053 - x->exponent);
    return static_cast<std::int32_t>(IsNegative(*x) ? 0u - magnitude : magnitude);
}

void generic_long_to_float_G03(std::uint32_t value, bool isUnsigned, float_G03* out) {
    SetZero(*out);
    if (value == 0) return;
    std::uint32_t bits;
    std::uint8_t lowBit = 0;
    if (isUnsigned && (value & 0x80000000u)) {
        // 32 significant bits: the lowest goes below the word.
        bits = value >> 1;
        lowBit = static_cast<std::uint8_t>(value & 1);
        out->exponent = 1054;
    } else if (isUnsigned) {
        bits = value;
        out->exponent = 1053;
    } else if (static_cast<std::int32_t>(value) == INT32_MIN) {
        // Handled apart because its magnitude does not fit a signed 32-bit integer, so -v below
        // would overflow.
        out->sign = 1;
        bits = 0x40000000u;
        out->exponent = 1054;
    } else {
        const std::int32_t v = static_cast<std::int32_t>(value);
        out->sign = v < 0 ? 1 : 0;
        bits = static_cast<std::uint32_t>(v < 0 ? -v : v);
        out->exponent = 1053;
    }
    // Ends because the value is not 0. For 5, 28 shifts give 0x50000000 and exponent 1025. A value
    // split off into lowBit already has bit 30 set and does not move, so that bit keeps its place
    // just below the word.
    while (!(bits & 0x40000000u)) {
        bits <<= 1;
        --out->exponent;
    }
    out->mantissa[0] = static_cast<std::uint8_t>(bits >> 24);
    out->mantissa[1] = static_cast<std::uint8_t>(bits >> 16);
    out->mantissa[2] = static_cast<std::uint8_t>(bits >> 8);
    out->mantissa[3] = static_cast<std::uint8_t>(bits);
    out->mantissa[4] = static_cast<std::uint8_t>(lowBit << 7);
    if (!isUnsigned && static_cast<std::int32_t>(value) == INT32_MIN) return;
    // Every 32-bit integer fits into the 53 significant bits, so converting back must give the
    // same value.
    const std::uint32_t back = isUnsigned ? float_to_unsigned_long_G03(out)
                                          : static_cast<std::uint32_t>(float_to_long_G03(out));
    if (back != value)
        Error("generic_long_to_float_G03", "error in conversion float_to_long or long_to_float",
              static_cast<std::int32_t>(back >> 16), static_cast<std::int32_t>(back));
}

void long_to_float_G03(std::int32_t value, float_G03* out) {
    generic_long_to_float_G03(static_cast<std::uint32_t>(value), false, out);
}

std::uint32_t to_ieee_single_G03(float_G03* x) {
    if (IsZero(*x)) return 0;
    std::int32_t exponent = 0;
    const std::uint32_t w = SingleWord(*x, exponent, true);
    const std::uint32_t fraction = (w >> 7) & 0x7FFFFF;
    // Changes the bias from 1023 to the 127 of a single. The exponent is the one after rounding,
    // so a value that rounds up to 2^128 counts as an overflow.
    const std::int32_t e = exponent - 896;
    const std::uint32_t sign = static_cast<std::uint32_t>(x->sign) << 31;
    // A single has no finite value with the exponent field 255: from there on the value
    // overflows and is written as the infinity of its sign.
    if (e >= 255) {
        Warn(kRangeWarning);
        // The caller's record follows an out-of-range result: here it gets exponent 1151 = 896 +
        // 255, below it is set to zero. In range it keeps its full precision.
        x->exponent = 1151;
        return sign | 0xFFu << 23;
    }
    if (e <= 0) {
        Warn(kRangeWarning);
        SetZero(*x);
        return 0;
    }
    return sign | static_cast<std::uint32_t>(e) << 23 | fraction;
}

std::uint32_t get_ieee_high_G03(const float_G03* x) {
    if (x->exponent >= 2048) {
        Error("get_ieee_high_G03", "exponent to large, must be within range [0,2047].");
        return 0;
    }
    if (x->exponent < 0) {
        Error("get_ieee_high_G03", "exponent to small, must be within range [0,2047].");
        return 0;
    }
    const std::uint64_t m = Mantissa(*x);
    // Sign, 11 exponent bits and mantissa bits 53 to 34; the mask removes the implied leading one.
    // 1.0 gives 0x3FF00000. get_ieee_low_G03 supplies bits 33 to 2, so guard and round bits are
    // cut, not rounded.
    return static_cast<std::uint32_t>(x->sign) << 31 | static_cast<std::uint32_t>(x->exponent) << 20 |
           static_cast<std::uint32_t>((m >> 34) & 0xFFFFF);
}

std::uint32_t get_ieee_low_G03(const float_G03* x) { return static_cast<std::uint32_t>(Mantissa(*x) >> 2); }

std::uint32_t to_packed32_G03(const float_G03* x, bool rounding) {
    if (IsZero(*x)) return 0;
    std::int32_t exponent = 0;
    const std::uint32_t w = SingleWord(*x, exponent, rounding);
    const std::uint32_t fraction = (w >> 7) & 0x7FFFFF;
    // The low byte of exponent + 129 is an exponent in excess of 128: 1.0 gives 1152, hence 0x80.
    // The exponent must lie between 895 and 1150 for the eight bits to hold it. The sign sits
    // below it, at bit 23.
    const std::uint32_t packed = static_cast<std::uint32_t>((exponent + 129) & 0xFF) << 24 |
                                 static_cast<std::uint32_t>(x->sign) << 23 | fraction;
    // Swaps the 16-bit halves: 1.0 is packed as 0x80000000 and returned as 0x00008000.
    return packed << 16 | packed >> 16;
}

std::int16_t get_mantissa16_G03(const float_G03* x) {
    return static_cast<std::int16_t>((Mantissa(*x) >> 15) & 0xFFFF);
}

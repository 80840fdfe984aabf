#pragma once
#include <cstddef>
#include <cstdint>

// The assembler engine's floating point for constants of the assembly language: numbers are
// kept in an unpacked double-precision record with explicit guard, round and sticky bits, so
// that every host computes the same bits, and are packed into the target's data formats.
//
// Record: sign 0 or 1; exponent biased by 1023, 0 for zero; 56 mantissa bits, most significant
// byte first, whose top bit is the overflow bit, the next the explicit leading 1 and the lowest
// two the guard and round bits; a sticky byte for bits lost below those.
struct float_G03 {
    std::uint8_t sign;
    std::uint8_t unused[3];
    std::int32_t exponent;
    std::uint8_t mantissa[7];
    std::uint8_t sticky;
};
static_assert(sizeof(float_G03) == 16, "the record is 16 bytes");

// The module's callbacks: memory for a new record, errors (routine, message, two values) and
// warnings (1 overflow or underflow, 2 division by zero).
using float_memory_G03 = void* (*)(std::size_t bytes);
using float_error_G03 = void (*)(const char* routine, const char* message, std::int32_t p0, std::int32_t p1);
using float_warning_G03 = void (*)(std::int32_t code);

// Installs the callbacks; false (with an error naming the missing one) when memory or warning
// is missing. Warnings stay off until enabled.
bool init_floats_G03(float_memory_G03 memory, float_error_G03 error, float_warning_G03 warning);
// Warnings are given only while enabled and while the budget (-1: unlimited) is not spent.
void enable_float_warnings_G03(bool on);
void set_float_warning_budget_G03(std::int16_t budget);

float_G03* new_zero_G03();
void add_floats_G03(const float_G03* a, const float_G03* b, float_G03* out);
void subtract_floats_G03(const float_G03* a, const float_G03* b, float_G03* out);
void mul_floats_G03(const float_G03* a, const float_G03* b, float_G03* out);
void div_floats_G03(const float_G03* a, const float_G03* b, float_G03* out);
// x = x * 10 + digit (0 to 15).
void mul_and_add_char_G03(float_G03* x, std::int32_t digit);
// op 0 <, 1 >, 2 <=, 3 >=, 4 ==, 5 !=; 1 when the relation holds.
std::int32_t relational_floats_G03(const float_G03* a, const float_G03* b, std::int32_t op);
bool is_zero_G03(const float_G03* x);
void negate_float_G03(float_G03* x);
// A valid argument, else an error naming what is wrong; answers whether it was valid.
bool check_double_G03(const float_G03* x);
// Rounds to nearest, ties to even, and checks the range: 0, 1 overflow, 2 underflow.
std::int32_t round_G03(float_G03* x);

std::uint32_t float_to_unsigned_long_G03(const float_G03* x);
std::int32_t float_to_long_G03(const float_G03* x);
void generic_long_to_float_G03(std::uint32_t value, bool isUnsigned, float_G03* out);
void long_to_float_G03(std::int32_t value, float_G03* out);

std::uint32_t to_ieee_single_G03(float_G03* x);
std::uint32_t get_ieee_high_G03(const float_G03* x);
std::uint32_t get_ieee_low_G03(const float_G03* x);
// The 32-bit format with the exponent byte first; the two 16-bit halves exchanged.
std::uint32_t to_packed32_G03(const float_G03* x, bool rounding);
std::int16_t get_mantissa16_G03(const float_G03* x);

// Mantissa primitives on the 7 mantissa bytes.
void add_mantissa(const float_G03* a, const float_G03* b, float_G03* out);
void sub_mantissa(const float_G03* a, const float_G03* b, float_G03* out);
void neg_mantissa_G03(float_G03* x);
void rshift_mantissa_G03(float_G03* x);
// Answers the bit shifted out of the top.
std::int32_t lshift_mantissa_G03(float_G03* x);

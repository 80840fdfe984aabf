/* Conditional inclusion and #if arithmetic within 32-bit long. */
#define ONE 1
#define ZERO 0
#define EXPR (ONE + 2 * 3)
#if EXPR == 7
expr_ok
#endif
#if defined ONE && defined(ZERO) && !defined TWO
defined_ok
#endif
#if ZERO
skipped
#elif ONE
elif_ok
#else
skipped2
#endif
#ifdef TWO
skipped3
#elif defined(TWO) || 1
elif2_ok
#endif
#ifndef TWO
ifndef_ok
#endif
#if 0
#error not here
#unknown_directive_in_skipped_group
# garbage 'unmatched
#if 1
nested_skipped
#else
nested_skipped_else
#endif
#else
else_ok
#endif
#if (2 || 1 / 0) && !(0 && 1 / 0)
shortcircuit_ok
#endif
#if 0 ? 1 / 0 : 2
conditional_ok
#endif
#if -1 < 0 && (0u - 1) > 0 && -1 > 0u
signedness_ok
#endif
#if 0x7fffffff + 0 > 0 && 2147483647 == 0x7FFFFFFF && 0xFFFFFFFF == 4294967295u
limits_ok
#endif
#if (7 / 2 == 3) && (-7 / 2 == -3) && (-7 % 2 == -1) && (7 % -2 == 1)
division_ok
#endif
#if (1 << 4) == 16 && (256 >> 4) == 16 && (-16 >> 2) == -4 && (~0 == -1)
shift_ok
#endif
#if 'a' == 97 && '\n' == 10 && '\x41' == 65 && '\101' == 65 && '\0' == 0 && 'ab' == 24930
char_ok
#endif
#if 010 == 8 && 0x10 == 16 && 10L == 10 && 10UL == 10u && 0 == 0L
number_ok
#endif
#if (1 ? 2 : 3) == 2 && (0 ? 2 : 3) == 3 && (1, 2) == 2
ternary_ok
#endif
#if undefined_identifier == 0 && !undefined_identifier
identifier_ok
#endif
#if (3 & 5) == 1 && (3 | 5) == 7 && (3 ^ 5) == 6 && !(1 == 2) && (1 != 2)
bits_ok
#endif
#if 1 < 2 && 2 > 1 && 1 <= 1 && 1 >= 1 && +1 == 1 && - -1 == 1
relations_ok
#endif
#define FN(x) ((x) * 2)
#if FN(3) == 6 && FN(FN(1)) == 4
macro_call_ok
#endif
#undef ONE
#ifdef ONE
skipped4
#else
undef_ok
#endif

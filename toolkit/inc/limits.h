/* Sizes of the integer types. The values come from the compiler's own description of the
   target (plain char follows the option that makes it signed or unsigned). */
#ifndef LIMITS_H
#define LIMITS_H

#define CHAR_BIT   __CHAR_BITS__
#define SCHAR_MIN  __SIGNED_CHAR_MIN__
#define SCHAR_MAX  __SIGNED_CHAR_MAX__
#define UCHAR_MAX  __UNSIGNED_CHAR_MAX__
#define CHAR_MIN   __CHAR_MIN__
#define CHAR_MAX   __CHAR_MAX__
#define MB_LEN_MAX 1
#define SHRT_MIN   __SIGNED_SHORT_MIN__
#define SHRT_MAX   __SIGNED_SHORT_MAX__
#define USHRT_MAX  __UNSIGNED_SHORT_MAX__
#define INT_MIN    __SIGNED_INT_MIN__
#define INT_MAX    __SIGNED_INT_MAX__
#define UINT_MAX   __UNSIGNED_INT_MAX__
#define LONG_MIN   __SIGNED_LONG_MIN__
#define LONG_MAX   __SIGNED_LONG_MAX__
#define ULONG_MAX  __UNSIGNED_LONG_MAX__

#endif

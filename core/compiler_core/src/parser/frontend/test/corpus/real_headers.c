/* Real headers: the compiler's freestanding headers and zlib's interface (Z_SOLO keeps it
   free of the C library's headers). */
#include <stddef.h>
#include <stdarg.h>
#include <float.h>
#include <stdbool.h>
#include <iso646.h>
#include <zlib.h>

/* frexp and ldexp on the exponent field. Denormals are normalized first, and ldexp rounds a
   result below the normal range to a denormal (to nearest, ties to even) as IEEE gives it. */
#include <math.h>

typedef union { double f; unsigned long u; } Bits;

/* Results passed through the module's own variables: the address of an automatic variable is
   no default pointer in every model. */
/* The significand of a finite nonzero value with its leading bit (2^23 to 2^24 - 1); the
   exponent field that goes with it, below 1 for a denormal, in sExponent. */
static int sExponent;

static unsigned long Significand(unsigned long u) {
    unsigned long m = u & 0x007FFFFFUL;
    sExponent = (int)((u >> 23) & 0xFF);
    if (sExponent != 0) return m | 0x00800000UL;
    sExponent = 1;
    while ((m & 0x00800000UL) == 0) {
        m <<= 1;
        --sExponent;
    }
    return m;
}

double frexp(double x, int *exponent) {
    Bits v;
    int e;
    unsigned long m;
    v.f = x;
    if ((v.u & 0x7FFFFFFFUL) == 0 || (v.u & 0x7F800000UL) == 0x7F800000UL) {
        *exponent = 0;
        return x;
    }
    m = Significand(v.u);
    e = sExponent;
    *exponent = e - 126;
    v.u = (v.u & 0x80000000UL) | 0x3F000000UL | (m & 0x007FFFFFUL);
    return v.f;
}

double ldexp(double x, int n) {
    Bits v;
    int e, shift;
    unsigned long m, sign, half, rest;
    v.f = x;
    if ((v.u & 0x7FFFFFFFUL) == 0 || (v.u & 0x7F800000UL) == 0x7F800000UL) return x;
    sign = v.u & 0x80000000UL;
    m = Significand(v.u);
    e = sExponent;
    /* Beyond these no finite value stays in range: clamping keeps the sum inside an int. */
    if (n > 400) n = 400;
    if (n < -400) n = -400;
    e += n;
    if (e >= 255) {
        v.u = sign | 0x7F800000UL;
        return v.f;
    }
    if (e > 0) {
        v.u = sign | ((unsigned long)e << 23) | (m & 0x007FFFFFUL);
        return v.f;
    }
    shift = 1 - e;
    if (shift > 25) {
        v.u = sign;
        return v.f;
    }
    half = 1UL << (shift - 1);
    rest = m & ((half << 1) - 1);
    m >>= shift;
    if (rest > half || (rest == half && (m & 1))) ++m;
    v.u = sign | m;
    return v.f;
}

/* The float functions: float and double are one format. */
float frexpf(float x, int *exponent) { return frexp(x, exponent); }

float ldexpf(float x, int n) { return ldexp(x, n); }

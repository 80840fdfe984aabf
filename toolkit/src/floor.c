/* floor and ceil by the value's bits: the fraction's bits are cleared, after adding them all
   when the value moves away from zero (the carry may raise the exponent). Integral values,
   infinities and NaNs, and so every value from 2^23 up, come back as they are. */
#include <math.h>

typedef union { double f; unsigned long u; } Bits;

static double Round(double x, unsigned long away) {
    Bits v;
    int e;
    unsigned long fraction;
    v.f = x;
    e = (int)((v.u >> 23) & 0xFF) - 127;
    if (e >= 23 || (v.u & 0x7FFFFFFFUL) == 0) return x;
    if (e < 0) {
        v.u = (v.u & 0x80000000UL) == away ? (away | 0x3F800000UL) : (v.u & 0x80000000UL);
        return v.f;
    }
    fraction = 0x007FFFFFUL >> e;
    if ((v.u & fraction) == 0) return x;
    if ((v.u & 0x80000000UL) == away) v.u += fraction;
    v.u &= ~fraction;
    return v.f;
}

double floor(double x) { return Round(x, 0x80000000UL); }

double ceil(double x) { return Round(x, 0); }

/* The float functions: float and double are one format. */
float floorf(float x) { return floor(x); }

float ceilf(float x) { return ceil(x); }

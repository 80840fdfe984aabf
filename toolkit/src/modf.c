/* The integral part stored, the fraction returned, both with the sign of x: an infinity is all
   integral (the fraction a zero), a NaN both. */
#include <math.h>

double modf(double x, double *whole) {
    union { double f; unsigned long u; } v;
    int e;
    unsigned long fraction;
    v.f = x;
    e = (int)((v.u >> 23) & 0xFF) - 127;
    if (e < 0) {
        v.u &= 0x80000000UL;
        *whole = v.f;
        return x;
    }
    if (e >= 23) {
        *whole = x;
        if (e == 128 && (v.u & 0x007FFFFFUL) != 0) return x;
        v.u &= 0x80000000UL;
        return v.f;
    }
    fraction = 0x007FFFFFUL >> e;
    if ((v.u & fraction) == 0) {
        *whole = x;
        v.u &= 0x80000000UL;
        return v.f;
    }
    v.u &= ~fraction;
    *whole = v.f;
    return x - v.f;
}

/* The float function: float and double are one format. */
float modff(float x, float *whole) { return modf(x, (double *)whole); }

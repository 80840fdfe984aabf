/* Natural and decimal logarithms: x = m 2^k with m in [sqrt(1/2), sqrt(2)), and with f = m - 1
   (exact) log m = f - f^2/2 + s (f^2/2 + R) where s = f / (2 + f) and R the rest of the series
   of 2 atanh s, short of the term in s^14. */
#include <math.h>

typedef union { double f; unsigned long u; } Bits;

#define LN2_HI 0.693145751953125
#define LN2_LO 1.428606765330187e-06

double log(double x) {
    Bits v;
    int k;
    double f, s, z, half, r, fk;
    v.f = x;
    if ((v.u & 0x7FFFFFFFUL) == 0) { /* -infinity, raised as by division by zero */
        v.u = 0xFF800000UL;
        return v.f;
    }
    if (v.u >= 0x7F800000UL) {
        if (v.u == 0x7F800000UL || (v.u & 0x7FFFFFFFUL) > 0x7F800000UL) return x;
        v.u = 0x7FC00000UL; /* a negative value */
        return v.f;
    }
    k = 0;
    if ((v.u & 0x7F800000UL) == 0) { /* a denormal, scaled up by 2^25 */
        v.f = ldexp(x, 25);
        k = -25;
    }
    k += (int)(v.u >> 23) - 127;
    v.u &= 0x007FFFFFUL;
    if (v.u > 0x003504F3UL) { /* above sqrt(2) */
        v.u |= 0x3F000000UL;
        ++k;
    } else {
        v.u |= 0x3F800000UL;
    }
    f = v.f - 1.0;
    s = f / (2.0 + f);
    z = s * s;
    r = z * (6.6666666666666663e-01 + z * (4.0000000000000002e-01 + z * (2.8571428571428570e-01 +
        z * (2.2222222222222221e-01 + z * (1.8181818181818182e-01 + z * 1.5384615384615385e-01)))));
    half = 0.5 * f * f;
    fk = (double)k;
    return fk * LN2_HI - ((half - (s * (half + r) + fk * LN2_LO)) - f);
}

double log10(double x) { return log(x) * 4.3429448190325182e-01; }

/* The float functions: float and double are one format. */
float logf(float x) { return log(x); }

float log10f(float x) { return log10(x); }

/* e^x: x less the nearest multiple n of ln 2 (ln 2 in two parts, the first of 15 bits so that
   its product with n is exact), the series on what is left, times 2^n. */
#include <math.h>

typedef union { double f; unsigned long u; } Bits;

#define LN2_HI 0.693145751953125
#define LN2_LO 1.428606765330187e-06
#define LOG2_E 1.4426950408889634

double exp(double x) {
    Bits v;
    double r, fn;
    int n;
    v.f = x;
    if ((v.u & 0x7FFFFFFFUL) > 0x7F800000UL) return x;
    if (x > 88.72283935546875) { /* beyond the largest finite result */
        v.u = 0x7F800000UL;
        return v.f;
    }
    if (x < -104.0) return 0.0;
    if ((v.u & 0x7FFFFFFFUL) < 0x33000000UL) return 1.0 + x;
    n = (int)(x * LOG2_E + (x < 0 ? -0.5 : 0.5));
    fn = (double)n;
    r = (x - fn * LN2_HI) - fn * LN2_LO;
    /* |r| <= ln 2 / 2: the series through r^8 / 8!. */
    r = r + r * r * (0.5 + r * (1.6666666666666666e-01 + r * (4.1666666666666664e-02 +
            r * (8.3333333333333332e-03 + r * (1.3888888888888889e-03 + r * (1.9841269841269841e-04 +
            r * 2.4801587301587302e-05))))));
    return ldexp(1.0 + r, n);
}

/* The float function: float and double are one format. */
float expf(float x) { return exp(x); }

/* The square root correctly rounded, found bit by bit on the significand. sqrt(-0) is -0, a
   negative value a NaN. */
#include <math.h>

double sqrt(double x) {
    union { double f; unsigned long u; } v;
    unsigned long m, q, s, t, r;
    int e;
    v.f = x;
    if ((v.u & 0x7FFFFFFFUL) == 0 || v.u == 0x7F800000UL) return x;
    if (v.u > 0x7F800000UL) {
        v.u = 0x7FC00000UL;
        return v.f;
    }
    m = v.u & 0x007FFFFFUL;
    e = (int)(v.u >> 23);
    if (e != 0)
        m |= 0x00800000UL;
    else
        for (e = 1; (m & 0x00800000UL) == 0; --e) m <<= 1;
    e -= 127;
    /* An even exponent halves exactly. */
    if (e & 1) {
        m += m;
        --e;
    }
    e /= 2;
    m += m;
    q = s = 0;
    for (r = 0x01000000UL; r != 0; r >>= 1) {
        t = s + r;
        if (t <= m) {
            s = t + r;
            m -= t;
            q += r;
        }
        m += m;
    }
    /* A remainder means the exact root lies beyond q's last bit: round to nearest (an exact
       tie cannot happen). */
    if (m != 0) q += q & 1;
    v.u = (q >> 1) + 0x3F000000UL + ((unsigned long)(long)e << 23);
    return v.f;
}

/* The float function: float and double are one format. */
float sqrtf(float x) { return sqrt(x); }

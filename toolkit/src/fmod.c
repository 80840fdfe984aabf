/* The remainder of x / y with the sign of x, exact: the significands are divided bit by bit.
   A zero divisor, an infinite dividend and NaNs give a NaN; an infinite divisor gives x. */
#include <math.h>

typedef union { double f; unsigned long u; } Bits;

/* Results passed through the module's own variables: the address of an automatic variable is
   no default pointer in every model. */
static int sExponent;

static unsigned long Significand(unsigned long u) {
    unsigned long m = u & 0x007FFFFFUL;
    sExponent = (int)(u >> 23);
    if (sExponent != 0) return m | 0x00800000UL;
    sExponent = 1;
    while ((m & 0x00800000UL) == 0) {
        m <<= 1;
        --sExponent;
    }
    return m;
}

double fmod(double x, double y) {
    Bits vx, vy;
    unsigned long sign, mx, my;
    int ex, ey;
    vx.f = x;
    vy.f = y;
    sign = vx.u & 0x80000000UL;
    vx.u &= 0x7FFFFFFFUL;
    vy.u &= 0x7FFFFFFFUL;
    if (vy.u == 0 || vx.u >= 0x7F800000UL || vy.u > 0x7F800000UL) {
        vx.u = 0x7FC00000UL;
        return vx.f;
    }
    if (vx.u < vy.u) return x;
    mx = Significand(vx.u);
    ex = sExponent;
    my = Significand(vy.u);
    ey = sExponent;
    for (; ex > ey; --ex) {
        if (mx >= my) mx -= my;
        mx <<= 1;
    }
    if (mx >= my) mx -= my;
    if (mx == 0) {
        vx.u = sign;
        return vx.f;
    }
    while ((mx & 0x00800000UL) == 0) {
        mx <<= 1;
        --ex;
    }
    if (ex > 0)
        vx.u = ((unsigned long)ex << 23) | (mx & 0x007FFFFFUL);
    else
        vx.u = mx >> (1 - ex);
    vx.u |= sign;
    return vx.f;
}

/* The float function: float and double are one format. */
float fmodf(float x, float y) { return fmod(x, y); }

/* x^y as 2^(y log2 x). Computed in single precision the product's error would grow with its
   size, so log2 x and the product are carried as sums of two singles (products made exact by
   splitting the factors into halves of 12 bits), which leaves the final power of 2 a few units
   in the last place. Integral y with x < 0 gives the sign of the odd powers; the special cases
   are C's. */
#include <math.h>

typedef union { double f; unsigned long u; } Bits;

#define LN2_HI 0.693145751953125
#define LN2_LO 1.428606765330187e-06
#define IVLN2_HI 1.4426950216293335
#define IVLN2_LO 1.925963033500011e-08

static double FromBits(unsigned long u) {
    Bits v;
    v.u = u;
    return v.f;
}

/* The low parts of Product's and Log2's results: the address of an automatic variable is no
   default pointer in every model. */
static double sLow, sLog2Low;

/* The exact product a b as the result plus sLow (no overflow: |a|, |b| below 2^100). */
static double Product(double a, double b) {
    double c, ah, al, bh, bl;
    c = 4097.0 * a;
    ah = c - (c - a);
    al = a - ah;
    c = 4097.0 * b;
    bh = c - (c - b);
    bl = b - bh;
    c = a * b;
    sLow = ((ah * bh - c) + ah * bl + al * bh) + al * bl;
    return c;
}

/* 0 for a y that is no integer, 1 for an odd one, 2 for an even one. */
static int Integral(unsigned long u) {
    int e = (int)((u >> 23) & 0xFF) - 127;
    unsigned long unit;
    if (e < 0) return (u & 0x7FFFFFFFUL) == 0 ? 2 : 0;
    if (e >= 24) return 2;
    unit = 0x00800000UL >> e;
    if (u & (unit - 1)) return 0;
    return (u & unit) ? 1 : 2;
}

/* log2 x for a positive finite x, as the result plus sLog2Low. */
static double Log2(double x) {
    Bits v;
    int k = 0;
    double f, s, sl, u, ul, z, r, half, halfLo, a, b, l, p, q;
    v.f = x;
    if ((v.u & 0x7F800000UL) == 0) {
        v.f = ldexp(x, 25);
        k = -25;
    }
    k += (int)(v.u >> 23) - 127;
    v.u &= 0x007FFFFFUL;
    if (v.u > 0x003504F3UL) {
        v.u |= 0x3F000000UL;
        ++k;
    } else {
        v.u |= 0x3F800000UL;
    }
    /* ln m = f - f^2/2 + s (f^2/2 + R) with f^2/2 and s each exact in two parts and their
       product too; only the product s R is rounded, far below the sum's last place. */
    f = v.f - 1.0;
    u = 2.0 + f;
    ul = f - (u - 2.0);
    s = f / u;
    p = Product(s, u);
    q = sLow;
    sl = (((f - p) - q) - s * ul) / u;
    z = s * s;
    r = z * (6.6666666666666663e-01 + z * (4.0000000000000002e-01 + z * (2.8571428571428570e-01 +
        z * (2.2222222222222221e-01 + z * (1.8181818181818182e-01 + z * 1.5384615384615385e-01)))));
    half = Product(f, f);
    halfLo = sLow;
    half *= 0.5;
    halfLo *= 0.5;
    a = f - half;
    b = (f - a) - half;
    p = Product(s, half);
    q = sLow;
    l = a + p;
    b += (p - (l - a)) + q + s * r + sl * half + (s - 1.0) * halfLo;
    a = l;
    l = a + b;
    b = b - (l - a);
    /* times 1/ln 2 in two parts, plus k */
    p = Product(l, IVLN2_HI);
    q = sLow;
    q += l * IVLN2_LO + b * IVLN2_HI;
    a = (double)k;
    l = a + p;
    sLog2Low = (fabs(a) >= fabs(p) ? p - (l - a) : a - (l - p)) + q;
    return l;
}

double pow(double x, double y) {
    Bits v;
    unsigned long ux, uy;
    int odd, n;
    double hi, lo, t, tl, result;
    v.f = x;
    ux = v.u;
    v.f = y;
    uy = v.u;
    if ((uy & 0x7FFFFFFFUL) == 0 || ux == 0x3F800000UL) return 1.0;
    if ((ux & 0x7FFFFFFFUL) > 0x7F800000UL || (uy & 0x7FFFFFFFUL) > 0x7F800000UL) return FromBits(0x7FC00000UL);
    odd = Integral(uy) == 1;
    if ((uy & 0x7FFFFFFFUL) == 0x7F800000UL) { /* y infinite */
        if ((ux & 0x7FFFFFFFUL) == 0x3F800000UL) return 1.0;
        return ((ux & 0x7FFFFFFFUL) > 0x3F800000UL) == (y > 0) ? y * y : 0.0;
    }
    if ((ux & 0x7FFFFFFFUL) == 0 || (ux & 0x7FFFFFFFUL) == 0x7F800000UL) {
        /* zeros and infinities: |x|^y is 0 or infinity, the sign x's for odd y */
        result = ((ux & 0x7FFFFFFFUL) == 0) == (y < 0) ? FromBits(0x7F800000UL) : 0.0;
        return odd && (ux & 0x80000000UL) ? -result : result;
    }
    if (ux & 0x80000000UL) {
        if (Integral(uy) == 0) return FromBits(0x7FC00000UL);
        x = -x;
    } else {
        odd = 0;
    }
    /* Beyond 2^31 in size y takes every x but 1 out of range. */
    if ((uy & 0x7FFFFFFFUL) >= 0x4F000000UL) {
        result = (x > 1.0) == (y > 0) ? FromBits(0x7F800000UL) : 0.0;
    } else {
        hi = Log2(x);
        lo = sLog2Low;
        t = Product(y, hi);
        tl = sLow;
        tl += y * lo;
        if (t > 129.0) {
            result = FromBits(0x7F800000UL);
        } else if (t < -152.0) {
            result = 0.0;
        } else {
            n = (int)(t + (t < 0 ? -0.5 : 0.5));
            t = (t - (double)n) + tl; /* the difference is exact */
            result = ldexp(exp(t * LN2_HI + t * (LN2_LO)), n);
        }
    }
    return odd ? -result : result;
}

/* The float function: float and double are one format. */
float powf(float x, float y) { return pow(x, y); }

/* sin, cos and tan: the argument less the nearest multiple of pi/2, then series on
   [-pi/4, pi/4]. Below 2^12 pi/2 the multiple's products with pi/2 split into parts of 12 bits
   are exact; beyond, the argument's exact value is multiplied by enough bits of 2/pi. Infinities
   and NaNs give a NaN. */
#include <math.h>

typedef union { double f; unsigned long u; } Bits;

#define PIO2_1 1.57080078125
#define PIO2_2 -4.453584551811218e-06
#define PIO2_3 -8.706138032721356e-10
#define PIO2_4 6.217248937900877e-14
#define PIO2_HI 1.5707963705062866
#define PIO2_LO -4.371138828673793e-08
#define TWO_OVER_PI 0.63661977236758134

/* 2/pi in 16-bit words, the first holding the bits right after the point; in program memory,
   since the small data model keeps constants in the register file. */
static __code const unsigned int kTwoOverPi[] = {
    0xA2F9, 0x836E, 0x4E44, 0x1529, 0xFC27, 0x57D1, 0xF534, 0xDDC0, 0xDB62, 0x9599, 0x3C43, 0x9041,
    0xFE51, 0x63AB, 0xDEBB, 0xC561, 0xB724, 0x6E3A, 0x424D, 0xD2E0, 0x0649, 0x2EEA, 0x09D1, 0x921C,
};

/* The 16 bits of 2/pi from bit j on, bit 1 being the first after the point (bits from 0 down
   are the integral part, zero). */
static unsigned long Window(int j) {
    unsigned long v;
    if (j < 1) return j > -15 ? (unsigned long)kTwoOverPi[0] >> (1 - j) : 0;
    --j;
    v = ((unsigned long)kTwoOverPi[j >> 4] << 16) | kTwoOverPi[(j >> 4) + 1];
    return (v >> (16 - (j & 15))) & 0xFFFFUL;
}

/* The remainder of Reduce: the address of an automatic variable is no default pointer in every
   model. */
static double sRemainder;

/* x less n * pi/2 in sRemainder, n's two lowest bits returned. */
static int Reduce(double x) {
    Bits v;
    unsigned long m, limb[7], hi, lo, p;
    int k, i, j, n;
    double f;
    v.f = x;
    if ((v.u & 0x7FFFFFFFUL) < 0x45C90000UL) { /* |x| < 6432: the multiple has 12 bits */
        long whole = (long)(x * TWO_OVER_PI + (x < 0 ? -0.5 : 0.5));
        f = (double)whole;
        sRemainder = (((x - f * PIO2_1) - f * PIO2_2) - f * PIO2_3) - f * PIO2_4;
        return (int)(whole & 3);
    }
    /* x = m 2^k: x 2/pi mod 4 comes from the bits j = k - 1 ... k + 78 of 2/pi (the earlier
       ones give multiples of 4), an 80-bit W, as m W 2^-78 mod 4: bits 79 and 78 of the
       product are n mod 4, bits 77 down its fraction. */
    m = (v.u & 0x007FFFFFUL) | 0x00800000UL;
    k = (int)((v.u >> 23) & 0xFF) - 150;
    for (i = 0; i < 7; ++i) limb[i] = 0;
    for (i = 0; i < 5; ++i) {
        unsigned long w = Window(k - 1 + 16 * (4 - i)); /* limb i of W, the least first */
        p = w * (m & 0xFFFFUL);
        limb[i] += p & 0xFFFFUL;
        limb[i + 1] += p >> 16;
        p = w * (m >> 16);
        limb[i + 1] += p & 0xFFFFUL;
        limb[i + 2] += p >> 16;
    }
    for (i = 0; i < 6; ++i) {
        limb[i + 1] += limb[i] >> 16;
        limb[i] &= 0xFFFFUL;
    }
    n = (int)((limb[4] >> 14) & 3);
    hi = ((limb[4] & 0x3FFFUL) << 18) | (limb[3] << 2) | (limb[2] >> 14);
    lo = ((limb[2] & 0x3FFFUL) << 16) | limb[1];
    j = 0;
    if (hi & 0x80000000UL) { /* a fraction of a half or more: the next multiple, from below */
        n = (n + 1) & 3;
        j = 1;
        hi = 0 - hi - (lo != 0);
        lo = (0x40000000UL - lo) & 0x3FFFFFFFUL;
    }
    f = (double)hi * 2.3283064365386963e-10 + (double)lo * 2.1684043449710089e-19;
    if (j) f = -f;
    if (x < 0) {
        f = -f;
        n = (4 - n) & 3;
    }
    sRemainder = f * PIO2_HI + f * PIO2_LO;
    return n;
}

/* sin r for |r| <= pi/4 (a series short of the term in r^11, below the last place). */
static double Sine(double r) {
    double z = r * r;
    return r + r * z * (-1.6666666666666666e-01 + z * (8.3333333333333332e-03 +
                        z * (-1.9841269841269841e-04 + z * 2.7557319223985893e-06)));
}

static double Cosine(double r) {
    double z = r * r;
    return 1.0 - 0.5 * z + z * z * (4.1666666666666664e-02 + z * (-1.3888888888888889e-03 +
                        z * (2.4801587301587302e-05 + z * -2.7557319223985888e-07)));
}

/* Arguments this small are their own sine and tangent (to the last place): zeros keep sign. */
static int Small(double x) {
    Bits v;
    v.f = x;
    return (v.u & 0x7FFFFFFFUL) < 0x39800000UL;
}

static double NotANumber(void) {
    Bits v;
    v.u = 0x7FC00000UL;
    return v.f;
}

static int Finite(double x) {
    Bits v;
    v.f = x;
    return (v.u & 0x7F800000UL) != 0x7F800000UL;
}

double sin(double x) {
    double r;
    int n;
    if (Small(x)) return x;
    if (!Finite(x)) return NotANumber();
    n = Reduce(x);
    r = sRemainder;
    switch (n) {
    case 0: return Sine(r);
    case 1: return Cosine(r);
    case 2: return -Sine(r);
    default: return -Cosine(r);
    }
}

double cos(double x) {
    double r;
    int n;
    if (Small(x)) return 1.0;
    if (!Finite(x)) return NotANumber();
    n = Reduce(x);
    r = sRemainder;
    switch (n) {
    case 0: return Cosine(r);
    case 1: return -Sine(r);
    case 2: return -Cosine(r);
    default: return Sine(r);
    }
}

double tan(double x) {
    double r;
    int n;
    if (Small(x)) return x;
    if (!Finite(x)) return NotANumber();
    n = Reduce(x);
    r = sRemainder;
    return (n & 1) ? -Cosine(r) / Sine(r) : Sine(r) / Cosine(r);
}

/* The float functions: float and double are one format. */
float sinf(float x) { return sin(x); }

float cosf(float x) { return cos(x); }

float tanf(float x) { return tan(x); }

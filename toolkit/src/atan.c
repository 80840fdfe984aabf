/* atan and atan2. atan reduces its argument to |t| <= 7/16 about 0, 1/2, 1, 3/2 or infinity
   (atan a = atan c + atan((a - c) / (1 + a c))), whose arctangents are kept in two parts, and
   sums the series there. */
#include <math.h>

typedef union { double f; unsigned long u; } Bits;

#define PI_HI 3.1415927410125732
#define PI_LO -8.742277657347586e-08
#define PIO2_HI 1.5707963705062866
#define PIO2_LO -4.371138828673793e-08

/* In program memory, since the small data model keeps constants in the register file. */
static __code const double kAtanHi[] = {4.6364760398864746e-01, 7.8539818525314331e-01, 9.8279374837875366e-01,
                                 1.5707963705062866};
static __code const double kAtanLo[] = {5.01215868808913e-09, -2.1855694143368964e-08, -2.5131424052915463e-08,
                                 -4.371138828673793e-08};

static unsigned long Magnitude(double x) {
    Bits v;
    v.f = x;
    return v.u & 0x7FFFFFFFUL;
}

static double NotANumber(void) {
    Bits v;
    v.u = 0x7FC00000UL;
    return v.f;
}

/* The series of atan t less t, over t^3 ... t^23 (the next term is below the last place). */
static double Tail(double t) {
    double z = t * t;
    return t * z * (-3.3333333333333331e-01 + z * (2.0000000000000001e-01 + z * (-1.4285714285714285e-01 +
           z * (1.1111111111111110e-01 + z * (-9.0909090909090912e-02 + z * (7.6923076923076927e-02 +
           z * (-6.6666666666666666e-02 + z * (5.8823529411764705e-02 + z * (-5.2631578947368418e-02 +
           z * (4.7619047619047616e-02 + z * (-4.3478260869565216e-02)))))))))));
}

double atan(double x) {
    unsigned long u = Magnitude(x);
    double a, t, result;
    int part;
    if (u > 0x7F800000UL || u < 0x39800000UL) return x; /* NaN, or |x| < 2^-12 */
    a = fabs(x);
    if (u < 0x3EE00000UL) { /* below 7/16 */
        result = a + Tail(a);
    } else {
        if (u < 0x3F300000UL) { /* below 11/16 */
            part = 0;
            t = (2.0 * a - 1.0) / (2.0 + a);
        } else if (u < 0x3F980000UL) { /* below 19/16 */
            part = 1;
            t = (a - 1.0) / (a + 1.0);
        } else if (u < 0x401C0000UL) { /* below 39/16 */
            part = 2;
            t = (a - 1.5) / (1.0 + 1.5 * a);
        } else {
            part = 3;
            t = -1.0 / a;
        }
        result = kAtanHi[part] + (t + (Tail(t) + kAtanLo[part]));
    }
    return x < 0 ? -result : result;
}

double atan2(double y, double x) {
    unsigned long uy = Magnitude(y), ux = Magnitude(x);
    Bits v;
    double z;
    int left, below;
    v.f = x;
    left = (v.u & 0x80000000UL) != 0;
    v.f = y;
    below = (v.u & 0x80000000UL) != 0;
    if (ux > 0x7F800000UL || uy > 0x7F800000UL) return NotANumber();
    if (uy == 0) { /* zeros of y keep their sign: 0 to the right, pi to the left */
        if (!left) return y;
        z = PI_HI;
    } else if (ux == 0) {
        z = PIO2_HI;
    } else if (ux == 0x7F800000UL) {
        if (uy == 0x7F800000UL)
            z = left ? 3.0 * 7.8539816339744831e-01 : 7.8539816339744831e-01;
        else
            z = left ? PI_HI : 0.0;
    } else if (uy == 0x7F800000UL) {
        z = PIO2_HI;
    } else {
        z = atan(fabs(y / x));
        if (left) z = PI_HI - (z - PI_LO);
    }
    return below ? -z : z;
}

/* The float functions: float and double are one format. */
float atanf(float x) { return atan(x); }

float atan2f(float y, float x) { return atan2(y, x); }

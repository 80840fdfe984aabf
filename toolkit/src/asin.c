/* asin and acos, arctangents of x and sqrt(1 - x^2), the square root's argument formed as
   (1 - x)(1 + x) to keep it exact near 1. A module of their own: the linker reports the
   externals of a module's unreferenced functions too, and a program calling atan alone would
   need sqrt. */
#include <math.h>

typedef union { double f; unsigned long u; } Bits;

#define PIO2_HI 1.5707963705062866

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

double asin(double x) {
    unsigned long u = Magnitude(x);
    if (u > 0x3F800000UL) return NotANumber();
    if (u < 0x39800000UL) return x;
    if (u == 0x3F800000UL) return x < 0 ? -PIO2_HI : PIO2_HI;
    return atan2(x, sqrt((1.0 - x) * (1.0 + x)));
}

double acos(double x) {
    unsigned long u = Magnitude(x);
    if (u > 0x3F800000UL) return NotANumber();
    if (x == 1.0) return 0.0;
    return atan2(sqrt((1.0 - x) * (1.0 + x)), x);
}

/* The float functions: float and double are one format. */
float asinf(float x) { return asin(x); }

float acosf(float x) { return acos(x); }

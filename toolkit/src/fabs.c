/* The sign bit cleared: NaNs and zeros too. */
#include <math.h>

double fabs(double x) {
    union { double f; unsigned long u; } v;
    v.f = x;
    v.u &= 0x7FFFFFFFUL;
    return v.f;
}

/* The float function: float and double are one format. */
float fabsf(float x) { return fabs(x); }

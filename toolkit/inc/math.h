/* Mathematics of the SAM8 runtime. double is the target's 32-bit binary format, as float is:
   the functions are accurate to a few units in the last place of that format. Arguments outside
   a function's domain give a NaN, results beyond the range an infinity (HUGE_VAL) or a zero. */
#ifndef MATH_H
#define MATH_H

#define HUGE_VAL (1.0 / 0.0)

double fabs(double);
double floor(double);
double ceil(double);
double fmod(double, double);
double modf(double, double *);
double frexp(double, int *);
double ldexp(double, int);
double sqrt(double);
double sin(double);
double cos(double);
double tan(double);
double atan(double);
double atan2(double, double);
double asin(double);
double acos(double);
double exp(double);
double log(double);
double log10(double);
double pow(double, double);

/* The same functions on float, which has double's format. */
float fabsf(float);
float floorf(float);
float ceilf(float);
float fmodf(float, float);
float modff(float, float *);
float frexpf(float, int *);
float ldexpf(float, int);
float sqrtf(float);
float sinf(float);
float cosf(float);
float tanf(float);
float atanf(float);
float atan2f(float, float);
float asinf(float);
float acosf(float);
float expf(float);
float logf(float);
float log10f(float);
float powf(float, float);

#endif

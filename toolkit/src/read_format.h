/* The body of the input formatters. The including file names the formatter (FORMATTER) and
   says whether it reads floats (WITH_FLOATS): without them %e, %f and %g end the reading, as an
   input that does not match would. Conversions: %d %i %u %o %x %X %c %s %p %[ %n %% and, with
   floats, %e %f %g; * assigns nothing, a width limits the characters read, h and l give short
   and long (and double, the same as float here). A scan set takes ranges such as a-z; a - first
   or last stands for itself. */
#include <stdio.h>
#include "formatters.h"

static int (*in)(void);
static int c;     /* the character read and not yet consumed */
static int taken; /* the characters read, c among them */
static int left;  /* the characters the field may still take */

/* The state is static, not automatic: the stack of the small code model is the register file's
   last 64 bytes, which the caller shares. */
static int stored;
static char started;
static char skip;
static char size;
static char conversion;
static char *to;
static unsigned char base;
static char negative;
static char any;
static unsigned long u;
/* The scan set of %[: its characters from first to the format's ], inverted when a ^ stands
   before first. */
static const char *first;

static void next(void)
{
    c = in();
    ++taken;
}

static void advance(void)
{
    --left;
    next();
}

static char in_set(int k)
{
    const char inverted = first[-1] == '^';
    const char *s = first;
    /* A ] first in the set belongs to it. */
    do {
        if (s[1] == '-' && s[2] != ']' && s[2] != 0) {
            if (k >= (unsigned char)s[0] && k <= (unsigned char)s[2])
                return !inverted;
            s += 2;
        } else if (k == (unsigned char)*s)
            return !inverted;
        s += 1;
    } while (*s != ']' && *s != 0);
    return inverted;
}

static char space(int k)
{
    return k == ' ' || (k >= '\t' && k <= '\r');
}

static int digit(int k, unsigned char base)
{
    int d = k >= '0' && k <= '9' ? k - '0' : k >= 'a' && k <= 'f' ? k - 'a' + 10 : k >= 'A' && k <= 'F' ? k - 'A' + 10 : 99;
    return d < base ? d : -1;
}

#if WITH_FLOATS
static const __code double tens[6] = {1e1, 1e2, 1e4, 1e8, 1e16, 1e32};

static double value;
static int scale;
static signed char i;

/* Reads a float into value: a sign, digits with a point, an exponent. The result is whether any
   digit came. */
static char read_float(void)
{
    negative = 0;
    any = 0;
    u = 0;
    scale = 0;
    if (left > 0 && (c == '-' || c == '+')) {
        negative = c == '-';
        advance();
    }
    for (; left > 0 && c >= '0' && c <= '9'; advance()) {
        any = 1;
        if (u < 100000000UL)
            u = u * 10 + (unsigned long)(c - '0');
        else
            ++scale;
    }
    if (left > 0 && c == '.') {
        advance();
        for (; left > 0 && c >= '0' && c <= '9'; advance()) {
            any = 1;
            if (u < 100000000UL) {
                u = u * 10 + (unsigned long)(c - '0');
                --scale;
            }
        }
    }
    if (!any)
        return 0;
    if (left > 0 && (c == 'e' || c == 'E')) {
        char below = 0;
        int x = 0;
        advance();
        if (left > 0 && (c == '-' || c == '+')) {
            below = c == '-';
            advance();
        }
        for (; left > 0 && c >= '0' && c <= '9'; advance())
            if (x < 1000)
                x = x * 10 + (c - '0');
        scale += below ? -x : x;
    }
    value = (double)u;
    if (scale < 0) {
        /* Dividing by the power of ten keeps the value exact where it can be. */
        for (i = 5; i >= 0; --i)
            if (-scale >= (1 << i)) {
                value /= tens[i];
                scale += 1 << i;
            }
    } else
        for (i = 5; i >= 0; --i)
            if (scale >= (1 << i)) {
                value *= tens[i];
                scale -= 1 << i;
            }
    if (negative)
        value = -value;
    return 1;
}
#endif

int FORMATTER(const char *format, int (*get)(void), void (*unget)(int), __arguments arguments)
{
    stored = 0;
    started = 0;
    in = get;
    taken = 0;
    next();
    for (; *format != 0; format += 1) {
        skip = 0;
        size = 0;
        if (space((unsigned char)*format)) {
            while (space(c))
                next();
            continue;
        }
        if (*format != '%' || format[1] == '%') {
            if (*format == '%')
                format += 1;
            while (*format == '%' && space(c))
                next();
            if (c != (unsigned char)*format)
                break;
            next();
            continue;
        }
        format += 1;
        if (*format == '*') {
            skip = 1;
            format += 1;
        }
        left = 0;
        for (; *format >= '0' && *format <= '9'; format += 1)
            left = left * 10 + (*format - '0');
        if (left == 0)
            left = 32767;
        if (*format == 'h' || *format == 'l' || *format == 'L') {
            size = *format;
            format += 1;
        }
        conversion = *format;
        if (conversion == 0)
            break;
        if (conversion == 'n') {
            /* The characters consumed so far; no input is read, nothing is counted as stored. */
            if (!skip) {
                if (size == 'l')
                    *__ARGUMENT(arguments, long *) = taken - 1;
                else
                    *__ARGUMENT(arguments, int *) = taken - 1;
            }
            continue;
        }
        if (conversion == '[') {
            format += 1;
            if (*format == '^')
                format += 1;
            first = format;
            /* A ] first in the set belongs to it. */
            if (*format == ']')
                format += 1;
            while (*format != 0 && *format != ']')
                format += 1;
            if (*format == 0)
                break;
        }
        if (conversion != 'c' && conversion != '[')
            while (space(c))
                next();
        if (c == EOF)
            break;
        started = 1;
        if (conversion == 'c') {
            to = skip ? 0 : __ARGUMENT(arguments, char *);
            if (left == 32767)
                left = 1;
            while (left > 0 && c != EOF) {
                if (to != 0) {
                    *to = (char)c;
                    to += 1;
                }
                advance();
            }
            if (to != 0)
                ++stored;
        } else if (conversion == 's') {
            to = skip ? 0 : __ARGUMENT(arguments, char *);
            while (left > 0 && c != EOF && !space(c)) {
                if (to != 0) {
                    *to = (char)c;
                    to += 1;
                }
                advance();
            }
            if (to != 0) {
                *to = 0;
                ++stored;
            }
        } else if (conversion == '[') {
            to = skip ? 0 : __ARGUMENT(arguments, char *);
            any = 0;
            while (left > 0 && c != EOF && in_set(c)) {
                if (to != 0) {
                    *to = (char)c;
                    to += 1;
                }
                any = 1;
                advance();
            }
            if (!any)
                break;
            if (to != 0) {
                *to = 0;
                ++stored;
            }
        } else if (conversion == 'd' || conversion == 'i' || conversion == 'u' || conversion == 'o' ||
                   conversion == 'x' || conversion == 'X' || conversion == 'p') {
            base = conversion == 'o' ? 8 : conversion == 'x' || conversion == 'X' || conversion == 'p' ? 16 : 10;
            negative = 0;
            any = 0;
            u = 0;
            if (c == '-' || c == '+') {
                negative = c == '-';
                advance();
            }
            if (left > 0 && c == '0' && (conversion == 'i' || base == 16)) {
                any = 1;
                advance();
                if (left > 0 && (c == 'x' || c == 'X')) {
                    base = 16;
                    any = 0;
                    advance();
                } else if (conversion == 'i')
                    base = 8;
            }
            for (; left > 0 && digit(c, base) >= 0; advance()) {
                u = u * base + (unsigned long)digit(c, base);
                any = 1;
            }
            if (!any)
                break;
            if (negative)
                u = 0UL - u;
            if (!skip) {
                if (conversion == 'p')
                    *__ARGUMENT(arguments, void **) = (void *)(unsigned int)u;
                else if (size == 'l')
                    *__ARGUMENT(arguments, unsigned long *) = u;
                else if (size == 'h')
                    *__ARGUMENT(arguments, unsigned short *) = (unsigned short)u;
                else
                    *__ARGUMENT(arguments, unsigned int *) = (unsigned int)u;
                ++stored;
            }
#if WITH_FLOATS
        } else if (conversion == 'e' || conversion == 'E' || conversion == 'f' || conversion == 'g' ||
                   conversion == 'G') {
            if (!read_float())
                break;
            if (!skip) {
                if (size == 'l' || size == 'L')
                    *__ARGUMENT(arguments, double *) = value;
                else
                    *__ARGUMENT(arguments, float *) = (float)value;
                ++stored;
            }
#endif
        } else
            break;
    }
    unget(c);
    return stored == 0 && !started && c == EOF ? EOF : stored;
}

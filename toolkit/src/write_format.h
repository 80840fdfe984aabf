/* The body of the output formatters. The including file names the formatter (FORMATTER) and
   says what it leaves out: WITH_FLOATS 0 leaves out %e, %f, %g, %E and %G (their argument is
   passed over and nothing is printed), WITH_WIDTH 0 leaves out field widths and precisions
   (they are read and passed over, a * with its argument) and the flags that act only with a
   width (- and 0). Floats are IEEE single: a double is a float here, so at most nine
   significant digits are worked out, and any more are zeros.

   The stack of the small code model is the register file's last 64 bytes, which the caller
   shares: the formatter's state is static, not automatic, and its calls are few levels deep. */
#include <stdio.h>
#include "formatters.h"

#define LEFT  1
#define PLUS  2
#define SPACE 4
#define ALT   8
#define ZERO  16

/* The small data model keeps static data in the register file too: the tables are in code
   memory, and the texts are made there, not kept as strings. */
static const __code char names[] = "0123456789abcdef0123456789ABCDEF(null)nanNANinfINF";
#define NULL_NAME 32
#define NAN_NAME  38
#define INF_NAME  44

static void (*out)(char);
static int written;
static char text[24]; /* a number's digits, or a float's text */

/* The conversion being written. */
static unsigned char flags;
static int width;
static int precision;
static int head;     /* the prefix: up to two characters (sign, 0x), the first in the high byte */
static int zeros;    /* zeros between the text's first zerosAt characters and the rest */
static int zerosAt;
static int trailing; /* zeros after the text */
static int length;   /* the text's characters */
static unsigned long u;

static void repeat(char c, int n)
{
    for (; n > 0; --n) {
        out(c);
        ++written;
    }
}

static void part(const char *s, int n)
{
    for (; n > 0; --n) {
        out(*s);
        s += 1;
        ++written;
    }
}

/* The field: the prefix, the text with its zeros, padded to the width. */
static void field(const char *s)
{
    int pad = width - ((head >> 8 != 0) + ((head & 0xff) != 0) + zeros + length + trailing);
    if ((flags & (LEFT | ZERO)) == 0)
        repeat(' ', pad);
    if (head >> 8)
        repeat((char)(head >> 8), 1);
    if (head & 0xff)
        repeat((char)head, 1);
    if ((flags & (LEFT | ZERO)) == ZERO)
        repeat('0', pad);
    part(s, zerosAt);
    repeat('0', zeros);
    part(s + zerosAt, length - zerosAt);
    repeat('0', trailing);
    if (flags & LEFT)
        repeat(' ', pad);
}

/* The digits of u in base, upper-case letters or not, at the end of text; the result is the
   first digit's index. */
static int digits(unsigned char base, unsigned char upper)
{
    int at = sizeof text;
    do {
        text[--at] = names[(unsigned char)(u % base) + upper];
        u /= base;
    } while (u != 0);
    return at;
}

#define SIGN(negative) ((negative) ? '-' : flags & PLUS ? '+' : flags & SPACE ? ' ' : 0)

#if WITH_FLOATS
static const __code double tens[6] = {1e1, 1e2, 1e4, 1e8, 1e16, 1e32};
static const __code unsigned long powers[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                                1000000000};
static double v;
static double m;
static double rest;
static unsigned long whole;
static unsigned long fraction;
static signed char shown;
static int exponent; /* the power of ten of the first significant digit */
static int at;
static signed char i;

/* u gets n (1 to 9) significant digits of v (not negative), rounded to nearest and ties to even;
   exponent gets the power of ten of the first. */
static void significant(int n)
{
    m = v;
    exponent = 0;
    u = 0;
    if (m == 0)
        return;
    if (m >= 10) {
        for (i = 5; i >= 0; --i)
            if (m >= tens[i]) {
                m /= tens[i];
                exponent += 1 << i;
            }
    } else if (m < 1) {
        for (i = 5; i >= 0; --i)
            if (m * tens[i] < 10) {
                m *= tens[i];
                exponent -= 1 << i;
            }
        if (m < 1) {
            m *= 10;
            --exponent;
        }
    }
    m *= (double)powers[n - 1];
    u = (unsigned long)m;
    rest = m - (double)u;
    if (rest > 0.5 || (rest == 0.5 && (u & 1) != 0))
        ++u;
    if (u >= powers[n]) {
        u /= 10;
        ++exponent;
    }
}

/* The n digits of u into text from at, which moves past them. */
static void put_digits(int n)
{
    for (i = n - 1; i >= 0; --i) {
        text[at + i] = (char)('0' + (unsigned char)(u % 10));
        u /= 10;
    }
    at += n;
}

/* v (not negative) in %f form with p digits after the point into text. The digits past the
   ninth significant one, and the fraction's past the ninth, are zeros. From 2^32 on, u and
   exponent hold the nine significant digits. The helpers are called one after the other, not
   one from another, which keeps the stack short. */
static void fixed(int p)
{
    shown = p > 9 ? 9 : p;
    at = 0;
    zeros = p - shown;
    trailing = 0;
    if (v < 4294967296.0) {
        whole = (unsigned long)v;
        m = (v - (double)whole) * (double)powers[shown];
        u = (unsigned long)m;
        rest = m - (double)u;
        if (rest > 0.5 || (rest == 0.5 && ((u & 1) != 0 || (shown == 0 && (whole & 1) != 0))))
            ++u;
        if (u >= powers[shown]) {
            u = 0;
            ++whole;
        }
        /* The whole part's digits go before the fraction's, which put_digits writes. */
        fraction = u;
        u = whole;
        for (i = digits(10, 0); i < (int)sizeof text; ++i)
            text[at++] = text[i];
        u = fraction;
        if (shown > 0 || zeros > 0 || (flags & ALT))
            text[at++] = '.';
        put_digits(shown);
        zerosAt = at;
    } else {
        /* Nine digits, the zeros of the rest of the whole part, the point, the fraction's. */
        put_digits(9);
        zerosAt = at;
        zeros = exponent - 8;
        if (p > 0 || (flags & ALT))
            text[at++] = '.';
        trailing = p;
    }
    length = at;
}

/* The %e form with p digits after the point of u, the n significant digits of v, and exponent,
   into text. The fraction's digits past the eighth are zeros. */
static void scientific(int p, int n, unsigned char upper)
{
    int x = exponent;
    at = 1;
    put_digits(n);
    text[0] = text[1];
    text[1] = '.';
    if (n == 1 && !((flags & ALT) || p > 0))
        at = 1;
    zeros = p + 1 - n;
    zerosAt = at;
    trailing = 0;
    text[at++] = upper ? 'E' : 'e';
    text[at++] = x < 0 ? '-' : '+';
    if (x < 0)
        x = -x;
    if (x >= 100)
        text[at++] = (char)('0' + x / 100);
    text[at++] = (char)('0' + x / 10 % 10);
    text[at++] = (char)('0' + x % 10);
    length = at;
}

/* The trailing zeros of %g's fraction go, and a point left alone. */
static void strip(void)
{
    for (at = 0; at < length && text[at] != '.'; ++at)
        ;
    if (at == length)
        return;
    if (trailing != 0) {
        /* A whole number past the ninth digit: its point and fraction go. */
        trailing = 0;
        length = zerosAt;
        return;
    }
    zeros = 0;
    at = zerosAt;
    while (text[at - 1] == '0')
        --at;
    if (text[at - 1] == '.')
        --at;
    for (i = 0; zerosAt + i < length; ++i)
        text[at + i] = text[zerosAt + i];
    length -= zerosAt - at;
    zerosAt = at;
}

/* A float conversion of v. */
static void real(char conversion)
{
    unsigned char upper = conversion == 'E' || conversion == 'F' || conversion == 'G';
    head = SIGN(v < 0);
    if (v < 0)
        v = -v;
    if (precision < 0)
        precision = 6;
    trailing = 0;
    zeros = 0;
    if (v != v || v > 3.40282347E+38) {
        int name = (v != v ? NAN_NAME : INF_NAME) + (upper ? 3 : 0);
        for (length = 0; length < 3; ++length)
            text[length] = names[name + length];
        if (v != v)
            head = SIGN(0);
        flags &= ~ZERO;
        zerosAt = length;
    } else {
        int p = precision;
        char general = conversion == 'g' || conversion == 'G';
        if (general) {
            /* %e or %f by the exponent of the value rounded to the precision. */
            p = precision == 0 ? 1 : precision;
            significant(p > 9 ? 9 : p);
            if (p > exponent && exponent >= -4) {
                p = p - 1 - exponent;
                conversion = 'f';
            } else {
                p = p - 1;
                conversion = 'e';
            }
        }
        if (conversion == 'e' || conversion == 'E') {
            significant(p + 1 > 9 ? 9 : p + 1);
            scientific(p, p + 1 > 9 ? 9 : p + 1, upper);
        } else {
            if (v >= 4294967296.0)
                significant(9);
            fixed(p);
        }
        if (general && !(flags & ALT))
            strip();
    }
    field(text);
}
#endif

/* An integer conversion of u. */
static void integer(char conversion)
{
    unsigned char base = conversion == 'o' ? 8 : conversion == 'd' || conversion == 'i' || conversion == 'u' ? 10 : 16;
    char none = u == 0;
    int first = digits(base, conversion == 'X' ? 16 : 0);
    length = (int)sizeof text - first;
    zeros = 0;
    trailing = 0;
    if (precision >= 0) {
        flags &= ~ZERO;
        if (precision == 0 && none)
            length = 0;
        if (precision > length)
            zeros = precision - length;
    }
    if (conversion == 'o' && (flags & ALT) && zeros == 0 && (length == 0 || text[first] != '0'))
        zeros = 1;
    zerosAt = 0;
    field(text + first);
}

int FORMATTER(const char *format, void (*put)(char), __arguments arguments)
{
    out = put;
    written = 0;
    for (; *format != 0; format += 1) {
        char size = 0;
        char conversion;
        if (*format != '%') {
            repeat(*format, 1);
            continue;
        }
        flags = 0;
        width = 0;
        precision = -1;
        head = 0;
        for (;;) {
            conversion = *(format += 1);
            if (conversion == '-')
                flags |= LEFT;
            else if (conversion == '+')
                flags |= PLUS;
            else if (conversion == ' ')
                flags |= SPACE;
            else if (conversion == '#')
                flags |= ALT;
            else if (conversion == '0')
                flags |= ZERO;
            else
                break;
        }
        if (*format == '*') {
            width = __ARGUMENT(arguments, int);
            if (width < 0) {
                flags |= LEFT;
                width = -width;
            }
            format += 1;
        } else
            for (; *format >= '0' && *format <= '9'; format += 1)
                width = width * 10 + (*format - '0');
        if (*format == '.') {
            precision = 0;
            if (*(format += 1) == '*') {
                precision = __ARGUMENT(arguments, int);
                format += 1;
            } else
                for (; *format >= '0' && *format <= '9'; format += 1)
                    precision = precision * 10 + (*format - '0');
        }
        if (*format == 'h' || *format == 'l' || *format == 'L') {
            size = *format;
            format += 1;
        }
#if !WITH_WIDTH
        width = 0;
        precision = -1;
        flags &= ~(LEFT | ZERO);
#endif
        conversion = *format;
        if (conversion == 0)
            break;
        if (flags & LEFT)
            flags &= ~ZERO;
        switch (conversion) {
        case 'd':
        case 'i':
            if (size == 'l') {
                long value = __ARGUMENT(arguments, long);
                u = value < 0 ? 0UL - (unsigned long)value : (unsigned long)value;
                head = SIGN(value < 0);
            } else {
                int value = __ARGUMENT(arguments, int);
                u = value < 0 ? 0UL - (unsigned long)(long)value : (unsigned long)(long)value;
                head = SIGN(value < 0);
            }
            integer(conversion);
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            u = size == 'l' ? __ARGUMENT(arguments, unsigned long) : (unsigned long)__ARGUMENT(arguments, unsigned int);
            if ((flags & ALT) && u != 0 && conversion != 'o' && conversion != 'u')
                head = '0' << 8 | conversion;
            integer(conversion);
            break;
        case 'p':
            u = (unsigned long)(unsigned int)__ARGUMENT(arguments, void *);
            head = '0' << 8 | 'x';
            integer('x');
            break;
        case 'c':
            text[0] = (char)__ARGUMENT(arguments, int);
            flags &= LEFT;
            zeros = 0;
            zerosAt = 0;
            trailing = 0;
            length = 1;
            field(text);
            break;
        case 's': {
            const char *s = __ARGUMENT(arguments, char *);
            flags &= LEFT;
            zeros = 0;
            zerosAt = 0;
            trailing = 0;
            length = 0;
            if (s == 0) {
                for (; length < 6; ++length)
                    text[length] = names[NULL_NAME + length];
                s = text;
                if (precision >= 0 && precision < length)
                    length = precision;
            } else
                while (s[length] != 0 && (precision < 0 || length < precision))
                    ++length;
            field(s);
            break;
        }
        case 'n':
            /* The characters written so far, stored; nothing is written. */
            if (size == 'l')
                *__ARGUMENT(arguments, long *) = written;
            else
                *__ARGUMENT(arguments, int *) = written;
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
#if WITH_FLOATS
            v = __ARGUMENT(arguments, double);
            real(conversion);
#else
            (void)__ARGUMENT(arguments, double);
#endif
            break;
        default:
            repeat(conversion, 1);
            break;
        }
    }
    return written;
}

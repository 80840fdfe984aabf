/* The body of the output formatters. The including file names the formatter (FORMATTER) and
   says what it leaves out: WITH_FLOATS 0 leaves out %e, %f, %g, %E and %G (their argument is
   passed over and nothing is printed), WITH_WIDTH 0 leaves out field widths and precisions
   (they are read and passed over, a * with its argument) and the flags that act only with a
   width (- and 0). Floats are IEEE single: a double is a float here, so at most nine
   significant digits are worked out, and any more are zeros.

   The stack of the small code model is the register file's last 64 bytes, which the caller
   shares: the formatter's state is static, not automatic, and its calls are few levels deep.
   What a function needs after a call it makes is static too (the format, the argument pointer,
   the conversion's choices): a value kept in a register across a call costs the register's save
   on the stack, at every level of the float conversions' calls. */
#include <stdio.h>
#include "formatters.h"

#define LEFT  1
#define PLUS  2
#define SPACE 4
#define ALT   8
#define ZERO  16
/* A float conversion's own: %g or %G, and upper-case letters. */
#define GENERAL 32
#define UPPER   64

/* The small data model keeps static data in the register file too: the tables are in code
   memory, and the texts are made there, not kept as strings. */
static const __code char names[] = "0123456789abcdef0123456789ABCDEF(null)nanNANinfINF";
#define NULL_NAME 32
#define NAN_NAME  38
#define INF_NAME  44

static void (*out)(char);
static int written;
/* A number's digits, or a float's text: at most ten digits of a whole part, the point and
   nine digits of a fraction. */
static char text[20];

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
static const char *format; /* the format's character being read */
static __arguments arguments;
static char size;          /* the conversion's h, l or L, or 0 */
static char conversion;
static unsigned char base; /* of digits */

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

/* The digits of u in base at the end of text, upper-case letters for %X; the result is the
   first digit's index. */
static int digits(void)
{
    length = sizeof text;
    do {
        text[--length] = names[(unsigned char)(u % base) + (conversion == 'X' ? 16 : 0)];
        u /= base;
    } while (u != 0);
    return length;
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
static int exponent; /* the power of ten of the first significant digit */
static int at;
static signed char i;
static signed char count; /* significant digits, or the fraction's digits worked out */

/* u gets count (1 to 9) significant digits of v (not negative), rounded to nearest and ties to
   even; exponent gets the power of ten of the first. */
static void significant(void)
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
    m *= (double)powers[count - 1];
    u = (unsigned long)m;
    rest = m - (double)u;
    if (rest > 0.5 || (rest == 0.5 && (u & 1) != 0))
        ++u;
    if (u >= powers[count]) {
        u /= 10;
        ++exponent;
    }
}

/* The count digits of u into text from at, which moves past them. */
static void put_digits(void)
{
    for (i = count - 1; i >= 0; --i) {
        text[at + i] = (char)('0' + (unsigned char)(u % 10));
        u /= 10;
    }
    at += count;
}

/* v (not negative) in %f form with precision digits after the point into text. The digits past the
   ninth significant one, and the fraction's past the ninth, are zeros. From 2^32 on, u and
   exponent hold the nine significant digits. The helpers are called one after the other, not
   one from another, which keeps the stack short. */
static void fixed(void)
{
    count = precision > 9 ? 9 : precision;
    at = 0;
    zeros = precision - count;
    trailing = 0;
    if (v < 4294967296.0) {
        whole = (unsigned long)v;
        m = (v - (double)whole) * (double)powers[count];
        u = (unsigned long)m;
        rest = m - (double)u;
        if (rest > 0.5 || (rest == 0.5 && ((u & 1) != 0 || (count == 0 && (whole & 1) != 0))))
            ++u;
        if (u >= powers[count]) {
            u = 0;
            ++whole;
        }
        /* The whole part's digits go before the fraction's, which put_digits writes. */
        fraction = u;
        u = whole;
        base = 10;
        for (i = digits(); i < (int)sizeof text; ++i)
            text[at++] = text[i];
        u = fraction;
        if (count > 0 || zeros > 0 || (flags & ALT))
            text[at++] = '.';
        put_digits();
        zerosAt = at;
    } else {
        /* Nine digits, the zeros of the rest of the whole part, the point, the fraction's. */
        count = 9;
        put_digits();
        zerosAt = at;
        zeros = exponent - 8;
        if (precision > 0 || (flags & ALT))
            text[at++] = '.';
        trailing = precision;
    }
    length = at;
}

/* The %e form with precision digits after the point of u, the count significant digits of v, and
   exponent, into text. The fraction's digits past the eighth are zeros. */
static void scientific(void)
{
    int x;
    at = 1;
    put_digits();
    x = exponent;
    text[0] = text[1];
    text[1] = '.';
    if (count == 1 && !((flags & ALT) || precision > 0))
        at = 1;
    zeros = precision + 1 - count;
    zerosAt = at;
    trailing = 0;
    text[at++] = (flags & UPPER) ? 'E' : 'e';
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

/* A float conversion of v: of the conversion's letter. */
static void real(void)
{
    if (conversion == 'E' || conversion == 'F' || conversion == 'G')
        flags |= UPPER;
    if (conversion == 'g' || conversion == 'G')
        flags |= GENERAL;
    head = SIGN(v < 0);
    if (v < 0)
        v = -v;
    if (precision < 0)
        precision = 6;
    trailing = 0;
    zeros = 0;
    if (v != v || v > 3.40282347E+38) {
        int name = (v != v ? NAN_NAME : INF_NAME) + ((flags & UPPER) ? 3 : 0);
        for (length = 0; length < 3; ++length)
            text[length] = names[name + length];
        if (v != v)
            head = SIGN(0);
        flags &= ~ZERO;
        zerosAt = length;
    } else {
        if (flags & GENERAL) {
            /* %e or %f by the exponent of the value rounded to the precision. */
            if (precision == 0)
                precision = 1;
            count = precision > 9 ? 9 : precision;
            significant();
            if (precision > exponent && exponent >= -4) {
                precision = precision - 1 - exponent;
                conversion = 'f';
            } else {
                precision = precision - 1;
                conversion = 'e';
            }
        }
        if (conversion == 'e' || conversion == 'E') {
            count = precision + 1 > 9 ? 9 : precision + 1;
            significant();
            scientific();
        } else {
            if (v >= 4294967296.0) {
                count = 9;
                significant();
            }
            fixed();
        }
        if ((flags & (GENERAL | ALT)) == GENERAL)
            strip();
    }
    field(text);
}
#endif

/* An integer conversion of u: of the conversion's letter. */
static void integer(void)
{
    char none = u == 0;
    int first;
    base = conversion == 'o' ? 8 : conversion == 'd' || conversion == 'i' || conversion == 'u' ? 10 : 16;
    first = digits();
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

int FORMATTER(const char *f, void (*put)(char), __arguments ap)
{
    out = put;
    format = f;
    arguments = ap;
    written = 0;
    for (; *format != 0; format += 1) {
        size = 0;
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
            integer();
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            u = size == 'l' ? __ARGUMENT(arguments, unsigned long) : (unsigned long)__ARGUMENT(arguments, unsigned int);
            if ((flags & ALT) && u != 0 && conversion != 'o' && conversion != 'u')
                head = '0' << 8 | conversion;
            integer();
            break;
        case 'p':
            u = (unsigned long)(unsigned int)__ARGUMENT(arguments, void *);
            head = '0' << 8 | 'x';
            conversion = 'x';
            integer();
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
            real();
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

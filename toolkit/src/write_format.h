/* The body of the output formatters. The including file names the formatter (FORMATTER) and
   says what it leaves out: WITH_FLOATS 0 leaves out %e, %f, %g, %E and %G (their argument is
   passed over and nothing is printed), WITH_WIDTH 0 leaves out field widths and precisions
   (they are read and passed over, a * with its argument). Floats are IEEE single: a double is
   a float here, so at most nine significant digits are worked out, and any more are zeros. */
#include <stdio.h>
#include "formatters.h"

#define LEFT  1
#define PLUS  2
#define SPACE 4
#define ALT   8
#define ZERO  16

static void (*out)(char);
static int written;
/* The small data model keeps static data in the register file, which the program needs too: the
   formatter's tables are in code memory, and its texts are made there, not kept as strings. */
static char text[24]; /* a number's digits, or a float's text */
static const __code char names[] = "0123456789abcdef0123456789ABCDEF(null)nanNANinfINF";
#define NULL_NAME 32
#define NAN_NAME  38
#define INF_NAME  44
#if WITH_FLOATS
/* What the float conversions give besides their text: the power of ten of the first digit, the
   zeros that stand for digits past the ninth, and where in the text they go. */
static int exponent;
static int zeros;
static int zerosAt;
static int trailing; /* zeros after the text */
#endif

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
        out(*s++);
        ++written;
    }
}

/* A prefix of up to two characters (sign, 0x), none where they are zeros. */
static void prefix(int p)
{
    if (p >> 8) {
        out((char)(p >> 8));
        ++written;
    }
    if (p & 0xff) {
        out((char)p);
        ++written;
    }
}

static int prefix_length(int p)
{
    return (p >> 8 != 0) + ((p & 0xff) != 0);
}

/* One field: the prefix, zeros, then length characters of s, padded to width. */
static void field(int flags, int width, int head, int zeros, const char *s, int length)
{
    width -= prefix_length(head) + zeros + length;
    if ((flags & (LEFT | ZERO)) == 0)
        repeat(' ', width);
    prefix(head);
    if ((flags & (LEFT | ZERO)) == ZERO)
        repeat('0', width);
    repeat('0', zeros);
    part(s, length);
    if (flags & LEFT)
        repeat(' ', width);
}

/* The digits of u in base, upper-case letters or not, at the end of text; the result is the
   first digit's index. */
static int digits(unsigned long u, unsigned char base, char upper)
{
    int at = sizeof text;
    do {
        text[--at] = names[(unsigned char)(u % base) + (upper ? 16 : 0)];
        u /= base;
    } while (u != 0);
    return at;
}

#if WITH_FLOATS
static const __code double tens[6] = {1e1, 1e2, 1e4, 1e8, 1e16, 1e32};
static const __code unsigned long powers[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                                1000000000};

/* n (1 to 9) significant digits of v (not negative) as a number, rounded to nearest and ties to
   even; exponent gets the power of ten of the first digit. */
static unsigned long significant(double v, int n)
{
    int x = 0;
    int i;
    unsigned long d;
    double rest;
    if (v == 0) {
        exponent = 0;
        return 0;
    }
    if (v >= 10) {
        for (i = 5; i >= 0; --i)
            if (v >= tens[i]) {
                v /= tens[i];
                x += 1 << i;
            }
    } else if (v < 1) {
        for (i = 5; i >= 0; --i)
            if (v * tens[i] < 10) {
                v *= tens[i];
                x -= 1 << i;
            }
        if (v < 1) {
            v *= 10;
            --x;
        }
    }
    v *= (double)powers[n - 1];
    d = (unsigned long)v;
    rest = v - (double)d;
    if (rest > 0.5 || (rest == 0.5 && (d & 1) != 0))
        ++d;
    if (d >= powers[n]) {
        d /= 10;
        ++x;
    }
    exponent = x;
    return d;
}

/* Writes the n digits of d into text from at; the result is the index after them. */
static int put_digits(int at, unsigned long d, int n)
{
    int i;
    for (i = n - 1; i >= 0; --i) {
        text[at + i] = (char)('0' + (unsigned char)(d % 10));
        d /= 10;
    }
    return at + n;
}

/* v (not negative) in %f form with precision digits into text: the count of characters. The
   digits past the ninth significant one, and the fraction's past the ninth, are zeros; zerosAt
   is where the first of them go. */
static int fixed(double v, int precision, int alt)
{
    int at = 0;
    int shown = precision > 9 ? 9 : precision;
    zeros = precision - shown;
    if (v < 4294967296.0) {
        unsigned long whole = (unsigned long)v;
        double fraction = (v - (double)whole) * (double)powers[shown];
        unsigned long part = (unsigned long)fraction;
        double rest = fraction - (double)part;
        int first;
        if (rest > 0.5 || (rest == 0.5 && ((part & 1) != 0 || (shown == 0 && (whole & 1) != 0))))
            ++part;
        if (part >= powers[shown]) {
            part = 0;
            ++whole;
        }
        first = digits(whole, 10, 0);
        while (first < (int)sizeof text)
            text[at++] = text[first++];
        if (shown > 0 || zeros > 0 || alt)
            text[at++] = '.';
        at = put_digits(at, part, shown);
        zerosAt = at;
    } else {
        /* Nine digits, the zeros of the rest of the whole part, the point, the fraction's. */
        at = put_digits(0, significant(v, 9), 9);
        zerosAt = at;
        zeros = exponent - 8;
        if (precision > 0 || alt)
            text[at++] = '.';
        trailing = precision;
    }
    return at;
}

/* v (not negative) in %e form: digits to the precision's, then the exponent, into text. The
   fraction's digits past the eighth are zeros, which zeros counts and zerosAt places. */
static int scientific(double v, int precision, int alt, char upper)
{
    int n = precision + 1 > 9 ? 9 : precision + 1;
    unsigned long d = significant(v, n);
    int x = exponent;
    int at = put_digits(1, d, n);
    text[0] = text[1];
    text[1] = '.';
    if (n == 1 && !(alt || precision > 0))
        at = 1;
    zeros = precision + 1 - n;
    zerosAt = at;
    text[at++] = upper ? 'E' : 'e';
    text[at++] = x < 0 ? '-' : '+';
    if (x < 0)
        x = -x;
    if (x >= 100)
        text[at++] = (char)('0' + x / 100);
    text[at++] = (char)('0' + x / 10 % 10);
    text[at++] = (char)('0' + x % 10);
    return at;
}
#endif

/* The sign's prefix of a signed conversion. */
static int sign(char negative, int flags)
{
    return negative ? '-' : flags & PLUS ? '+' : flags & SPACE ? ' ' : 0;
}

int FORMATTER(const char *format, void (*put)(char), __arguments arguments)
{
    out = put;
    written = 0;
    for (; *format != 0; ++format) {
        int flags = 0;
        int width = 0;
        int precision = -1;
        char size = 0;
        char conversion;
        int head = 0;
        if (*format != '%') {
            out(*format);
            ++written;
            continue;
        }
        for (;;) {
            char c = *++format;
            if (c == '-')
                flags |= LEFT;
            else if (c == '+')
                flags |= PLUS;
            else if (c == ' ')
                flags |= SPACE;
            else if (c == '#')
                flags |= ALT;
            else if (c == '0')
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
            ++format;
        } else
            for (; *format >= '0' && *format <= '9'; ++format)
                width = width * 10 + (*format - '0');
        if (*format == '.') {
            precision = 0;
            if (*++format == '*') {
                precision = __ARGUMENT(arguments, int);
                ++format;
            } else
                for (; *format >= '0' && *format <= '9'; ++format)
                    precision = precision * 10 + (*format - '0');
        }
        if (*format == 'h' || *format == 'l' || *format == 'L')
            size = *format++;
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
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'p': {
            unsigned long u;
            unsigned char base = conversion == 'o' ? 8 : conversion == 'd' || conversion == 'i' || conversion == 'u' ? 10 : 16;
            int first;
            int length;
            int zeros = 0;
            if (conversion == 'p') {
                u = (unsigned long)(unsigned int)__ARGUMENT(arguments, void *);
                head = '0' << 8 | 'x';
            } else if (conversion == 'd' || conversion == 'i') {
                long v = size == 'l' ? __ARGUMENT(arguments, long) : (long)__ARGUMENT(arguments, int);
                u = v < 0 ? 0UL - (unsigned long)v : (unsigned long)v;
                head = sign(v < 0, flags);
            } else {
                u = size == 'l' ? __ARGUMENT(arguments, unsigned long) : (unsigned long)__ARGUMENT(arguments, unsigned int);
                if ((flags & ALT) && u != 0 && base == 16)
                    head = '0' << 8 | conversion;
            }
            if (size == 'h')
                u = conversion == 'd' || conversion == 'i' ? u : (unsigned short)u;
            first = digits(u, base, conversion == 'X');
            length = (int)sizeof text - first;
            if (precision >= 0) {
                flags &= ~ZERO;
                if (precision == 0 && u == 0)
                    length = 0;
                if (precision > length)
                    zeros = precision - length;
            }
            if (conversion == 'o' && (flags & ALT) && zeros == 0 && (length == 0 || text[first] != '0'))
                zeros = 1;
            field(flags, width, head, zeros, text + first, length);
            break;
        }
        case 'c':
            text[0] = (char)__ARGUMENT(arguments, int);
            field(flags & LEFT, width, 0, 0, text, 1);
            break;
        case 's': {
            const char *s = __ARGUMENT(arguments, char *);
            int length = 0;
            if (s == 0) {
                for (; length < 6; ++length)
                    text[length] = names[NULL_NAME + length];
                s = text;
                if (precision >= 0 && precision < length)
                    length = precision;
            } else
                while (s[length] != 0 && (precision < 0 || length < precision))
                    ++length;
            field(flags & LEFT, width, 0, 0, s, length);
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G': {
            double v = __ARGUMENT(arguments, double);
#if WITH_FLOATS
            char upper = conversion == 'E' || conversion == 'F' || conversion == 'G';
            int length;
            char negative = v < 0;
            if (negative)
                v = -v;
            head = sign(negative, flags);
            zeros = 0;
            trailing = 0;
            if (precision < 0)
                precision = 6;
            if (v != v || v > 3.40282347E+38) {
                int name = (v != v ? NAN_NAME : INF_NAME) + (upper ? 3 : 0);
                for (length = 0; length < 3; ++length)
                    text[length] = names[name + length];
                if (v != v)
                    head = sign(0, flags);
                field(flags & ~ZERO, width, head, 0, text, 3);
                break;
            }
            if (conversion == 'g' || conversion == 'G') {
                int x;
                int p = precision == 0 ? 1 : precision;
                significant(v, p > 9 ? 9 : p);
                x = exponent;
                if (p > x && x >= -4)
                    length = fixed(v, p - 1 - x, flags & ALT);
                else
                    length = scientific(v, p - 1, flags & ALT, upper);
                if (!(flags & ALT)) {
                    /* The fraction's trailing zeros go, and a point left alone. */
                    int end = zerosAt;
                    int point = 0;
                    int i;
                    for (i = 0; i < length; ++i)
                        if (text[i] == '.')
                            point = 1;
                    if (point && trailing == 0) {
                        zeros = 0;
                        while (text[end - 1] == '0')
                            --end;
                        if (text[end - 1] == '.')
                            --end;
                        for (i = zerosAt; i < length; ++i)
                            text[end + i - zerosAt] = text[i];
                        length -= zerosAt - end;
                        zerosAt = end;
                    } else if (point) {
                        /* A whole number past the ninth digit: its point and fraction go. */
                        trailing = 0;
                        length = zerosAt;
                    }
                }
            } else if (conversion == 'e' || conversion == 'E')
                length = scientific(v, precision, flags & ALT, upper);
            else
                length = fixed(v, precision, flags & ALT);
            /* The sign, the text to its zeros, the zeros, the rest of the text, the zeros after. */
            {
                int pad = width - (prefix_length(head) + length + zeros + trailing);
                if ((flags & (LEFT | ZERO)) == 0)
                    repeat(' ', pad);
                prefix(head);
                if (flags & ZERO)
                    repeat('0', pad);
                part(text, zerosAt);
                repeat('0', zeros);
                part(text + zerosAt, length - zerosAt);
                repeat('0', trailing);
                if (flags & LEFT)
                    repeat(' ', pad);
            }
#else
            (void)v;
#endif
            break;
        }
        default:
            out(conversion);
            ++written;
            break;
        }
    }
    return written;
}

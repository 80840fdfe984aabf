/* sscanf: reads the text s; its terminating zero is the end of the input. */
#include <stdio.h>
#include "formatters.h"

static const char *at;

static int next(void)
{
    unsigned char c = (unsigned char)*at;
    if (c == 0)
        return EOF;
    at += 1;
    return c;
}

static void back(int c)
{
    if (c != EOF)
        at -= 1;
}

int sscanf(const char *s, const char *format, ...)
{
    at = s;
    return _formatted_read(format, next, back, __va_start1());
}

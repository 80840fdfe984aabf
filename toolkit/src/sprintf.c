/* sprintf: the format and its arguments into s, closed by a zero; the result does not count it. */
#include <stdio.h>
#include "formatters.h"

static char *at;

static void store(char c)
{
    *at = c;
    at += 1;
}

int sprintf(char *s, const char *format, ...)
{
    int count;
    at = s;
    count = _formatted_write(format, store, __va_start1());
    *at = 0;
    return count;
}

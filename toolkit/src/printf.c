/* printf: the format and its arguments to the terminal, through the formatter the linker chose. */
#include <stdio.h>
#include "formatters.h"

static void terminal(char c)
{
    putchar(c);
}

int printf(const char *format, ...)
{
    return _formatted_write(format, terminal, __va_start1());
}

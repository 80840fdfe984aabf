/* vprintf: printf with the variable arguments of a list that va_start began. */
#include <stdio.h>
#include "formatters.h"

static void terminal(char c)
{
    putchar(c);
}

/* The list is a plain data pointer into the stack, which the formatter's argument pointer
   reaches where va_start is allowed (the code and the data model alike); the address goes over
   as a number, as no pointer conversion joins the two memories of the mixed models. */
int vprintf(const char *format, char *arguments)
{
    return _formatted_write(format, terminal, (__arguments)(unsigned int)arguments);
}

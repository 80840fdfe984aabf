/* scanf: reads the terminal's input. The character read past the last item is kept for the
   next call, so that two calls do not lose the input between them. */
#include <stdio.h>
#include "formatters.h"

static int kept = EOF;
static char holding;

static int next(void)
{
    if (holding) {
        holding = 0;
        return kept;
    }
    return getchar();
}

static void back(int c)
{
    kept = c;
    holding = 1;
}

int scanf(const char *format, ...)
{
    return _formatted_read(format, next, back, __va_start1());
}

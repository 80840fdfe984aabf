/* puts: s and a line feed to the terminal through putchar; 0, or EOF when putchar fails. */
#include <stdio.h>

int puts(const char *s)
{
    for (; *s != 0; ++s)
        if (putchar(*s) == EOF)
            return EOF;
    return putchar('\n') == EOF ? EOF : 0;
}

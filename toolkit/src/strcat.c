/* strcat: s with its terminating zero appended to d; d is the result. */
#include <string.h>

char *strcat(char *d, const char *s)
{
    char *to = d;
    while (*to != 0)
        ++to;
    while ((*to++ = *s++) != 0)
        ;
    return d;
}

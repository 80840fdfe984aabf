/* strcpy: s with its terminating zero to d; d is the result. */
#include <string.h>

char *strcpy(char *d, const char *s)
{
    char *to = d;
    while ((*to++ = *s++) != 0)
        ;
    return d;
}

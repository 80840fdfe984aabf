/* strncpy: at most n characters of s to d, the rest of the n filled with zeros. */
#include <string.h>

char *strncpy(char *d, const char *s, size_t n)
{
    char *to = d;
    for (; n != 0 && *s != 0; --n)
        *to++ = *s++;
    for (; n != 0; --n)
        *to++ = 0;
    return d;
}

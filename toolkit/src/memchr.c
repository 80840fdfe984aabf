/* memchr: the first of n bytes at s that equals c converted to unsigned char, or null. */
#include <string.h>

void *memchr(const void *s, int c, size_t n)
{
    const unsigned char *p = s;
    for (; n != 0; --n, ++p)
        if (*p == (unsigned char)c)
            return (void *)p;
    return NULL;
}

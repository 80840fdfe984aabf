/* memcpy: n bytes from s to d, which do not overlap; d is the result. */
#include <string.h>

void *memcpy(void *d, const void *s, size_t n)
{
    unsigned char *to = d;
    const unsigned char *from = s;
    while (n-- != 0)
        *to++ = *from++;
    return d;
}

/* memset: n bytes at d set to c converted to unsigned char; d is the result. */
#include <string.h>

void *memset(void *d, int c, size_t n)
{
    unsigned char *to = d;
    while (n-- != 0)
        *to++ = (unsigned char)c;
    return d;
}

/* memmove: n bytes from s to d, which may overlap: copied from the end when d lies above s. */
#include <string.h>

void *memmove(void *d, const void *s, size_t n)
{
    unsigned char *to = d;
    const unsigned char *from = s;
    if (to <= from) {
        while (n-- != 0)
            *to++ = *from++;
    } else {
        to += n;
        from += n;
        while (n-- != 0)
            *--to = *--from;
    }
    return d;
}

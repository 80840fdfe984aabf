/* strcmp: the first differing character of a and b decides, as unsigned char. */
#include <string.h>

int strcmp(const char *a, const char *b)
{
    const unsigned char *p = (const unsigned char *)a;
    const unsigned char *q = (const unsigned char *)b;
    while (*p != 0 && *p == *q) {
        ++p;
        ++q;
    }
    return *p == *q ? 0 : *p < *q ? -1 : 1;
}

/* strrchr: the last character of s that equals c converted to char, the terminating zero
   included, or null. */
#include <string.h>

char *strrchr(const char *s, int c)
{
    const char *last = NULL;
    for (;; ++s) {
        if (*s == (char)c)
            last = s;
        if (*s == 0)
            return (char *)last;
    }
}

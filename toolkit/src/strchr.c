/* strchr: the first character of s that equals c converted to char, the terminating zero
   included, or null. */
#include <string.h>

char *strchr(const char *s, int c)
{
    for (;; ++s) {
        if (*s == (char)c)
            return (char *)s;
        if (*s == 0)
            return NULL;
    }
}

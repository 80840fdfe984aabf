/* abs: the magnitude of i; the most negative int is its own. */
#include <stdlib.h>

int abs(int i)
{
    return i < 0 ? -i : i;
}

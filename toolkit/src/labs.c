/* labs: the magnitude of l; the most negative long is its own. */
#include <stdlib.h>

long labs(long l)
{
    return l < 0 ? -l : l;
}

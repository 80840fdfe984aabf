/* _medium_read: every conversion but the floats'. */
#define FORMATTER _medium_read
#define WITH_FLOATS 0
#include "read_format.h"

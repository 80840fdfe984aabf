/* _medium_write: every conversion but the floats'. */
#define FORMATTER _medium_write
#define WITH_FLOATS 0
#define WITH_WIDTH 1
#include "write_format.h"

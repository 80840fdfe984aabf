/* _formatted_read: every conversion, floats among them. */
#define FORMATTER _formatted_read
#define WITH_FLOATS 1
#include "read_format.h"

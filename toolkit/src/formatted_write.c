/* _formatted_write: every conversion, floats among them. */
#define FORMATTER _formatted_write
#define WITH_FLOATS 1
#define WITH_WIDTH 1
#include "write_format.h"

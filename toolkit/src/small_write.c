/* _small_write: every conversion but the floats', without field widths or precisions. */
#define FORMATTER _small_write
#define WITH_FLOATS 0
#define WITH_WIDTH 0
#include "write_format.h"

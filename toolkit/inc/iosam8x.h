/* Special function registers of the SAM8x core: the base core's set, in register set 1. */
#ifndef IOSAM8X_H
#define IOSAM8X_H

#include "iosam8.h"

#endif

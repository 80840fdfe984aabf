/* Special function registers of the SAM8xRCRI core: the reduced core's set, in register set 1. */
#ifndef IOSAM8XRCRI_H
#define IOSAM8XRCRI_H

#include "iosam8xri.h"

#endif

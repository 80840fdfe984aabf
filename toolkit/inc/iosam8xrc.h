/* Special function registers of the SAM8xRC core: the base core's set, in register set 1. */
#ifndef IOSAM8XRC_H
#define IOSAM8XRC_H

#include "iosam8.h"

#endif

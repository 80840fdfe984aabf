/* Special function registers of the SAM8xRI core: the base core's set, in register set 1. */
#ifndef IOSAM8XRI_H
#define IOSAM8XRI_H

#include "iosam8.h"

#endif

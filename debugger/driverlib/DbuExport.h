#pragma once

// The driver-utility library is one shared library per process, so that the batch-mode switch
// and the device description reached by one module are the ones every module sees.
#define DBU_API __attribute__((visibility("default")))

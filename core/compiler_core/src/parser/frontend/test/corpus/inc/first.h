/*
 * Emits a marker with its line number, then pulls in nested.h.
 */
#ifndef FIRST_H
#define FIRST_H
#define FIRST_VALUE first
first_header_body __LINE__
#include "sub/nested.h"
#endif

/*
 * Emits a marker, then includes helper.h; the guard empties repeated inclusions.
 */
#ifndef NESTED_H
#define NESTED_H
#define NESTED_VALUE nested
nested_header_body
#include "helper.h"
#endif

/* Includes: quoted names from the including folder, angle names from -I, macro names,
   guards and nesting. */
#include "local.h"
#include <first.h>
#include <sub/nested.h>
#define HEADER "local.h"
#include HEADER
#define ANGLE <first.h>
#include ANGLE
after_includes LOCAL_VALUE FIRST_VALUE NESTED_VALUE

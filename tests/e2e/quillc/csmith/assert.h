/* csmith's programs include <assert.h>; the tool kit ships none. */
#ifndef ASSERT_H
#define ASSERT_H
#define assert(x) ((void)0)
#endif

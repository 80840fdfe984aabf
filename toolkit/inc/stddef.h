/* Common definitions. The types are the compiler's own for the target. */
#ifndef STDDEF_H
#define STDDEF_H

#ifndef NULL
#define NULL ((void *)0)
#endif

typedef __PTRDIFF_T_TYPE__ ptrdiff_t;
/* stdio.h and stdlib.h define size_t too: one definition whichever comes first. */
#ifndef _SIZE_T
#define _SIZE_T
typedef __SIZE_T_TYPE__ size_t;
#endif
typedef __WCHAR_T_TYPE__ wchar_t;

#define offsetof(type, member) ((size_t)&((type *)0)->member)

#endif

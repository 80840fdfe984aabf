/* General utilities of the SAM8 runtime. */
#ifndef STDLIB_H
#define STDLIB_H

#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1

#ifndef NULL
#define NULL ((void *)0)
#endif

#ifndef _SIZE_T
#define _SIZE_T
typedef __SIZE_T_TYPE__ size_t;
#endif

/* Ends the program: the debugger stops at ?C_EXIT and reports the code. */
void exit(int);
/* Ends the program as exit(1) does. */
void abort(void);
/* The heap: 48 bytes of the register file in the small data model, 2 KB of external data in the
   large one. */
void *malloc(size_t);
void *calloc(size_t, size_t);
void *realloc(void *, size_t);
void free(void *);
int abs(int);
long labs(long);

#endif

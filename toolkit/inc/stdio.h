/* Standard input and output of the SAM8 runtime: characters go to and come from the
   debugger's terminal window (labels ?C_PUTCHAR and ?C_GETCHAR of the runtime library).
   The formatted functions work through the formatter that the linker's options choose: the full
   one (floats, widths and precisions) unless they name the medium one (no floats) or the small
   one (no floats, widths or precisions). Floats are printed to the digits an IEEE single holds. */
#ifndef STDIO_H
#define STDIO_H

#define EOF (-1)

#ifndef NULL
#define NULL ((void *)0)
#endif

#ifndef _SIZE_T
#define _SIZE_T
typedef __SIZE_T_TYPE__ size_t;
#endif

int putchar(int);
int getchar(void);
int puts(const char *);

int printf(const char *, ...);
int sprintf(char *, const char *, ...);
int scanf(const char *, ...);
int sscanf(const char *, const char *, ...);
/* The variable part of a list that va_start (stdarg.h) began: the last parameter is a va_list. */
int vprintf(const char *, char *);

#endif

/* Standard input and output of the SAM8 runtime: characters go to and come from the
   debugger's terminal window (labels ?C_PUTCHAR and ?C_GETCHAR of the runtime library).
   The formatted functions are the legacy C runtime library's, whose formatters the project's
   library options choose; a runtime library without them leaves their names undefined at
   link time. */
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

#endif

/* Standard input and output of the SAM8 runtime: characters go to and come from the
   debugger's terminal window (labels ?C_PUTCHAR and ?C_GETCHAR of the runtime library). */
#ifndef STDIO_H
#define STDIO_H

#define EOF (-1)

int putchar(int);
int getchar(void);

#endif

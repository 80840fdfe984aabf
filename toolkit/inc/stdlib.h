/* General utilities of the SAM8 runtime. */
#ifndef STDLIB_H
#define STDLIB_H

#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1

/* Ends the program: the debugger stops at ?C_EXIT and reports the code. */
void exit(int);

#endif

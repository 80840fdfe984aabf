/* What printf, sprintf, scanf and sscanf share with the formatters behind them. The formatters
   are named by the functions that call them, _formatted_write and _formatted_read, and the
   linker's renaming options swap in a smaller one (_medium_write, _small_write, _medium_read).

   The variable arguments lie on the stack. With the small code model the stack is in the
   register file, out of the reach of a data pointer of the large data model, so the argument
   pointer is a register-file pointer there; with the large code model the stack is in external
   data, out of the reach of a data pointer of the small data model, so it is a pointer into
   external data. */
#ifndef FORMATTERS_H
#define FORMATTERS_H

#if __CODE_MODEL__ == __LARGE_MODEL__
typedef char __near *__arguments;
#define __ARGUMENT(ap, type) (*(type __near *)(((ap) += sizeof(type)) - sizeof(type)))
#else
typedef char __tiny *__arguments;
#define __ARGUMENT(ap, type) (*(type __tiny *)(((ap) += sizeof(type)) - sizeof(type)))
#endif
__arguments __va_start1(void);

/* Writes the format with its arguments through put; the result is the count of characters. */
int _formatted_write(const char *format, void (*put)(char), __arguments arguments);

/* Reads what the format describes through get, which gives the next character or EOF; unget
   takes back the one character read past the input's last item. The result is the count of
   items stored, or EOF when the input ends before the first. */
int _formatted_read(const char *format, int (*get)(void), void (*unget)(int), __arguments arguments);

#endif

/* Variable arguments. The arguments of the variable part travel on the stack, each of its
   promoted size, one after the other from the start of the function's argument area, whose
   address the compiler's built-in __va_start1 gives; a pointer steps from one to the next.
   The named parameters come in registers (they are not in the area) as long as registers are
   left for them. */
#ifndef STDARG_H
#define STDARG_H

typedef char *va_list;
char *__va_start1(void);

#define va_start(ap, last) ((void)((ap) = __va_start1()))
#define va_arg(ap, type)   (*(type *)(((ap) += sizeof(type)) - sizeof(type)))
#define va_end(ap)         ((void)0)

#endif

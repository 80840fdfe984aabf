/* Variable arguments. The arguments of the variable part travel on the stack, each of its
   promoted size, one after the other, after the named parameters that found no register; the
   compiler's built-in __va_start1 gives the address of the first, and a pointer steps from one
   to the next. The pointer is a plain data pointer, so the stack must be in its reach: the
   compiler refuses va_start where the code model and the data model differ. */
#ifndef STDARG_H
#define STDARG_H

typedef char *va_list;
char *__va_start1(void);

#define va_start(ap, last) ((void)((ap) = __va_start1()))
#define va_arg(ap, type)   (*(type *)(((ap) += sizeof(type)) - sizeof(type)))
#define va_end(ap)         ((void)0)
/* A copy of a list is a copy of its pointer: it goes on from where the original stands. */
#define va_copy(dest, src) ((void)((dest) = (src)))
#define __va_copy(dest, src) va_copy(dest, src)

#endif

/* Variable arguments. The arguments after the last named one follow it in memory, each of
   its promoted size, so a pointer steps from one to the next. */
#ifndef STDARG_H
#define STDARG_H

typedef char *va_list;

#define va_start(ap, last) ((void)((ap) = (char *)&(last) + sizeof(last)))
#define va_arg(ap, type)   (*(type *)(((ap) += sizeof(type)) - sizeof(type)))
#define va_end(ap)         ((void)0)

#endif

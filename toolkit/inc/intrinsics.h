/* Intrinsic functions of the SAM8 C compiler: calls that become single instructions or short
   inline sequences instead of calls. */
#ifndef INTRINSICS_H
#define INTRINSICS_H

/* The interrupt state as __get_interrupt_state reads it and __set_interrupt_state restores it. */
typedef unsigned char __istate_t;

__intrinsic void __disable_interrupt(void);
__intrinsic void __enable_interrupt(void);
__intrinsic void __no_operation(void);
__intrinsic void __idle(void);
__intrinsic void __stop(void);
__intrinsic void __wait_for_interrupt(void);
__intrinsic void __require(void *);
__intrinsic __istate_t __get_interrupt_state(void);
__intrinsic void __set_interrupt_state(__istate_t);

/* Exponent helpers of the floating-point library, done in place on the value's bytes:
   __dgetexp gives the exponent field minus 126 (1 for 1.0), __dnormexp sets the exponent so
   that the value lies in [0.5, 1) keeping sign and mantissa, __daddexp adds to the exponent. */
__intrinsic signed char __dgetexp(double);
__intrinsic double __dnormexp(double);
__intrinsic double __daddexp(double, signed char);

#endif

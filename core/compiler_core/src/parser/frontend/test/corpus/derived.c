/* Cases derived from gcc's preprocessor tests (macro1, macro2, macro3, paste2, paste5,
   spacing1, avoidpaste1, strify2, if-paren), cut down to this dialect: no variable
   arguments, no gcc built-ins. The -D definitions of the test stand for predefined macros. */
#define j(x, y) x + y
#define k(x, y) j(x + 2, y +
#define glue(x, y) x ## y
#define xglue(x, y) glue(x, y)
#define q(x) x
q(q)(2)
#define A(x) B(x)
A(A(2))
#define E(x) A x
#define F (22)
E(F)
#define COMMA ,
#define NASTY(a) j(a 37)
NASTY (5 COMMA)
#define bar(x, y) foo(x(y, 0))
#define apply(x, y) foo(x(y, 22))
#define bam bar
bar(bar, 32) bar(bam, 32) apply(bar, baz)
#define __tobody(c, f) f (c)
#define toupper(c) __tobody (c, toupper)
toupper (10)
#define M(x) 2 + M(x)
#define stpcpy(a) M(a)
stpcpy (stpcpy (9))
#define B(x) 1 + B(x)
#define C(x) A(x)
C(B(0))
#define XEXP(RTX, N)  (RTX * N + 2)
#define PATTERN(INSN) XEXP(INSN, 3)
XEXP (PATTERN (insn), i) XEXP (XEXP (insn, 3), i)
#define COST(X) XEXP (XEXP (X, 4), 4)
COST (b)
#define FORTYTWO "forty"
#define TWO TWO "-two"
glue(FORTY, TWO) xglue(FORTY, TWO)
q
(42) q (
  42) q (42
  ) q
(
42
)
q(1 + q)(1)
k(1, 2) 3)
#define AA Something
#define BB CC
#define CC KK(
#define KK(S) S
#define TT BB AA )
TT
#define c(x) d
#define d(x) c(2)
c(c)(c)
#define five 5
#define fifty int fif ## ty
#define __muldi3 __NDW(mul, 3 = 50)
#define __NDW(a,b) __ ## a ## di ## b
#define m3 NDW()
#define NDW(x) m3 ## x = 50
fifty; __muldi3; m3;
#define glue3(x, y, z) x ## y ## z
glue3(1, 2, 3) glue3(, five, ) glue(five, ) xglue(five, )
#define struct(x) B(x)
#define E2(x) struct x
#define FG (22)
E2(glue(F,G)) ;
#define str(x) #x
#define xstr(x) str(x)
#define EMPTY
#define A2(x) B2 x
#define B2(x)
#define C2 A2
#define D2() A2
glue (EMPTY 4, 4) EMPTY;
A2(Q) C2(Q) D2()Q D2():
#define f(x) x
#define g
#define tricky 1.0e ## -1
:: :g: :f(): :f(^): tricky
:f(:): .. .
str (\\) str() str( ) str ("s\n") str (	a    b@ c   ) str(a \n)
#define glibc_str(x) glibc_str2 (w, x)
#define glibc_str2(w, x) #x
#define ver GLIBC_2.2
glibc_str (ver)
#if 16 * (1) + 4 == 20 && (((-1) + 8)) == ((+2) * ((3)) - -1) && __TCXSAM8__ && __CHAR_BITS__ == 8
paren_ok EMPTY_DEF
#endif
/* macro10: a name painted while its macro is replaced stays painted inside arguments. */
#define func(x) x
#define bar2 func(
#define foo2 bar2 foo2
foo2 )
/* paste16: consecutive "##" act as one. */
#define cat10(x,y) x##########y
cat10(ab,cd)
/* 19990119-1: __LINE__ is the line of its own name, also when the line is continued. */
enum { i = __LINE__\
};
/* include4: a header name that is not complete on the line is formed after replacement. */
#define h h>
#include <first.h
#undef h
/* __LINE__ in an argument is the line where it is written. */
#define fl(x) x
fl(
__LINE__
) fl(a
) __LINE__

/* Arguments: nesting, empty arguments, commas in parentheses, calls across lines,
   function-like macros without arguments and names that are not calls. */
#define f(a) [a]
#define g(a, b) <a|b>
#define h() H
#define id(x) x
#define apply(m, a) m(a)
f((1, 2)) g((a, b), c) g(, ) g(,) f() h() h( )
f(
  1
  +
  2
)
f
(3)
id(f)(4)
id(f) (5)
apply(f, 6) apply(id, f)(7)
f f g
int f; int (f)(int);
#define nil(x)
nil(1) nil() nil((, )) x
#define two(a, b) a b
two(two(1, 2), two(3, 4))
#define k(x) x k
k(k(1))
#define lparen (
#define call(m) m lparen 8)
call(f)
#define ab(a) a##b
ab(x) ab()
#define NEST(x) id(id(id(id(x))))
NEST(NEST(NEST(9)))

/* Token pasting and stringizing corner cases. */
#define cat(a, b) a ## b
/* The extra level expands arguments before pasting: xcat(xcat(1, 2), 3) first makes 12, then 123. */
#define xcat(a, b) cat(a, b)
#define str(a) #a
/* Expands before quoting: xstr(cat(a, b)) gives "ab", while str would give "cat(a, b)". */
#define xstr(a) str(a)
/* Only the tokens beside ## join: cat(1e, +3) gives 1e+ and a separate 3. */
cat(1, 2) cat(x, 1) cat(+, +) cat(-, =) cat(<<, =) cat(., 5) cat(0x, 1f) cat(1e, +3)
cat(L, 'a') cat(L, "wide") cat(a, ) cat(, b) cat(,)
xcat(xcat(1, 2), 3)
str(  leading and   trailing  ) str("quoted \"inner\" \\ ") str('\'') str(a\b)
str(f(x, y)) str( ) str(/* comment */ c) str(+ -) xstr(cat(a, b)) xstr(__STDC__)
str(L"w" L'c')
#define EMPTY
#define LPAREN (
#define RPAREN )
#define F(x, y) x + y
#define ELLIP_FUNC(x) x
#define G(x) F x
G((1, 2))
cat(EMPTY, x) cat(x, EMPTY) xcat(EMPTY, x)
#define self self + 1
#define other(a) a other
self other(other(1))
#define AA BB
#define BB AA
AA BB
#define paste3(a, b, c) a ## b ## c
paste3(x, y, z) paste3(1, , 2) paste3(, , )
#define q(x) #x q
q(q)(q)

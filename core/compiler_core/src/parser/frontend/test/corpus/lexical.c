/* Lexical details: comments, splices, trigraphs, pp-numbers, literals, punctuators. */
a/* comment */b /* multi
line comment */ c
d\
e  f \
  g
"string with // no comment" 'c' '\'' "\"" L"wide" L'w' "a\\" '\\'
1.2e+3 0x1.p 1e-5 .5 1.e+5f 0x1e+1 12abc 1..2 1_000
+ ++ += - -- -= -> * *= / /= % %= < << <= <<= > >> >= >>= = == ! != & && &= | || |= ^ ^= ~ ? : ; , . ... [ ] ( ) { } # ##
a+++++b a--->b x<<=y
x ??= ??( ??) ??< ??> ??' ??! ??- ??/
"trigraph??/" inside" ??? ?
@ $ `
#define SPLICED_\
NAME spliced_value
SPLICED_NAME
x = y // line comment
z

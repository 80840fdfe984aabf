// line comment
#define f(a) a + f(a)
#define g f(g)
f(1) g
#define h(x) #x h
h( "q\n" )
#line 40 "other.c"
__LINE__ __FILE__ __DATE__ __TIME__

'\x41' L"wide" 1.5e+3f 0x1Fu .5 a->b a<<=b ... ## # %:
#define P(...) __VA_ARGS__
#define Q(x) #
#include
#include NAME
#if
#elif

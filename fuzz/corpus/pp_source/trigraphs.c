0??=define T ??( ??) ??< ??>
T a\
b /* c */ d
#if (1 ? 2 : 3) / 0
#endif
#if 0x7fffffff + 1 > 0 || -1 < 0u
#endif
#undef T
#ifdef T
#error gone
#endif

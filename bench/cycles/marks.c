/* quillc's side of the cycle benchmark: the marks around each kernel are functions of their
   own, in a module of their own so that no level copies them into the kernels' code; the
   debugger writes a time stamp with the cycle counter where each begins. */
void bench_begin(void) {}
void bench_end(void) {}

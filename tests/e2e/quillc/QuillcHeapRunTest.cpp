// The kit's heap — malloc, calloc, realloc and free of stdlib.h — compiled with the kit for each
// data model (48 bytes of the register file in the small one, 2 KB of external data in the large
// one), called by a program compiled at the lowest and the highest level for a sam8 and a sam8xri
// core with both data models and run in the simulator: what it prints must be what the host's
// build prints with the host's library. Cases: blocks apart that keep their bytes, many more
// allocations than the small heap holds (freed in changing orders, so that the last, larger
// request fits only when free neighbours are joined again), realloc growing, moving and
// shrinking with its contents, realloc of a null pointer, calloc zeroing a block that held data,
// requests beyond size_t's range refused, free of a null pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

const char kProgram[] = R"(#ifndef __QUILLC__
#undef long
#endif
#include <stdlib.h>
#include <string.h>
#ifndef __QUILLC__
#define long int
#endif
/* Fills n bytes from p with a pattern of the seed and tells whether they still hold it. */
void fill(char *p, int n, int seed) { int i; for (i = 0; i < n; ++i) p[i] = (char)(seed + i); }
int holds(const char *p, int n, int seed) { int i; for (i = 0; i < n; ++i) if (p[i] != (char)(seed + i)) return 0; return 1; }
int apart(const char *a, int n, const char *b, int m) { return a + n <= b || b + m <= a; }
int main(void) {
    char *a, *b, *c, *d;
    int round, i, zero;
    /* Blocks apart from each other that keep what is written in them while others are used. */
    a = malloc(10); b = malloc(7); c = malloc(1);
    number(a != 0 && b != 0 && c != 0);
    number(apart(a, 10, b, 7) && apart(a, 10, c, 1) && apart(b, 7, c, 1));
    fill(a, 10, 1); fill(b, 7, 50); fill(c, 1, 99);
    number(holds(a, 10, 1) && holds(b, 7, 50) && holds(c, 1, 99));
    /* Freed blocks come back: many more rounds than the heap holds, freed in changing orders
       (the free neighbours must be joined again for the last, larger request to fit). */
    free(a); free(b); free(c);
    for (round = 0; round < 60; ++round) {
        a = malloc(round % 9 + 1); b = malloc(8); c = malloc((round * 5) % 11 + 1);
        if (!a || !b || !c) { number(-round); break; }
        fill(a, round % 9 + 1, round); fill(b, 8, 3 * round); fill(c, (round * 5) % 11 + 1, 7);
        if (!holds(a, round % 9 + 1, round) || !holds(b, 8, 3 * round)) number(round);
        if (round % 3 == 0) { free(a); free(b); free(c); }
        else if (round % 3 == 1) { free(c); free(b); free(a); }
        else { free(b); free(a); free(c); }
    }
    a = malloc(40);
    number(a != 0);
    free(a);
    /* realloc keeps the contents, growing in place or moving, and shrinking. */
    a = malloc(6); fill(a, 6, 20);
    b = realloc(a, 12); number(b != 0 && holds(b, 6, 20));
    fill(b, 12, 30); c = malloc(4); fill(c, 4, 40);
    d = realloc(b, 20); number(d != 0 && holds(d, 12, 30) && holds(c, 4, 40));
    b = realloc(d, 3); number(b != 0 && holds(b, 3, 30));
    free(b); free(c);
    number(realloc(0, 5) != 0);
    /* calloc zeroes (over a block that held data) and refuses a product beyond size_t. */
    a = malloc(16); fill(a, 16, 1); free(a);
    a = calloc(4, 4); zero = a != 0;
    for (i = 0; zero && i < 16; ++i) zero = a[i] == 0;
    number(zero);
    free(a);
    number(calloc((size_t)-1, 3) == 0);
    number(malloc((size_t)-1) == 0);
    free(0);
    return 0;
}
)";

class QuillcHeapRun : public QuillcProgramRun {};

TEST_P(QuillcHeapRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) { ExpectPrintsWhatTheHostPrints(); }

INSTANTIATE_TEST_SUITE_P(Programs, QuillcHeapRun,
                         ::testing::ValuesIn(RunCases({{"Heap", kProgram}}, {2, 9}, {"ss", "sl"})), RunCaseName);

}  // namespace

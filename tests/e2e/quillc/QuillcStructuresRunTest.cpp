// Structures, generic pointers and bit fields run in the simulator at -z2 and -z9, with both
// data models, on the sam8 and the reduced core sam8xri (and on the two-page core sam8x, whose
// stores through a generic pointer set the destination page its own way), with the large code
// model where the core has it. What each prints must be what the host's build of the same
// source prints; the target's keywords are defined away for the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

// The target's memory keywords and code-model macro, which the host does not know (its
// model is the small one).
const std::string kKeywords = "#ifdef __QUILLC__\n"
                              "#pragma language=extended\n"
                              "#else\n"
                              "#define __generic\n"
                              "#define __near\n"
                              "#define __tiny\n"
                              "#define __tinyp\n"
                              "#define __code\n"
                              "#define __CODE_MODEL__ 0\n"
                              "#endif\n";

const std::vector<RunProgram> kPrograms = {
    // Structure assignment between variables of the register file, external data and code
    // memory, directly and through pointers of each memory (the paged pointer's included), of
    // two to three hundred bytes, nested and holding arrays; structures as arguments pushed from
    // every memory (to a definition without prototype too) and as results, kept, dropped and read.
    {"StructureCopies",
     "struct trio { char a, b, c; };\n"
     "struct rec { char v[6]; long l; char tag; };\n"
     "struct nest { struct trio t; char s[3]; struct trio u; };\n"
     "struct huge { char c[300]; int last; };\n"
     "struct duo { char x, y; };\n"
     "struct rec r1, r2;\n"
     "struct rec __tiny t1, t2;\n"
     "struct rec __near n1, n2;\n"
     "struct huge __near h1, h2;\n"
     "#if __CODE_MODEL__\n"
     "/* The large code model's stack lies in external data, with room for a large argument. */\n"
     "long sumhuge(struct huge h) { long s = h.last; int i; for (i = 0; i < 300; i++) s += h.c[i];\n"
     "    return s; }\n"
     "#endif\n"
     "const struct rec __code c1 = {{1, 2, 3, 4, 5, 6}, 70000L, 9};\n"
     "struct trio q1;\n"
     "struct nest m1, m2;\n"
     "void show(struct rec r) { number(r.v[0]); number(r.v[5]); number(r.l); number(r.tag); }\n"
     "struct rec mkrec(char base, long l) {\n"
     "    struct rec r; int i;\n"
     "    for (i = 0; i < 6; i++) r.v[i] = base + i;\n"
     "    r.l = l; r.tag = base;\n"
     "    return r;\n"
     "}\n"
     "long sumrec(struct rec r) { long s = r.l + r.tag; int i; for (i = 0; i < 6; i++) s += r.v[i];\n"
     "    return s; }\n"
     "struct rec bump(struct rec r) { r.l += 1; r.v[0] += 1; return r; }\n"
     "struct trio swap3(struct trio t) { struct trio u; u.a = t.c; u.b = t.b; u.c = t.a; return u; }\n"
     "struct nest mknest(struct trio t) { struct nest n; n.t = t; n.u = swap3(t); n.s[0] = 7; n.s[1] = 8;\n"
     "    n.s[2] = 9; return n; }\n"
     "struct duo flip(struct duo d) { struct duo e; e.x = d.y; e.y = d.x; return e; }\n"
     "long first(r) struct rec r; { return r.l + r.v[1]; }\n"
     "void tiny2near(struct rec __near *d, struct rec __tiny *s) { *d = *s; }\n"
     "void near2tiny(struct rec __tiny *d, struct rec __near *s) { *d = *s; }\n"
     "void code2near(struct rec __near *d, const struct rec __code *s) { *d = *s; }\n"
     "void code2tiny(struct rec __tiny *d, const struct rec __code *s) { *d = *s; }\n"
     "void paged(struct rec __tinyp *p, struct rec __tinyp *q) {\n"
     "    number(sumrec(*p)); r2 = *p; show(r2); n2 = *p; show(n2); *p = n1; show(t1); *p = c1; show(t1);\n"
     "    t2 = r1; t2.tag = 44; *p = t2; show(t1); t1.l = 5; t2 = *p; show(t2); t1.tag = 55; *q = *p;\n"
     "        show(t2);\n"
     "}\n"
     "void results(void) {\n"
     "    r1 = mkrec(10, 100000L); show(r1);\n"
     "    n1 = mkrec(20, -5L); show(n1);\n"
     "    t1 = bump(n1); show(t1);\n"
     "    number(sumrec(r1)); number(sumrec(n1)); number(sumrec(c1));\n"
     "    q1.a = 1; q1.b = 2; q1.c = 3; m1 = mknest(q1); m2 = m1;\n"
     "    number(m2.t.a); number(m2.u.a); number(m2.s[2]); number(m2.u.c);\n"
     "    { struct duo d; d.x = 1; d.y = 2; number(flip(d).x); }\n"
     "    mkrec(3, 4L); number(first(r1)); number(mkrec(5, 6L).tag);\n"
     "}\n"
     "void copies(void) {\n"
     "    struct rec local;\n"
     "    local = r1; local.tag = 33; r2 = local; show(r2);\n"
     "    tiny2near(&n2, &t1); show(n2);\n"
     "    near2tiny(&t1, &n1); show(t1);\n"
     "    code2near(&n2, &c1); show(n2);\n"
     "    code2tiny(&t1, &c1); show(t1);\n"
     "    n2 = t1; t1 = n1; r1 = n2; show(r1); show(t1);\n"
     "    { int i; for (i = 0; i < 300; i++) h1.c[i] = i; h1.last = -2; }\n"
     "    h2 = h1; number(h2.c[0]); number(h2.c[255]); number(h2.c[299]); number(h2.last);\n"
     "#if __CODE_MODEL__\n"
     "    number(sumhuge(h2));\n"
     "#else\n"
     "    number(33584L);\n"
     "#endif\n"
     "}\n"
     "int main(void) {\n"
     "    results();\n"
     "    copies();\n"
     "    paged(&t1, &t2);\n"
     "    return 0;\n"
     "}\n"},
    // Bit fields signed and unsigned of every width class (char, int and long fields, the
    // sign extended in line or by the runtime's routines), each at the start of its unit:
    // written, read, compound assignments, increments, the value of an assignment, conditions.
    {"BitFields",
     "struct bits {\n"
     "    signed a:1; int :0; unsigned b:1; int :0; signed c:3; int :0; signed d:7; int :0; signed e:8;\n"
     "        int :0;\n"
     "    signed f:9; int :0; signed g:12; int :0; signed h:15; int :0; unsigned i:12; int :0;\n"
     "        signed j:2; int :0;\n"
     "    signed k:6; int :0; signed m:14; int :0; signed n:10; int :0;\n"
     "};\n"
     "struct lbits {\n"
     "    signed long p:5; long :0; signed long q:12; long :0; signed long r:17; long :0;\n"
     "        signed long s:20; long :0;\n"
     "    signed long t:24; long :0; signed long u:25; long :0; signed long w:31; long :0;\n"
     "        unsigned long x:30; long :0;\n"
     "    signed long y:9; long :0; signed long z:16; long :0; signed long o:27; long :0;\n"
     "};\n"
     "struct cbits { signed char a:2; char :0; signed char b:4; char :0; signed char c:6; char :0;\n"
     "    signed char d:7; };\n"
     "struct cbits gc;\n"
     "struct bits gb;\n"
     "struct bits __near nb;\n"
     "struct lbits gl;\n"
     "int main(void) {\n"
     "    struct bits lb;\n"
     "    int v;\n"
     "    gb.a = 1; gb.b = 1; gb.c = -3; gb.d = 50; gb.e = -100; gb.f = -200; gb.g = 2000; gb.h = -16000;\n"
     "        gb.i = 4000;\n"
     "    gb.j = -2; gb.k = 21; gb.m = -5000; gb.n = 300;\n"
     "    number(gb.a); number(gb.b); number(gb.c); number(gb.d); number(gb.e); number(gb.f);\n"
     "        number(gb.g);\n"
     "    number(gb.h); number(gb.i); number(gb.j); number(gb.k); number(gb.m); number(gb.n);\n"
     "    gl.p = -7; gl.q = 1000; gl.r = -60000L; gl.s = 300000L; gl.t = -4000000L; gl.u = 10000000L;\n"
     "        gl.w = -1000000000L;\n"
     "    gl.x = 1000000000L; gl.y = -100; gl.z = -30000;\n"
     "    number(gl.p); number(gl.q); number(gl.r); number(gl.s); number(gl.t); number(gl.u);\n"
     "        number(gl.w); number(gl.x);\n"
     "    number(gl.y); number(gl.z); gl.o = -50000000L; number(gl.o);\n"
     "    gc.a = -1; gc.b = 6; gc.c = -20; gc.d = -60; number(gc.a); number(gc.b); number(gc.c);\n"
     "        number(gc.d);\n"
     "    for (v = -20; v < 20; v += 7) {\n"
     "        lb.c = v; lb.d = v + v + v + v + v; lb.j = v; lb.k = v + v; nb.f = v + 500; nb.n = v - 500;\n"
     "        number(lb.c); number(lb.d); number(lb.j); number(lb.k); number(nb.f); number(nb.n);\n"
     "    }\n"
     "    gb.c = 3; gb.c += 1; number(gb.c); gb.c++; number(gb.c); number(gb.c--); number(--gb.c);\n"
     "    gb.d = 60; gb.d += 10; number(gb.d); gb.g -= 5000; number(gb.g); gb.k |= 0x30; number(gb.k);\n"
     "        gb.k &= 0x1f; number(gb.k);\n"
     "    gb.k ^= 0x25; number(gb.k);\n"
     "    v = (gb.c = 13); number(v); number(gb.j = 5); number(gb.a = 0);\n"
     "    gb.a = 1; if (gb.a) number(1); gb.a = 0; if (!gb.a) number(2); gb.b = 1; number(gb.b ? 3 : 4);\n"
     "    v = 0; gb.c = 3; while (gb.c) { gb.c--; v++; } number(v);\n"
     "    { struct bits *p = &gb; p->h = 1234; p->h += p->m; number(p->h); }\n"
     "    return 0;\n"
     "}\n"},
    // Bit fields packed side by side in int and long words, at every position: written, read,
    // compound assignments and shifts, increments, the value of an assignment, conditions, the
    // promotion of an unsigned field narrower than int (to int, and not when cast), and
    // structures of them passed, returned and copied.
    {"PackedBitFields",
     "struct packed {\n"
     "    unsigned a:1; signed b:1; unsigned c:3; signed d:3; unsigned e:8;\n"
     "    signed f:5; unsigned g:7; signed h:4;\n"
     "    signed i:9; signed j:7;\n"
     "};\n"
     "struct lpacked { signed long p:20; unsigned long q:12; signed long r:7; unsigned long s:25; };\n"
     "struct packed gp;\n"
     "struct packed __near np;\n"
     "struct lpacked gl;\n"
     "struct packed twice(struct packed x) { x.c += x.c; x.f = -x.f; x.i += 3; return x; }\n"
     "int main(void) {\n"
     "    struct packed lp;\n"
     "    int v;\n"
     "    gp.a = 1; gp.b = 1; gp.c = 5; gp.d = -3; gp.e = 200; gp.f = -9; gp.g = 100; gp.h = -8;\n"
     "    gp.i = -200; gp.j = 50;\n"
     "    number(gp.a); number(gp.b); number(gp.c); number(gp.d); number(gp.e); number(gp.f);\n"
     "    number(gp.g); number(gp.h); number(gp.i); number(gp.j);\n"
     "    gl.p = -300000L; gl.q = 4000; gl.r = -60; gl.s = 10000000L;\n"
     "    number(gl.p); number(gl.q); number(gl.r); number(gl.s);\n"
     "    for (v = -20; v < 20; v += 7) {\n"
     "        lp.d = v; lp.i = v + v + v; lp.h = v; np.f = v; np.j = v - 30;\n"
     "        number(lp.d); number(lp.i); number(lp.h); number(np.f); number(np.j);\n"
     "    }\n"
     "    gp.g += 30; number(gp.g); gp.g++; number(gp.g); number(gp.h--); number(++gp.d);\n"
     "    gp.e |= 0x0F; number(gp.e); gp.e &= 0xF3; number(gp.e); gp.e ^= 0x81; number(gp.e);\n"
     "    gp.j -= 100; number(gp.j); gl.p += 7; number(gl.p); gl.s >>= 3; number(gl.s);\n"
     "    v = (gp.c = 13); number(v); number(gp.h = 9); number(gp.b = 0);\n"
     "    if (gp.a) number(1); gp.a = 0; if (!gp.a) number(2); number(gp.c ? 3 : 4);\n"
     "    v = 0; gp.c = 6; while (gp.c) { gp.c--; v++; } number(v);\n"
     "    /* An unsigned field narrower than int promotes to int; cast to unsigned int it stays so. */\n"
     "    number(gp.c - 100 < 0); number((unsigned int) gp.c - 100 < 0); number(gp.e - 300 < 0);\n"
     "    lp = twice(gp); number(lp.c); number(lp.f); number(lp.i); number(lp.g);\n"
     "    np = lp; number(np.f); number(np.e);\n"
     "    return 0;\n"
     "}\n"},
    // Structure copies through generic pointers from and to the register file, a paged pointer,
    // external data and code memory, and from one generic pointer to another, of ten and three
    // hundred bytes.
    {"GenericCopies",
     "struct rec { char v[6]; long l; char tag; };\n"
     "struct rec __tiny t1, t2;\n"
     "struct rec __near n1, n2;\n"
     "const struct rec __code c1 = {{1, 2, 3, 4, 5, 6}, 70000L, 9};\n"
     "struct rec __tiny t3;\n"
     "struct big { char c[300]; int last; };\n"
     "struct big __near b1, b2;\n"
     "void show(struct rec r) { number(r.v[0]); number(r.v[5]); number(r.l); number(r.tag); }\n"
     "void fill(struct rec __tiny *r, char base) {\n"
     "    int i;\n"
     "    for (i = 0; i < 6; i++) r->v[i] = base + i;\n"
     "    r->l = base + 100000L; r->tag = base;\n"
     "}\n"
     "const struct rec __generic *gs;\n"
     "struct rec __generic *gd;\n"
     "struct big __generic *bd;\n"
     "const struct big __generic *bs;\n"
     "void fromgeneric(void) {\n"
     "    const struct rec __generic *g = gs;\n"
     "    struct rec __tinyp *p = &t3;\n"
     "    t2 = *g; show(t2); n2 = *g; show(n2); *p = *g; show(t3);\n"
     "}\n"
     "void togeneric(struct rec __tinyp *p) {\n"
     "    struct rec __generic *g = gd;\n"
     "    *g = t1; show(*g); *g = n1; show(*g); *g = c1; show(*g); *g = *p; show(*g);\n"
     "}\n"
     "void generic2(void) { *gd = *gs; }\n"
     "void big2(void) { *bd = *bs; }\n"
     "int main(void) {\n"
     "    int i;\n"
     "    fill(&t1, 10); n1 = t1; n1.tag = 20; fill(&t3, 30);\n"
     "    gs = &t1; fromgeneric(); gs = &n1; fromgeneric(); gs = &c1; fromgeneric();\n"
     "    gd = &t2; togeneric(&t3); gd = &n2; togeneric(&t3);\n"
     "    fill(&t3, 40); gd = &n2; gs = &t3; generic2(); show(n2);\n"
     "    gd = &t2; gs = &n1; generic2(); show(t2);\n"
     "    gs = &c1; generic2(); show(t2); fill(&t1, 50); gs = &t1; generic2(); show(t2);\n"
     "    for (i = 0; i < 300; i++) b1.c[i] = i;\n"
     "    b1.last = -3; bd = &b2; bs = &b1; big2(); number(b2.c[0]); number(b2.c[299]); number(b2.last);\n"
     "    return 0;\n"
     "}\n"},
    // Loads and stores of every size through generic pointers into the register file and
    // external data, a generic pointer read through a generic pointer, and the pointers'
    // comparisons and offsets.
    {"GenericPointers",
     "char __generic *p; char __tiny c; char __near n;\n"
     "int __near ni; long __near nl; int __tiny ti; long __tiny tl;\n"
     "char __generic * __near gp; char __generic *gq;\n"
     "char __near arr[4];\n"
     "int main(void) {\n"
     "    c = 5; n = 9;\n"
     "    p = &c; number(*p); *p = 3; number(c);\n"
     "    p = &n; number(*p); *p = 4; number(n);\n"
     "    ni = 0x123; ti = 0x456; nl = 0x70000321L; tl = 0x10000654L;\n"
     "    { int __generic *ip = &ni; number(*ip); *ip = 0x221; number(ni); ip = &ti; number(*ip);\n"
     "      *ip = 0x332; number(ti); }\n"
     "    { long __generic *lp = &nl; number(*lp); *lp = 0x20000543L; number(nl); lp = &tl; number(*lp);\n"
     "      *lp = -0x30000765L; number(tl); }\n"
     "    gp = &c; gq = gp; number(*gq);\n"
     "    { char __generic * __generic *pp = &gp; number(**pp); *pp = &n; number(*gp); }\n"
     "    arr[0] = 1; arr[1] = 2; arr[2] = 3; arr[3] = 4; p = arr;\n"
     "    p += 3; number(*p); p -= 2; number(*p); number(p - (char __generic *)arr);\n"
     "    number(p == gp); number(p != gp); gp = arr + 1; number(p == gp); number(p > (char __generic *)arr);\n"
     "    p = 0; number(p == 0); if (p) number(7); p = &c; if (p) number(8);\n"
     "    return 0;\n"
     "}\n"},
    // Generic pointers as parameters (on the stack, among char, int and long ones in registers
    // and behind arguments that filled the registers; moved on, written through their address,
    // to a definition without prototype, among variable arguments and inside a structure) and
    // as results, to every memory, and through function pointers.
    {"GenericParameters",
     "#include <stdarg.h>\n"
     "char __tiny c1; char __near n1; int __near ni; int __tiny ti; long __near nl;\n"
     "const char __code k1 = 42;\n"
     "char __near arr[4];\n"
     "void set(char __generic *p, char v) { *p = v; }\n"
     "char get(const char __generic *p) { return *p; }\n"
     "char __generic *pick(char __generic *a, char __generic *b, int which) { return which ? a : b; }\n"
     "char __generic *advance(char __generic *p, int by) { return p + by; }\n"
     "long mix(char a, int __generic *ip, long l, char __generic *cp, int i, long __generic *lp, char z) {\n"
     "    *cp += a; *ip -= i; return a + *ip + l + *cp + i + *lp + z;\n"
     "}\n"
     "int many(char a, char b, int c, long d, long e, int f, int g, char __generic *p, char h, char i) {\n"
     "    return a + b + c + (int)d + (int)e + f + g + *p + h + i;\n"
     "}\n"
     "int same(char __generic *p, char __generic *q) { return p == q; }\n"
     "char __generic *gp;\n"
     "int count(const char __generic *p, int n) { int s = 0; while (n--) s += *p++; return s; }\n"
     "int viaaddr(char __generic *p) { char __generic * __generic *q = &p; *q += 1; return *p; }\n"
     "int old(p, n) char __generic *p; int n; { return p[n]; }\n"
     "/* Variable arguments need a stack that data pointers reach: the register file of the small\n"
     "   code model with the small data model, external data of the large one with the large; the\n"
     "   other models take the arguments declared. */\n"
     "#if __CODE_MODEL__ == __DATA_MODEL__\n"
     "int va(int n, ...) {\n"
     "    va_list ap; int s = 0; va_start(ap, n);\n"
     "    while (n--) { char __generic *p = va_arg(ap, char __generic *); s = s * 10 + *p; }\n"
     "    va_end(ap); return s;\n"
     "}\n"
     "#else\n"
     "int va(int n, const char __generic *a, char __generic *b, char __generic *c) {\n"
     "    return (*a * 10 + *b) * 10 + *c;\n"
     "}\n"
     "#endif\n"
     "struct holder { char __generic *p; int k; };\n"
     "int fromstruct(struct holder h) { return h.p[h.k]; }\n"
     "void (*setter)(char __generic *, char) = set;\n"
     "char __generic *(*picker)(char __generic *, char __generic *, int) = pick;\n"
     "int main(void) {\n"
     "    set(&c1, 5); number(c1); set(&n1, 7); number(n1);\n"
     "    number(get(&c1)); number(get(&n1)); number(get(&k1));\n"
     "    number(*pick(&c1, &n1, 0)); number(*pick(&c1, &n1, 1));\n"
     "    arr[0] = 1; arr[1] = 2; arr[2] = 3; arr[3] = 4;\n"
     "    number(*advance(arr, 3)); number(get(advance(advance(arr, 3), -2)));\n"
     "    ni = 1000; ti = 2000; nl = 100000L;\n"
     "    number(mix(3, &ni, 70000L, &c1, 10, &nl, 9)); number(ni); number(c1);\n"
     "    number(mix(-4, &ti, -5L, &n1, -20, &nl, 1)); number(ti); number(n1);\n"
     "    number(many(1, 2, 300, 4000L, -7L, 5, 6, &n1, 8, 9));\n"
     "    number(same(&c1, &c1)); number(same(&c1, &n1)); number(same(arr, arr + 0));\n"
     "    setter(&c1, 11); number(c1); setter(arr + 1, 12); number(arr[1]);\n"
     "    number(*picker(&c1, arr, 0)); number(*picker(&c1, arr, 1));\n"
     "    number(count(arr, 4)); number(count(&k1, 1)); number(viaaddr(arr)); \n"
     "    /* Without a prototype nothing converts the arguments to generic pointers. */\n"
     "    gp = arr; number(old(gp, 2));\n"
     "    number(va(3, (const char __generic *)&k1, (char __generic *)arr, (char __generic *)&c1)); { struct holder h; "
     "h.p = arr; h.k = 3; number(fromstruct(h)); }\n"
     "    return 0;\n"
     "}\n"},
    // Structures whose value nothing uses: the left operands of commas in tests and values,
    // read directly, through a pointer and as a call's result (the call stays for its effect).
    {"UnusedStructureValues", "struct pair { long a; long b; };\n"
                              "struct pair p = {1, 2};\n"
                              "struct pair __near q;\n"
                              "int x = 3;\n"
                              "struct pair get(void) { x = x + 1; return p; }\n"
                              "int main(void) {\n"
                              "    struct pair *pp = &p;\n"
                              "    long n = 0;\n"
                              "    if ((p, x) && x) n = n + 1;\n"
                              "    if ((p, 0) && 0) n = n + 10;\n"
                              "    n = (q, p, n + 100);\n"
                              "    if ((get(), x) == 4) n = n + 1000;\n"
                              "    if ((*pp, x) || (q, 0)) n = n + 10000;\n"
                              "    number(n); number(x);\n"
                              "    return 0;\n"
                              "}\n"},
};

struct Setting {
    const char* core;
    const char* models;  // code model, data model
    int level;
};

const Setting kSettings[] = {
    {"sam8", "ss", 2},    {"sam8", "ss", 9},  {"sam8xri", "ss", 2}, {"sam8xri", "ss", 9},
    {"sam8x", "ss", 2},   {"sam8x", "sl", 9}, {"sam8", "sl", 2},    {"sam8", "sl", 9},
    {"sam8xri", "sl", 9}, {"sam8", "ll", 2},  {"sam8", "ls", 9},
};

std::vector<RunCase> Cases() {
    std::vector<RunCase> cases;
    for (const RunProgram& program : kPrograms)
        for (const Setting& setting : kSettings) cases.push_back({program, setting.level, {setting.core, ""}, setting.models});
    return cases;
}

class QuillcStructuresRun : public QuillcProgramRun {
protected:
    void ExpectPrintsWhatTheHostPrints() const {
        const RunCase& c = GetParam();
        ::ExpectPrintsWhatTheHostPrints(box_, kKeywords + c.program.source, c.level, c.core, c.models);
    }
};

TEST_P(QuillcStructuresRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) { ExpectPrintsWhatTheHostPrints(); }

INSTANTIATE_TEST_SUITE_P(Programs, QuillcStructuresRun, ::testing::ValuesIn(Cases()), RunCaseName);

}  // namespace

// The rewrites of the instruction graphs in quillc's output: small C functions whose assembler
// file at -z9 shows each one, reassembled by quilla to the object's bytes; at -z2 the code keeps
// its first form.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

std::string Function(const std::string& text, const std::string& name) {
    const std::size_t start = text.find("\n" + name + ":\n");
    if (start == std::string::npos) return std::string();
    const std::size_t end = text.find("RET", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

struct Rewrite {
    const char* function;
    const char* before;  // in the -z2 code
    const char* after;   // in the -z9 code, where `before` is gone
};

TEST(QuillcSmallCode, TheGraphPassesRewriteWhatTheAnalysesKnow) {
    QuillcSandbox box;
    box.Write("u.c", "unsigned char g;\n"
                     // Only the zero flag of the comparison is used.
                     "void zero(unsigned char x) { if (x) g = 3; }\n"
                     // A single-bit mask on a register.
                     "unsigned char setbit(unsigned char x) { return x | 0x10; }\n"
                     "int sum(const int *p, unsigned char n) { int s = 0; while (n--) s += *p++; return s; }\n");
    const Rewrite rewrites[] = {
        {"zero", "CP        R15,#0", "OR        R15,R15"},
        // The byte's or is done in the byte (the promotion to int changes no bit of the result).
        {"setbit", "OR        R15,#16", "BITS      R15.4"},
        // The page is known to be 0 on every path: none of its clearings is needed.
        {"zero", "CLR       0xDF", nullptr},
    };
    for (const char* core : {"sam8", "sam8xri"}) {
        const auto high =
            box.Tool("quillc", {"-z9", std::string("--core=") + core, "u.c", "-o", "u.r18", "-la", "u.s18"});
        ASSERT_EQ(high.code, 0) << high.out;
        const std::string optimized = box.Read("u.s18");
        ExpectReassemblesToTheObjectsCode(box, "u.s18", "u.r18", core);
        const auto low =
            box.Tool("quillc", {"-z2", std::string("--core=") + core, "u.c", "-o", "l.r18", "-la", "l.s18"});
        ASSERT_EQ(low.code, 0) << low.out;
        const std::string plain = box.Read("l.s18");
        // A bank or page selection never follows one of its own kind.
        std::istringstream lines(optimized);
        std::string previous;
        for (std::string line; std::getline(lines, line); previous = line)
            if (line.find("SB0") != std::string::npos || line.find("CLR       0xDF") != std::string::npos)
                EXPECT_NE(line, previous) << core << "\n" << optimized;
        for (const Rewrite& r : rewrites) {
            // The sam8xri family clears the page with an AND and has no bit rewrites of masks.
            if (std::string(core) == "sam8xri" && std::string(r.before) != "CP        R15,#0") continue;
            const std::string f = Function(optimized, r.function);
            ASSERT_FALSE(f.empty()) << optimized;
            EXPECT_NE(Function(plain, r.function).find(r.before), std::string::npos) << plain;
            EXPECT_EQ(f.find(r.before), std::string::npos) << core << "\n" << f;
            if (r.after != nullptr) EXPECT_NE(f.find(r.after), std::string::npos) << core << "\n" << f;
        }
    }
}

// The code of a function in an assembler file: from its label to the next segment or the end.
std::string Body(const std::string& text, const std::string& name) {
    const std::size_t start = text.find("\n" + name + ":\n");
    if (start == std::string::npos) return std::string();
    const std::size_t end = std::min(text.find("RSEG", start), text.find("\n        END", start));
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(QuillcSmallCode, TheBranchCleanUpEndsPathsWhereTheyReturn) {
    // A jump to a return becomes the return; a call of a library routine right before the
    // return becomes a jump to it, where the data-flow passes left nothing between them; -z3
    // and below keep the jumps.
    QuillcSandbox box;
    box.Write("b.c", "int pick(int a, int b) { if (a > b) return a - b; else if (a == b) return 0; return b - a; }\n"
                     "long mul(long a, long b) { return a * b; }\n");
    for (const char* core : {"sam8", "sam8xri"}) {
        for (const char* level : {"-z3", "-z9", "-s9"}) {
            const auto run =
                box.Tool("quillc", {level, std::string("--core=") + core, "b.c", "-o", "b.r18", "-la", "b.s18"});
            ASSERT_EQ(run.code, 0) << run.out;
            const std::string text = box.Read("b.s18");
            ExpectReassemblesToTheObjectsCode(box, "b.s18", "b.r18", core);
            const std::string pick = Body(text, "pick");
            const std::string mul = Body(text, "mul");
            ASSERT_FALSE(pick.empty() || mul.empty()) << text;
            const bool cleaned = std::string(level) != "-z3";
            // An unconditional jump stands as "JR" followed directly by its label.
            EXPECT_EQ(pick.find("JR        ??") == std::string::npos, cleaned) << core << " " << level << "\n" << pick;
            EXPECT_EQ(mul.find("JP        ?L_MUL_L03") != std::string::npos, cleaned) << core << " " << level << "\n"
                                                                                      << mul;
            EXPECT_EQ(mul.find("CALL") == std::string::npos, cleaned) << core << " " << level << "\n" << mul;
        }
    }
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

TEST(QuillcSmallCode, AssignmentsOfFieldsOfOneWordReadAndWriteItOnce) {
    // Above -z3 the three stores of the word through q merge into one: one read of the word,
    // one write of it; at -z2 each assignment reads and writes it.
    QuillcSandbox box;
    box.Write("f.c", "struct S { unsigned a : 3; unsigned b : 5; };\n"
                     "void fields(struct S *q) { q->a = 0; q->b = 31; q->a = 5; }\n");
    for (const char* core : {"sam8", "sam8xri"}) {
        for (const char* level : {"-z2", "-z9", "-s9"}) {
            const auto run =
                box.Tool("quillc", {level, std::string("--core=") + core, "f.c", "-o", "f.r18", "-la", "f.s18"});
            ASSERT_EQ(run.code, 0) << run.out;
            const std::string text = box.Read("f.s18");
            ExpectReassemblesToTheObjectsCode(box, "f.s18", "f.r18", core);
            const std::string fields = Body(text, "fields");
            const std::size_t copies = std::string(level) == "-z2" ? 3 : 1;
            EXPECT_EQ(Count(fields, "LD        R12,@R15"), copies) << core << " " << level << "\n" << fields;
            EXPECT_EQ(Count(fields, "LD        @R15,R12"), copies) << core << " " << level << "\n" << fields;
        }
    }
}

TEST(QuillcSmallCode, IdenticalTailsOfAFunctionAreKeptOnce) {
    // The code both arms of an if end with, and two equal returning tails, stand once from
    // -z7 on: the other copy jumps into it. -z6 keeps both copies.
    QuillcSandbox box;
    box.Write("t.c", "unsigned char g, h, k;\n"
                     "void two(unsigned char x) { if (x) { g = 1; h = 2; k = 3; } else { g = 5; h = 2; k = 3; } }\n"
                     "unsigned char sel(unsigned char a) {\n"
                     "  if (a > 3) { g = 7; h = a; k = 1; return a; }\n"
                     "  g = 9; h = a; k = 1; return a;\n"
                     "}\n");
    for (const char* core : {"sam8", "sam8xri"}) {
        // With -r the call-frame records of the factored code reassemble to the object's.
        for (const std::vector<std::string> options :
             {std::vector<std::string>{"-z6"}, {"-z9"}, {"-s9"}, {"-z9", "-r"}, {"-s9", "-r"}}) {
            std::vector<std::string> arguments = options;
            arguments.insert(arguments.end(), {std::string("--core=") + core, "t.c", "-o", "t.r18", "-la", "t.s18"});
            const auto run = box.Tool("quillc", arguments);
            ASSERT_EQ(run.code, 0) << run.out;
            const std::string text = box.Read("t.s18");
            ExpectReassemblesToTheObjectsCode(box, "t.s18", "t.r18", core);
            const std::string level = options.front() + (options.size() > 1 ? " -r" : "");
            EXPECT_EQ(options.size() > 1, text.find("CFI Function sel") != std::string::npos) << text;
            const std::size_t copies = options.front() == "-z6" ? 2 : 1;
            EXPECT_EQ(Count(Body(text, "two"), "LD        LOW(h),#2"), copies) << core << " " << level << "\n" << text;
            EXPECT_EQ(Count(Body(text, "sel"), "LD        LOW(k),#1"), copies) << core << " " << level << "\n" << text;
            EXPECT_EQ(Count(Body(text, "sel"), "RET"), copies) << core << " " << level << "\n" << text;
        }
    }
}

TEST(QuillcSmallCode, RepeatedSequencesAreCalledAsLocalSubroutines) {
    // From -z7 on a sequence that stands in several places of a public function, or of the
    // static functions of a segment, is kept once in a "?Subroutine" ending in RET, and each
    // place calls it (a later copy that matches only its end calls a label inside it); a call
    // right before the return becomes a jump. Each call returns to a "CrossCallReturnLabel"
    // right after it, which the subroutine's return names for that caller (a jump into the
    // subroutine returns to the function's own caller and has none). The program prints what
    // the host's build prints. The static functions come before the public one, whose graph is
    // placed first: the assembler file and the object order the parts alike.
    const std::string publics = "unsigned char g, h, k, m, n;\n"
                                "extern void (*volatile stores[3])(unsigned char);\n"
                                "void f(unsigned char x) {\n"
                                "    if (x) { h = 2; k = 3; m = 4; n = 5; g = 7; }\n"
                                "    g = x ^ 6; h = 2; k = 3; m = 4; n = 5;\n"
                                "}\n";
    const std::string statics = "static void s3(unsigned char x) { k = 3; m = 4; n = 5; g = x ^ 9; }\n"
                                "static void s1(unsigned char x) { g = x; h = 2; k = 3; m = 4; n = 5; g = 1; }\n"
                                "static void s2(unsigned char x) { g = x + 3; h = 2; k = 3; m = 4; n = 5; g = 2; }\n"
                                "void (*volatile stores[3])(unsigned char) = {s1, s2, s3};\n";
    const std::string source = "unsigned char g, h, k, m, n;\n" + statics + publics.substr(publics.find("extern"));
    const std::string program =
        publics +
        "int main(void) {\n"
        "    unsigned char i;\n"
        "    for (i = 0; i < 2; i++) { h = k = m = n = 0; f(i * 3); number(g); number(h + k + m + n); }\n"
        "    for (i = 0; i < 3; i++) { h = k = m = n = 0; stores[i](i + 10); number(g); number(h * k * m * n); }\n"
        "    return 0;\n"
        "}\n" +
        statics;
    QuillcSandbox box;
    box.Write("c.c", source);
    for (const RunCore& core : kRunCores) {
        for (const char* level : {"-z6", "-z9", "-s9"}) {
            const auto run =
                box.Tool("quillc", {level, std::string("--core=") + core.core, "c.c", "-o", "c.r18", "-la", "c.s18"});
            ASSERT_EQ(run.code, 0) << run.out;
            const std::string text = box.Read("c.s18");
            ExpectReassemblesToTheObjectsCode(box, "c.s18", "c.r18", core.core);
            const std::string where = std::string(core.core) + " " + level + "\n" + text;
            const bool called = std::string(level) != "-z6";
            EXPECT_EQ(Count(text, "LD        LOW(`n`),#5"), called ? 2u : 5u) << where;
            EXPECT_EQ(Count(Body(text, "f"), "CALL      ??Subroutine"), called ? 1u : 0u) << where;
            EXPECT_EQ(Count(Body(text, "f"), "JP        ??Subroutine"), called ? 1u : 0u) << where;
            for (const char* function : {"s1", "s2", "s3"})
                EXPECT_EQ(Count(Body(text, function), "CALL      ??Subroutine"), called ? 1u : 0u)
                    << function << " " << where;
            // s3 lacks the stores to g and h: it calls a label inside the subroutine.
            if (called) EXPECT_EQ(Body(text, "s3").find("CALL      ??Subroutine1\n"), std::string::npos) << where;
            std::size_t calls = 0;
            for (std::size_t at = text.find("CALL      ??Subroutine"); at != std::string::npos;
                 at = text.find("CALL      ??Subroutine", at + 1), ++calls)
                EXPECT_EQ(text.compare(text.find('\n', at) + 1, 22, "??CrossCallReturnLabel"), 0) << where;
            EXPECT_EQ(Count(text, "??CrossCallReturnLabel"), calls) << where;
            EXPECT_EQ(calls, called ? 4u : 0u) << where;
        }
        for (int level : {2, 9, kSpeedLevel + 9}) ExpectPrintsWhatTheHostPrints(box, program, level, core);
    }
}

}  // namespace

TEST(QuillcSmallCode, EqualTailsOfFunctionsShareOneSubroutine) {
    // Static functions of one segment that end alike jump into one "?Subroutine" holding the
    // tail once, from -z7 on; the function laid out right before it falls into it. With -r the
    // code of a statement stays in its function: only the epilogue after the last call is
    // shared, and the subroutine has a call-frame block of its own. -z6 keeps every copy.
    QuillcSandbox box;
    box.Write("t.c", "unsigned char g, h, k, m;\n"
                     "static void a(unsigned char x) { g = x; h = 2; k = 3; m = 4; }\n"
                     "static void b(unsigned char x) { g = x + 1; h = 2; k = 3; m = 4; }\n"
                     "static void c(unsigned char x) { g = x ^ 5; h = 2; k = 3; m = 4; }\n"
                     "int out(int v);\n"
                     "static int d(int x) { int y = out(x); return out(y + x) + y; }\n"
                     "static int e(int x) { int y = out(x + 1); return out(y - x) + y; }\n"
                     "void (*volatile stores[3])(unsigned char) = {a, b, c};\n"
                     "int (*volatile calls[2])(int) = {d, e};\n");
    for (const char* core : {"sam8", "sam8xri"}) {
        for (const std::vector<std::string> options :
             {std::vector<std::string>{"-z6"}, {"-z9"}, {"-s9"}, {"-z9", "-r"}, {"-s9", "-r"}}) {
            std::vector<std::string> arguments = options;
            arguments.insert(arguments.end(), {std::string("--core=") + core, "t.c", "-o", "t.r18", "-la", "t.s18"});
            const auto run = box.Tool("quillc", arguments);
            ASSERT_EQ(run.code, 0) << run.out;
            const std::string text = box.Read("t.s18");
            ExpectReassemblesToTheObjectsCode(box, "t.s18", "t.r18", core);
            const std::string level = std::string(core) + " " + options.front() + (options.size() > 1 ? " -r" : "");
            const bool shared = options.front() != "-z6";
            const bool debug = options.size() > 1;
            EXPECT_EQ(Count(text, "LD        LOW(m),#4"), shared && !debug ? 1u : 3u) << level << "\n" << text;
            EXPECT_EQ(Count(text, "POP       R9"), shared ? 1u : 2u) << level << "\n" << text;
            EXPECT_EQ(Count(text, "RET"), shared ? (debug ? 4u : 2u) : 5u) << level << "\n" << text;
            EXPECT_EQ(text.find("??Subroutine") != std::string::npos, shared) << level << "\n" << text;
            if (shared) EXPECT_NE(text.find("; // Fall through to label ??Subroutine"), std::string::npos) << level;
            // The block of the subroutine names no function: it is none.
            if (shared && debug)
                EXPECT_NE(text.find("??Subroutine0:\n        CFI Block"), std::string::npos) << level << "\n" << text;
        }
    }
}

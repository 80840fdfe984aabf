// The target's declaration checks: where a location address, a segment name and an interrupt
// vector are allowed, what an interrupt function may take and return, and that a named segment
// holds one kind of thing in one memory. Each refusal is the back end's message at the
// declaration, followed by the front end's "illegal declaration", and nothing is written.
#include <gtest/gtest.h>

#include <string>

#include "QuillcRun.h"

namespace {

TEST(QuillcDeclarationChecks, RefuseWhatTheTargetCannotPlaceOrCall) {
    struct Case {
        const char* source;
        const char* message;  // the back end's message on line `line`, or null: accepted
        int line;
        bool illegal = true;  // the front end's "illegal declaration" follows
        int times = 1;        // how often the message comes
    };
    const Case cases[] = {
        {"int y @ 0x40;\n",
         "Error[Be012]: location address not allowed (object must have static storage duration and be "
         "const or __no_init)",
         1},
        {"__no_init int y @ 0x40;\nconst int c @ 0x42 = 3;\n", nullptr, 0},
        {"int z @ \"MINE\";\n",
         "Error[Be010]: segment name not allowed (object must have static storage duration and be "
         "const or __no_init)",
         1},
        {"const int a @ \"MINE\" = 1;\nconst int b @ \"MINE\" = 2;\n", nullptr, 0},
        {"const int a @ \"MINE\" = 1;\n__no_init int n @ \"MINE\";\n__no_init int m @ \"MINE\";\n",
         "Error[Be006]: Conflicting attributes for segment \"MINE\"", 2},
        {"__no_init __near int a @ \"MINE\";\n__no_init __tiny int b @ \"MINE\";\n",
         "Error[Be006]: Conflicting attributes for segment \"MINE\"", 2},
        {"__no_init int a @ \"MINE\";\nvoid f(void) @ \"MINE\" { }\n",
         "Error[Be006]: Conflicting attributes for segment \"MINE\"", 2},
        {"void f(void) @ \"FUNCS\" { }\nvoid g(void) @ \"FUNCS\" { }\n", nullptr, 0},
        // A segment pragma naming a segment of other objects is refused each time.
        {"__no_init int n @ \"MINE\";\n#pragma constseg=MINE\nconst int c = 1;\n#pragma constseg=MINE\n",
         "Error[Be006]: Conflicting attributes for segment \"MINE\"", 2, false, 2},
        {"#pragma dataseg=KEPT\n__no_init int n;\n#pragma dataseg=KEPT\n__no_init int m;\n", nullptr, 0},
        {"#pragma vector=4\nvoid h(void) { }\n",
         "Error[Be013]: a vector is only allowed on an interrupt or trap function", 2},
        {"#pragma vector=4\n__interrupt void h(void) { }\n", nullptr, 0},
        {"__interrupt void h(int a) { }\n",
         "Error[Be014]: an interrupt function can not have parameters (implicit or explicit)", 1},
        {"__interrupt int h(void) { return 1; }\n", "Error[Be017]: an interrupt function can only return void", 1},
        {"__interrupt void main(void) { }\n", "Error[Be018]: main can not be interrupt, trap, or monitor", 1},
        // An automatic object's memory is its frame's; what it points to may lie anywhere.
        {"void g(void) {\n    __near int x;\n    x = 1;\n}\n",
         "Error[Be009]: memory attributes not allowed on auto variables or parameters", 2, false},
        {"void g(void) {\n    char * __near r = 0;\n    r = r + 1;\n}\n",
         "Error[Be009]: memory attributes not allowed on auto variables or parameters", 2, false},
        {"__near char n;\nvoid g(void) {\n    __near char *p = &n;\n    char __near *q = p;\n"
         "    static __near char s;\n    *q = s;\n}\n",
         nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        QuillcSandbox box;
        box.Write("d.c", c.source);
        const QuillcResult r = box.Run({"-e", "--no_wrap_diagnostics", "d.c", "--silent"});
        if (c.message == nullptr) {
            EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
            continue;
        }
        const std::string out = r.out + r.err;
        EXPECT_EQ(r.exitCode, 2) << out;
        EXPECT_NE(out.find("\"d.c\"," + std::to_string(c.line) + "  " + c.message + "\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("Error[Pa004]: illegal declaration") != std::string::npos, c.illegal) << out;
        // Reported once per segment however many objects conflict; a pragma at each.
        int times = 0;
        for (std::size_t at = out.find(c.message); at != std::string::npos; at = out.find(c.message, at + 1)) ++times;
        EXPECT_EQ(times, c.times) << out;
        EXPECT_FALSE(box.Exists("d.r18"));
    }
}

}  // namespace

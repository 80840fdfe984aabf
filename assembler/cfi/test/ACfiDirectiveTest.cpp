/*
 * Drives the call-frame directive parser with source lines and checks its two outputs: the
 * messages it reports and the record bytes it hands over. A Session pairs one parser with a fake
 * engine, so state built by earlier lines carries on to later ones within a Session but not
 * between two. Lines only ask for their code position; the bytes appear once Deliver supplies the
 * offsets, so a test feeds its lines first, then delivers, then looks at the insertions. Refusals
 * are mostly tabulated as Case entries run by RunCases, and a last test feeds random lines to look
 * for breakage in odd orders.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ToolUtil/tavroformat/test/TvTestSupport.h"
#include "assembler/cfi/ACfiDirectiveParser.h"
#include "assembler/cfi/test/FakeAcfiAfe.h"

namespace {

// One parser with its own fake engine. Block definitions, open blocks and messages pile up in it,
// so a test that needs a clean start makes a second Session instead of reusing the first.
struct Session {
    // These names pass as function labels in FUNCTION lines. The expected block records hold the
    // index plus one: 5 for main gives 0x06, 6 for other gives 0x07, and a NOFUNCTION block has
    // 0x00 there.
    Session() { afe.functionIndices = {{"main", 5}, {"other", 6}}; }
    // Replaces the fake's current line and parses it, returning whether the parser accepted it. A
    // refused line may still have changed the parser's state, as NamesBlocksAccepted shows.
    bool Line(const std::string& text) {
        afe.SetLine(text);
        return parser.Parse();
    }
    // Every line must be accepted.
    void Lines(const std::vector<std::string>& lines) {
        // A failing ASSERT returns from this helper only, which is why it is void. The remaining
        // lines of the list are then skipped, but the calling test goes on.
        for (const std::string& line : lines)
            ASSERT_TRUE(Line(line)) << line << ": " << (afe.messages.empty() ? "" : afe.messages.back());
    }
    // Members are built in the order of their declaration, so the fake has to stand before the
    // parser that is constructed from it.
    FakeAcfiAfe afe;
    ACfiDirectiveParser parser{afe};
};

// The order in the RESOURCE line numbers the resources from 0: R0 is 0, R1 is 1, SP is 2 and PC is
// 3. Expected bytes in several tests rest on these numbers, so a resource added in front or a
// reordering changes them.
const std::vector<std::string> kNames = {
    "NAMES cfiNames0",
    "STACKFRAME CFA SP DATA",
    "RESOURCE R0:8, R1:8, SP:16, PC:16",
    "ENDNAMES cfiNames0",
};

// The alignments come before the rules because reading a rule fixes the data alignment. SP has no
// line of its own: "CFA SP+2" counts as its setup too. The other three resources, the CFA and the
// return address must each be set before ENDCOMMON is accepted.
const std::vector<std::string> kCommon = {
    "COMMON cfiCommon0 USING cfiNames0",
    "CODEALIGN 1",
    "DATAALIGN 1",
    "RETURNADDRESS PC CODE",
    "CFA SP+2",
    "R0 SAMEVALUE",
    "R1 UNDEFINED",
    "PC FRAME(CFA, -2)",
    "ENDCOMMON cfiCommon0",
};

// Flattens the parts into one list in the order given. That order matters, since a block can only
// refer to names and common blocks defined by earlier lines.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The records of the object format for a hand-written function: names, common and block record
// with the bytes of the call-frame and location-expression encodings.
TEST(ACfiDirectives, WriteTheCallFrameRecordsOfAFunction) {
    // The full path once from lines to bytes: a names block, a common block and a data block with
    // three rules, compared with every byte written out by hand.
    Session s;
    s.Lines(Join({kNames, kCommon}));
    s.Lines({
        "BLOCK cfiBlock0 USING cfiCommon0",
        "FUNCTION main",
        "CFA SP+3",
        "R0 FRAME(CFA, -3)",
        "R1 LOAD(2, DATA, ADD(CFA, LITERAL(-4)))",
        "ENDBLOCK cfiBlock0",
    });
    // Six lines make five requests: BLOCK and FUNCTION together ask for one position, the start of
    // the block. The three rules and ENDBLOCK ask for one each.
    ASSERT_EQ(s.afe.requests.size(), 5u);
    // One offset for each request, in line order. Counted from the start at 0x10, the rules take
    // effect at 2, 2 and 6, and the end at 0x18 makes the block 8 bytes long.
    s.afe.Deliver({0x10, 0x12, 0x12, 0x16, 0x18});
    ASSERT_EQ(s.afe.insertions.size(), 1u);
    // The bytes belong to the statement where the block starts, although they can only be made
    // once the position of ENDBLOCK is known.
    EXPECT_EQ(s.afe.insertions[0].statement, s.afe.requests[0].statement);
    EXPECT_EQ(s.afe.insertions[0].function, std::optional<std::string>("main"));
    // The first block handed over in a module carries its names and common records in front of its
    // own, 29 + 27 + 19 bytes here. The second byte of a record counts what follows it, 0x1B = 27
    // for the names record, so it has to change with any edit to the record's contents.
    const TvBuffer expected = Bytes({
        // names 0: one stack frame on SP (index 2) in DATA; R0, R1 of the default size 8
        0xD4, 0x1B, 0x05, 0x00, 0x01, 0x00, 0x08, 0x01, 0x00, 0x02, 0x02, 0x04, 0xC0, 0x00,
        0x02, 'R', '0', 0x02, 'R', '1', 0x02, 'S', 'P', 0x10, 0x02, 'P', 'C', 0x10, 0x00,
        // common 0: alignments 1, return address PC in CODE, default undefined, names 0;
        // def_cfa SP 2, same_value R0, offset PC 2
        0xD4, 0x19, 0x02, 0x00, 0x01, 0x08, 'N', 'o', 'r', 'v', 'i', 'k', ' ', '2', 0x01, 0x01, 0x03, 0x01,
        0x00, 0x00, 0x0C, 0x02, 0x02, 0x08, 0x00, 0x83, 0x02,
        // block on common 0, 8 bytes, function 5: at 2 def_cfa_offset 3 and offset R0 3 (both
        // lines at one position make one row), at 6 NORVIK_expression R1 = deref_size 2 of fbreg -4
        0xD4, 0x11, 0x03, 0x00, 0x08, 0x06, 0x42, 0x0E, 0x03, 0x80, 0x03, 0x44, 0x24, 0x01, 0x04, 0x91, 0x7C,
        0x94, 0x02,
    });
    EXPECT_EQ(Hex(s.afe.insertions[0].bytes), Hex(expected));
    EXPECT_TRUE(s.afe.messages.empty());
}

TEST(ACfiDirectives, SharedRecordsPickersAndConditions) {
    Session s;
    // L1 is known in segment 1 at offset 0x20 and L9 is left out on purpose, so the CONDITIONAL
    // line below meets one label of each sort.
    s.afe.localLabels = {{"L1", {1, 0x20}}};
    s.Lines(Join({kNames, kCommon}));
    s.Lines({"BLOCK b1 USING cfiCommon0", "FUNCTION main", "PICKER", "ENDBLOCK b1"});
    s.Lines({"BLOCK b2 USING cfiCommon0", "NOFUNCTION", "CONDITIONAL L1, L9", "ENDBLOCK b2"});
    // PICKER and CONDITIONAL ask for no position, so each block takes two offsets: b1 runs from 0
    // to 4 and b2 from 4 to 10, which gives the lengths 4 and 6 in the records.
    s.afe.Deliver({0, 4, 4, 10});
    ASSERT_EQ(s.afe.insertions.size(), 2u);
    // The second block of the module shares the names and common records.
    EXPECT_EQ(Hex(TvBuffer(s.afe.insertions[0].bytes.end() - 7, s.afe.insertions[0].bytes.end())),
              Hex(Bytes({0xD4, 0x05, 0x06, 0x00, 0x04, 0x06, 0x02})));
    // The whole insertion is compared here, not just its tail, which proves that no names or
    // common record is repeated. L1 appears with its segment and offset at the end; L9 gives a
    // message but does not hold back the block.
    EXPECT_EQ(Hex(s.afe.insertions[1].bytes), Hex(Bytes({0xD4, 0x09, 0x06, 0x00, 0x06, 0x00, 0x03, 0x01, 0x01, 0x01, 0x20})));
    EXPECT_EQ(s.afe.messages, std::vector<std::string>{"Label L9 hasn't been defined locally"});
}

TEST(ACfiDirectives, NewModuleStartsANewCollection) {
    Session s;
    s.Lines(Join({kNames, kCommon}));
    s.Lines({"BLOCK b1 USING cfiCommon0", "NOFUNCTION", "ENDBLOCK b1"});
    // Changing the count is all that tells the parser of a new module here. The common block
    // defined before it can still be used, but its records have to be written again.
    s.afe.moduleCount = 2;
    s.Lines({"BLOCK b2 USING cfiCommon0", "NOFUNCTION", "ENDBLOCK b2"});
    // Both blocks get the same offsets, 0 and 2, so that their insertions can be compared byte for
    // byte.
    s.afe.Deliver({0, 2, 0, 2});
    ASSERT_EQ(s.afe.insertions.size(), 2u);
    // Both modules get the names and common records.
    EXPECT_EQ(s.afe.insertions[0].bytes, s.afe.insertions[1].bytes);
    // Equality alone would also hold if both modules lacked the shared records. A block record
    // without instructions takes just 6 bytes, so more than 40 shows that the names and common
    // records are there.
    EXPECT_GT(s.afe.insertions[1].bytes.size(), 40u);
}

TEST(ACfiDirectives, RowChecksOnPositions) {
    Session s;
    // RR is made of R0 and R1, and 8 + 8 matches its 16 bits. "RR SAMEVALUE" also counts as the
    // setup of both parts, so ENDCOMMON asks for no line for R0 or R1.
    s.Lines({"NAMES n", "STACKFRAME CFA SP DATA", "RESOURCE R0:8, R1:8, RR:16, SP:16, PC:16",
             "RESOURCEPARTS RR R0, R1", "ENDNAMES n",
             "COMMON c USING n", "CODEALIGN 2", "RETURNADDRESS PC CODE", "CFA SP+2", "RR SAMEVALUE",
             "PC FRAME(CFA,-2)", "ENDCOMMON c"});
    // A part given a value while the pair still has a value rule fails the part check; the block
    // is then not handed over. An odd position is reported and moved to the previous one.
    s.Lines({"BLOCK b USING c", "NOFUNCTION", "R0 SAMEVALUE", "ENDBLOCK b"});
    // With a code alignment of 2 the offset 3 of the R0 line does not fit. The rule then counts at
    // the block's previous position, which is why the second message names offset 0 and not 3.
    s.afe.Deliver({0, 3, 6});
    EXPECT_EQ(s.afe.messages, (std::vector<std::string>{
        "Code offset used for CFI not code-aligned (data block b, code offset into it is 3)",
        "Resource RR has a rule other than concat but in one or more of its parts R0 has a rule other than "
        "undefined (data block b, code offset into it is 0)"}));
    EXPECT_TRUE(s.afe.insertions.empty());

    // Made a concatenation first, the same part change passes.
    Session t;
    // No CODEALIGN is given, so the code factor is 1 and the first session's alignment message
    // cannot arise.
    t.Lines({"NAMES n", "STACKFRAME CFA SP DATA", "RESOURCE R0:8, R1:8, RR:16, SP:16, PC:16",
             "RESOURCEPARTS RR R0, R1", "ENDNAMES n",
             "COMMON c USING n", "RETURNADDRESS PC CODE", "CFA SP+2", "RR SAMEVALUE", "PC FRAME(CFA,-2)",
             "ENDCOMMON c", "BLOCK b USING c", "NOFUNCTION", "RR CONCAT", "R0 SAMEVALUE", "ENDBLOCK b"});
    // "RR CONCAT" and "R0 SAMEVALUE" both fall on offset 2 and so belong to one row; the part
    // check sees the pair as a concatenation together with the new value of its part.
    t.afe.Deliver({0, 2, 2, 4});
    // The streamed message is evaluated only when the check fails, that is when the list holds an
    // entry. Calling front() on the empty list of a passing run would be undefined.
    EXPECT_TRUE(t.afe.messages.empty()) << t.afe.messages.front();
    EXPECT_EQ(t.afe.insertions.size(), 1u);
}

TEST(ACfiDirectives, OpenBlocksAtTheEndAreReported) {
    Session s;
    // Data blocks are reported at the end of the module, while the names and common blocks of this
    // test are reported at the end of the run. The message texts differ accordingly, "of the
    // module" against "of the source".
    s.Lines(Join({kNames, kCommon}));
    s.Lines({"BLOCK b USING cfiCommon0", "FUNCTION main", "CFA SP+4"});
    // Besides reporting the open block, this call drops it. The NAMES line that follows would
    // otherwise be read as a directive of block b and refused.
    s.parser.ModuleEnd();
    EXPECT_EQ(s.afe.messages,
              std::vector<std::string>{"Data block b not closed (ENDBLOCK missing) at the end of the module"});
    // The next module starts at top level again.
    EXPECT_TRUE(s.Line("NAMES second"));
    s.parser.RunEnd();
    EXPECT_EQ(s.afe.messages.back(), "Names block second not closed (ENDNAMES missing) at the end of the source");

    // A common block needs a names block that is already closed, so kNames runs first and only the
    // common block is left open for RunEnd to report.
    Session c;
    c.Lines(kNames);
    c.Lines({"COMMON open USING cfiNames0"});
    c.parser.RunEnd();
    EXPECT_EQ(c.afe.messages, std::vector<std::string>{"Common block open not closed (ENDCOMMON missing) at the end of the source"});
}

TEST(ACfiDirectives, ReadingARuleFixesTheDataAlignment) {
    // The three rules have an offset of zero or none at all, so the alignment would not alter
    // their values. Reading them still counts as using it. Each rule gets a fresh Session because
    // the first one would already fix the alignment for the others.
    for (const char* rule : {"CFA SP", "R0 CFA", "R0 FRAME(CFA, 0)"}) {
        Session s;
        s.Lines(kNames);
        s.Lines({"COMMON c USING cfiNames0", rule});
        // "DATAALIGN 2" is a valid value, so the refusal can only come from the rule read before
        // it.
        EXPECT_FALSE(s.Line("DATAALIGN 2")) << rule;
        EXPECT_EQ(s.afe.messages, std::vector<std::string>{"Data alignment already set or has been used"}) << rule;
    }
}

TEST(ACfiDirectives, FrameRulesAndDefaultAlignments) {
    Session s;
    s.Lines(kNames);
    s.Lines({"COMMON c USING cfiNames0", "RETURNADDRESS PC CODE", "CFA SP+2", "R0 SAMEVALUE", "R1 SAMEVALUE",
             "PC FRAME(CFA, -2)", "ENDCOMMON c", "BLOCK b USING c", "FUNCTION main", "R0 FRAME(CFA, -3, 1)",
             "PC FRAME(CFA, -4, 1)", "ENDBLOCK b"});
    // The start is at 0, both rules are at 1 and the end is at 3: one row at offset 1 in a block
    // of 3 bytes.
    s.afe.Deliver({0, 1, 1, 3});
    ASSERT_EQ(s.afe.insertions.size(), 1u);
    const TvBuffer& bytes = s.afe.insertions[0].bytes;
    // Without CODEALIGN and DATAALIGN the factors are 1 and 1; with two resources starting as same
    // value and none as undefined, same value (2) is the default rule and needs no instructions.
    const TvBuffer common = Bytes({0x01, 0x01, 0x03, 0x01, 0x02, 0x00, 0x0C, 0x02, 0x02, 0x83, 0x02});
    // The expected bytes are only the inner part of the common record, so they are searched for
    // instead of compared at a fixed place. A change to the names record in front of it then
    // leaves this check alone.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), common.begin(), common.end()), bytes.end()) << Hex(bytes);
    // A one-byte frame access of the 8-bit R0 is a save slot; of the 16-bit PC an expression that
    // loads one byte from the frame address - 4.
    const TvBuffer block = Bytes({0xD4, 0x0E, 0x03, 0x00, 0x03, 0x06, 0x41, 0x80, 0x03, 0x24, 0x03, 0x04, 0x91, 0x7C,
                                  0x94, 0x01});
    // The block's own record is the last of the insertion, so it is compared from the end. The
    // cast makes the size signed before it is subtracted from an iterator.
    EXPECT_EQ(Hex(TvBuffer(bytes.end() - static_cast<long>(block.size()), bytes.end())), Hex(block));
}

TEST(ACfiDirectives, EmptyBlockCoversTheCodeBetweenItsLines) {
    Session s;
    s.Lines(Join({kNames, kCommon}));
    s.Lines({"BLOCK b USING cfiCommon0", "FUNCTION other", "ENDBLOCK b"});
    // Without rule lines only the start and the end of the block ask for a position.
    ASSERT_EQ(s.afe.requests.size(), 2u);
    // The length is 0x4A - 0x40 = 0x0A, which is the fifth byte expected below. No instruction
    // follows the function byte.
    s.afe.Deliver({0x40, 0x4A});
    ASSERT_EQ(s.afe.insertions.size(), 1u);
    const TvBuffer& bytes = s.afe.insertions[0].bytes;
    EXPECT_EQ(Hex(TvBuffer(bytes.end() - 6, bytes.end())), Hex(Bytes({0xD4, 0x04, 0x03, 0x00, 0x0A, 0x07})));
}

TEST(ACfiDirectives, RestoreStateRestoresThePartStates) {
    // The pair starts as a concatenation with a value in R0, the one state in which a part may
    // later get a rule of its own. Both sessions share this start and differ only in whether the
    // state is remembered and restored.
    const std::vector<std::string> setup = {
        "NAMES n", "STACKFRAME CFA SP DATA", "RESOURCE R0:8, R1:8, RR:16, SP:16, PC:16", "RESOURCEPARTS RR R0, R1",
        "ENDNAMES n", "COMMON c USING n", "RETURNADDRESS PC CODE", "CFA SP+2", "RR CONCAT", "R0 SAMEVALUE",
        "R1 UNDEFINED", "PC FRAME(CFA,-2)", "ENDCOMMON c", "BLOCK b USING c", "NOFUNCTION"};
    Session s;
    s.Lines(setup);
    s.Lines({"REMEMBERSTATE", "RR UNDEFINED", "RESTORESTATE", "R0 FRAME(CFA, -3)", "ENDBLOCK b"});
    // Unlike PICKER, REMEMBERSTATE and RESTORESTATE ask for positions of their own, which makes
    // six offsets with the start and the end. Each line falls on a different one, so every step is
    // checked as a separate row.
    s.afe.Deliver({0, 1, 2, 3, 4, 5});
    EXPECT_TRUE(s.afe.messages.empty()) << s.afe.messages.front();
    EXPECT_EQ(s.afe.insertions.size(), 1u);
    // Without the restore the pair would be undefined while its part has a value.
    Session t;
    t.Lines(setup);
    t.Lines({"RR UNDEFINED", "R0 FRAME(CFA, -3)", "ENDBLOCK b"});
    // The message names offset 2, not 1: making the pair undefined passes by itself, and only the
    // later rule for R0 conflicts with it.
    t.afe.Deliver({0, 1, 2, 3});
    EXPECT_EQ(t.afe.messages, std::vector<std::string>{
        "Resource RR has a rule other than concat but in one or more of its parts R0 has a rule other than "
        "undefined (data block b, code offset into it is 2)"});
    EXPECT_TRUE(t.afe.insertions.empty());
}

TEST(ACfiDirectives, ExtensionCommonBlocks) {
    // An extended names block adds B and C to those of cfiNames0, and an extended common block
    // sets up just these two. The rest comes from cfiCommon0.
    Session s;
    s.Lines(Join({kNames, kCommon}));
    s.Lines({"NAMES e EXTENDS cfiNames0", "BASEADDRESS B DATA", "FRAMECELL C CFA(-2):16", "ENDNAMES e",
             "NAMES e2 EXTENDS cfiNames0", "BASEADDRESS B DATA", "ENDNAMES e2",  // a sibling may reuse B
             "COMMON x EXTENDS cfiCommon0 USING e"});
    // Only what the extension's names add needs a setup.
    EXPECT_FALSE(s.Line("ENDCOMMON x"));
    // One ENDCOMMON reports each missing setup, the CFA first and then the resource. CFA, R0, R1,
    // SP and PC are not listed because the extended common block already covers them.
    EXPECT_EQ(s.afe.messages, (std::vector<std::string>{"No initial setup for CFA B", "No initial setup for resource C"}));
    // The refused ENDCOMMON left x open, so its setups can still follow. In the block, B gets its
    // address before C is placed relative to it.
    s.Lines({"B NOTUSED", "C UNDEFINED", "ENDCOMMON x", "BLOCK b USING x", "NOFUNCTION", "B SP+4", "C FRAME(B, 0)",
             "ENDBLOCK b"});
    // Drops the two messages expected above, so that the check at the end of the test speaks for
    // the delivery alone.
    s.afe.messages.clear();
    s.afe.Deliver({0, 2, 2, 4});
    ASSERT_EQ(s.afe.insertions.size(), 1u);
    const TvBuffer& bytes = s.afe.insertions[0].bytes;
    // The extension's names record (number 1, extends 0) and its common record (kind 7, number 1
    // over common 0, default undefined, names 1, NORVIK_def_cfa_i_not_used B).
    const TvBuffer names = Bytes({0xD4, 0x0C, 0x05, 0x01, 0x01, 0x01, 0x10, 0x01, 0x02, 0x02, 0x01, 0x80, 0x00, 0x7E});
    // "C UNDEFINED" leaves no instruction here because undefined is already the default rule of
    // the record; only B needs one.
    const TvBuffer common = Bytes({0xD4, 0x07, 0x07, 0x01, 0x00, 0x00, 0x01, 0x25, 0x01});
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), names.begin(), names.end()), bytes.end()) << Hex(bytes);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), common.begin(), common.end()), bytes.end()) << Hex(bytes);
    // The block: at 2, B's address is SP + 4 (NORVIK_def_cfa_i) and C is saved at B + 0
    // (NORVIK_offset_i_extended C, frame 1, 0).
    const TvBuffer block = Bytes({0xD4, 0x0D, 0x03, 0x01, 0x04, 0x00, 0x42, 0x1C, 0x01, 0x02, 0x04, 0x20, 0x04, 0x01, 0x00});
    EXPECT_EQ(Hex(TvBuffer(bytes.end() - static_cast<long>(block.size()), bytes.end())), Hex(block));
    EXPECT_TRUE(s.afe.messages.empty());
}

// One refusal: the lines in front of it, the refused line and the first message it has to give.
// The lines in `before` have to pass without fail, since a message from them would come first in
// the list.
struct Case {
    std::vector<std::string> before;  // accepted lines
    std::string line;
    const char* message;
};

// Runs each case in a fresh Session, so the cases do not depend on their order and can be added or
// removed singly.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Session s;
        // Replaces the table of the Session by one with main only, so in these cases no other name
        // counts as a function label.
        s.afe.functionIndices = {{"main", 5}};
        s.Lines(c.before);
        EXPECT_FALSE(s.Line(c.line)) << c.line;
        // This has to be an ASSERT because front() below needs an entry. When it fails, it leaves
        // RunCases and the remaining cases are not run.
        ASSERT_FALSE(s.afe.messages.empty()) << c.line;
        // Only the first message is compared, since one line may give several; an ENDCOMMON with
        // missing setups reports one for each. A case therefore also fixes which check comes
        // first.
        EXPECT_EQ(s.afe.messages.front(), c.message) << c.line;
    }
}

TEST(ACfiDirectives, TopLevelAndNamesMessages) {
    // The name tells what is open when the tested line arrives: `open` is inside a plain names
    // block, `ext` inside one that extends cfiNames0. The two accept different directives, as the
    // "not usable" cases show.
    const std::vector<std::string> open = {"NAMES n"};
    const std::vector<std::string> ext = Join({kNames, {"NAMES e EXTENDS cfiNames0"}});
    // Resource and CFA names are matched without regard to case (sp against SP), but block names
    // are not: "ENDNAMES N" does not close n. A stack frame may name resources not declared yet,
    // and only ENDNAMES checks them. For parts, 8 + 4 = 12 does not fill the 16 bits of RR, and a
    // single part is refused even when its size fits.
    RunCases({
        {{}, "", "Expected a directive"},
        {{}, "RESOURCE R0:8", "Expected a block definition"},
        {{}, "NAMES", "Expected a name"},
        {kNames, "NAMES cfiNames0", "A name block with this name exist already"},
        {{}, "NAMES n USING x", "Expected EXTENDS"},
        {{}, "NAMES n EXTENDS nothing", "Trying to extend a name block that hasn't been defined"},
        {open, "NAMES m", "Already defining a names block"},
        {open, "FOO", "Unknown directive for a names block"},
        {open, "42", "Expected a directive"},
        {open, "FRAMECELL C CFA(2):8", "This directive is not usable in an non-extended names block"},
        {ext, "RESOURCE X:8", "This directive is not usable in an extended names block"},
        {ext, "STACKFRAME C2 SP DATA", "This directive is not usable in an extended names block"},
        {open, "ENDNAMES N", "Wrong name used to close this name block"},
        {open, "ENDNAMES", "Expected a name"},
        {Join({open, {"STACKFRAME CFA SP DATA, CFA2 PC CODE"}}), "ENDNAMES n",
         "StackFrame(s) not declared as a resource: SP, PC"},
        {open, "STACKFRAME CFA SP DATA, CFA2", "Expected a resource name"},
        {open, "STACKFRAME CFA SP NOWHERE", "Expected a segment kind"},
        {Join({open, {"RESOURCE SP:16"}}), "STACKFRAME sp SP DATA", "Already defined sp as a resource"},
        {Join({open, {"STACKFRAME CFA SP DATA"}}), "STACKFRAME cfa SP DATA", "Already defined cfa as a CFA"},
        {open, "STATICOVERLAYFRAME O NOSEG", "Expected a segment"},
        {Join({open, {"STATICOVERLAYFRAME O OVL"}}), "BASEADDRESS O DATA", "Already defined O as a cfa"},
        {open, "RESOURCE R0 8", "Expected a colon ':'"},
        {open, "RESOURCE R0:0", "Expected a size larger than zero"},
        {Join({open, {"RESOURCE R0:8"}}), "VIRTUALRESOURCE r0:8", "Already defined r0 as a resource"},
        {Join({open, {"BASEADDRESS B DATA"}}), "RESOURCE B:8", "Already defined B as a cfa"},
        {open, "RESOURCEPARTS RR R0, R1", "The resource RR is not defined"},
        {Join({open, {"RESOURCE RR:16, R0:8"}}), "RESOURCEPARTS RR R0, R1", "The resource R1 is not defined"},
        {Join({open, {"RESOURCE RR:16, R0:8, R1:8", "RESOURCEPARTS RR R0, R1"}}), "RESOURCEPARTS RR R0, R1",
         "The resource RR already has a resourceparts definition"},
        {Join({open, {"RESOURCE RR:16, R0:16"}}), "RESOURCEPARTS RR R0", "Must have two or more resource parts"},
        {Join({open, {"RESOURCE RR:16, R0:8, R1:4"}}), "RESOURCEPARTS RR R0, R1",
         "The size of the sum of the resource parts doesn't match the parted resource size"},
        {ext, "FRAMECELL C", "Expected a cfa name"},
        {ext, "FRAMECELL C NOCFA(2):8", "The cfa NOCFA is not defined"},
        {ext, "FRAMECELL C CFA 2):8", "Expected a left parenthesis '('"},
        {ext, "FRAMECELL C CFA(2 8", "Expected a right parenthesis ')'"},
        {ext, "FRAMECELL R0 CFA(2):8", "Already defined R0 as a resource"},
        {ext, "BASEADDRESS CFA DATA", "Already defined CFA as a cfa"},
    });
}

TEST(ACfiDirectives, NamesBlocksAccepted) {
    // This also fixes that n and N are two different blocks, while the names inside a block (sp,
    // rr, r0, cfa) are found in either case.
    Session s;
    // Keywords in any case; a stack frame's resource may be declared after it; lower-case lookups.
    s.Lines({"names n", "stackframe CFA sp DATA", "resource R0:8, R1:8, RR:16, SP:16", "resourceparts rr r0, r1",
             "endnames n", "NAMES N", "ENDNAMES N", "NAMES e EXTENDS n", "FRAMECELL C cfa(-2):16", "BASEADDRESS B DATA",
             "ENDNAMES e"});
    // A list stops at its first bad item; the items before it stay.
    Session t;
    t.Lines({"NAMES n", "STACKFRAME A SP DATA"});
    EXPECT_FALSE(t.Line("STACKFRAME B SP DATA, C"));
    EXPECT_EQ(t.afe.messages, std::vector<std::string>{"Expected a resource name"});
    // Refused because B was entered by the failed line before it. A corrected list can therefore
    // not simply repeat the items in front of the bad one.
    EXPECT_FALSE(t.Line("STACKFRAME B SP DATA"));
    EXPECT_EQ(t.afe.messages.back(), "Already defined B as a CFA");
    // "NAMES" with a trailing number registers the block and fails the end check.
    Session u;
    EXPECT_FALSE(u.Line("NAMES n 5"));
    EXPECT_EQ(u.afe.messages, std::vector<std::string>{"Syntax error"});
    // The refusal shows that n is open although its own line was not accepted.
    EXPECT_FALSE(u.Line("NAMES x"));
    EXPECT_EQ(u.afe.messages.back(), "Already defining a names block");
}

TEST(ACfiDirectives, CommonMessages) {
    // Each setup continues the one it joins: `open` stands inside a common block on cfiNames0,
    // `base` has cfiCommon0 finished, and `extended` stands inside x, which extends it with the
    // names of e.
    const std::vector<std::string> names = Join({kNames, {"NAMES e EXTENDS cfiNames0", "BASEADDRESS B DATA",
                                                          "FRAMECELL C CFA(-2):16", "ENDNAMES e"}});
    const std::vector<std::string> open = Join({names, {"COMMON c USING cfiNames0"}});
    const std::vector<std::string> base = Join({names, kCommon});
    const std::vector<std::string> extended = Join({base, {"COMMON x EXTENDS cfiCommon0 USING e"}});
    // A CFA and its stack resource share one setup, so the cases refuse a second one in either
    // order: SP after "CFA SP+2" and "CFA SP+2" after SP. An unknown word such as NOSUCH gives
    // "Expected a name" here, not the "Unknown directive" text of a names block.
    RunCases({
        {names, "COMMON", "Expected a name"},
        {names, "COMMON c WITH n", "Expected USING or EXTENDS"},
        {names, "COMMON c USING nothing", "The names block nothing hasn't been defined"},
        {base, "COMMON cfiCommon0 USING cfiNames0", "The common block cfiCommon0 has already been defined"},
        {base, "COMMON x EXTENDS cfiCommon0 WITH e", "Expected USING"},
        {base, "COMMON x EXTENDS none USING e", "The common block that is to be extended none hasn't been defined"},
        {base, "COMMON x EXTENDS cfiCommon0 USING none", "The extended names block none hasn't been defined"},
        {base, "COMMON x EXTENDS cfiCommon0 USING cfiNames0", "The extended names block cfiNames0 isn't extended"},
        {open, "COMMON d USING cfiNames0", "Already defining a common block"},
        {open, "", "Expected a directive"},
        {open, "NOSUCH", "Expected a name"},
        {extended, "CODEALIGN 2", "Directive not usable in an extended common block"},
        {open, "CODEALIGN 257", "Expected a code-alignment in range [1, 256]"},
        {Join({open, {"CODEALIGN 2"}}), "CODEALIGN 2", "Code alignment already set or has been used"},
        {open, "DATAALIGN 0", "Expected a data-alignment in range [-256, 256] and not 0"},
        {Join({open, {"CFA SP+2"}}), "DATAALIGN 2", "Data alignment already set or has been used"},
        {open, "RETURNADDRESS NONE CODE", "Already defined return address resource or NONE isn't a resource defined in the names block"},
        {open, "RETURNADDRESS PC", "Expected a segment kind"},
        {Join({open, {"R0 SAMEVALUE"}}), "R0 UNDEFINED", "Initial setup for resource R0 already inserted (or one of it's part)"},
        {Join({open, {"CFA SP+2"}}), "SP SAMEVALUE", "Initial setup for resource SP already inserted (or one of it's part)"},
        {Join({open, {"CFA SP+2"}}), "CFA SP+4", "Initial setup for CFA CFA already inserted"},
        {Join({open, {"SP SAMEVALUE"}}), "CFA SP+2",
         "Initial setup for CFA CFA failed, associated resource already assigned a value (or one of it's part)"},
        {extended, "R0 SAMEVALUE", "Resource R0 has already been setup in the original common block"},
        {extended, "CFA SP+2", "Cfa CFA has already been setup in the original common block"},
        {open, "ENDCOMMON d", "Wrong name used to close this common block"},
        {Join({open, {"R0 SAMEVALUE", "R1 SAMEVALUE", "PC SAMEVALUE"}}), "ENDCOMMON c", "No initial setup for CFA CFA"},
        {Join({open, {"CFA SP+2", "R0 SAMEVALUE", "R1 SAMEVALUE", "PC SAMEVALUE"}}), "ENDCOMMON c",
         "Return address resource not set"},
    });
}

TEST(ACfiDirectives, CommonBlockCompletion) {
    Session s;
    // CONCAT, unlike SAMEVALUE for the pair, does not set up the parts, so R0 and R1 still need
    // their own lines. SP is missing too but is covered by "CFA SP+2" and does not show up in the
    // messages.
    s.Lines({"NAMES n", "STACKFRAME CFA SP DATA", "RESOURCE RR:16, R0:8, R1:8, SP:16, PC:16", "RESOURCEPARTS RR R0, R1",
             "ENDNAMES n", "COMMON c USING n", "RETURNADDRESS PC CODE", "CFA SP+2", "RR CONCAT", "PC SAMEVALUE"});
    EXPECT_FALSE(s.Line("ENDCOMMON c"));
    EXPECT_EQ(s.afe.messages, (std::vector<std::string>{"No initial setup for resource R0",
                                                         "No initial setup for resource R1",
                                                         "The concatenated resource RR Have only undefined parts"}));
    // The block stays open: the missing setups follow and a second ENDCOMMON closes it. A repeated
    // UNDEFINED for a stack resource set by its CFA is accepted without effect.
    s.Lines({"R0 SAMEVALUE", "R1 UNDEFINED", "SP UNDEFINED", "ENDCOMMON c"});
}

TEST(ACfiDirectives, DataBlockMessages) {
    // The setups go one step further each: common block ready, block b open without a function,
    // function set, and a second block b2 open beside b.
    const std::vector<std::string> ready = Join({kNames, kCommon});
    const std::vector<std::string> open = Join({ready, {"BLOCK b USING cfiCommon0"}});
    const std::vector<std::string> func = Join({open, {"FUNCTION main"}});
    const std::vector<std::string> two = Join({func, {"BLOCK b2 USING cfiCommon0"}});
    // With two open blocks a rule has to name its block in parentheses, so a bare "CFA SP+2" fails
    // for `two` while the same line is fine for `func`. A wrong ENDBLOCK name also gives a
    // different message depending on whether one or two blocks are open.
    RunCases({
        {ready, "BLOCK", "Expected a name"},
        {ready, "BLOCK b WITH cfiCommon0", "Expected USING"},
        {ready, "BLOCK b USING none", "The common block none hasn't been defined"},
        {Join({func, {"ENDBLOCK b"}}), "BLOCK b USING cfiCommon0", "The data block b has already been defined"},
        {func, "FUNCTION main", "Function already set for this data-block"},
        {open, "FUNCTION nolabel", "Not a function label"},
        {open, "CFA SP+2", "Function must be set prior to any data directives"},
        {open, "ENDBLOCK b", "Function must be set prior to any data directives"},
        {func, "RESTORESTATE", "Restoring state when there is no remebered state"},
        {Join({func, {"CONDITIONAL L"}}), "PICKER", "Can't both be a picker and a conditional data block"},
        {Join({func, {"PICKER"}}), "CONDITIONAL L", "Can't both be a picker and a conditional"},
        {func, "CONDITIONAL", "Expected a label"},
        {func, "ENDBLOCK c", "Wrong name used to close this data block"},
        {Join({func, {"REMEMBERSTATE"}}), "ENDBLOCK b", "Unmatched RememberState encountered"},
        {func, "NOSUCH", "Expected a name"},
        {two, "CFA SP+2", "Expected a left parenthesis '('"},
        {two, "(", "Expected a name"},
        {two, "(b3) CFA SP+2", "Missing a data block reference for the directive"},
        {two, "(b CFA SP+2", "Expected a right parenthesis ')'"},
        {two, "ENDBLOCK b3", "No data block with name b3 open"},
        {func, "CFA NOTUSED", "Unknown operator NOTUSED"},
    });

    Session s;
    s.Lines(func);
    // From here the fake's surroundings change under an open block, one condition at a time, and
    // the same rule line is refused each time. None of the refusals closes the block, so one
    // Session serves for the four.
    s.afe.segment = std::nullopt;
    EXPECT_FALSE(s.Line("CFA SP+2"));
    s.afe.segment = "OTHER";
    EXPECT_FALSE(s.Line("CFA SP+2"));
    s.afe.segment = "code_seg";
    // The segment name is code_seg again, but a changed segment count is enough for the line to
    // count as being in another segment.
    s.afe.segmentCount = 2;
    EXPECT_FALSE(s.Line("CFA SP+2"));
    s.afe.segmentCount = 1;
    s.afe.moduleCount = 2;
    EXPECT_FALSE(s.Line("CFA SP+2"));
    EXPECT_EQ(s.afe.messages, (std::vector<std::string>{"Not in a segment that can have cfi information",
                                                         "Not in same segment that we started this data block in",
                                                         "Not in same segment that we started this data block in",
                                                         "Not in same module that we started this data block in"}));
    Session t;
    t.Lines(ready);
    // The segment is also checked when a block is opened, not only for the lines inside it.
    t.afe.segment = std::nullopt;
    EXPECT_FALSE(t.Line("BLOCK b USING cfiCommon0"));
    EXPECT_EQ(t.afe.messages, std::vector<std::string>{"Not in a segment that can have cfi information"});
}

TEST(ACfiDirectives, TwoOpenBlocks) {
    Session s;
    s.Lines(Join({kNames, kCommon}));
    // The prefix in parentheses is needed only while both blocks are open. After "ENDBLOCK inner"
    // the line "CFA SP+2" goes to outer without one.
    s.Lines({"BLOCK outer USING cfiCommon0", "FUNCTION main", "BLOCK inner USING cfiCommon0", "(inner) NOFUNCTION",
             "(outer) CFA SP+4", "(inner) R0 UNDEFINED", "ENDBLOCK inner", "CFA SP+2", "ENDBLOCK outer"});
    EXPECT_TRUE(s.afe.messages.empty()) << s.afe.messages.front();
    // Seven offsets for nine lines, as each BLOCK shares its request with its function line. Both
    // blocks start at 0, each has a rule at 2, inner ends at 4, and outer has its second rule and
    // its end at 6.
    s.afe.Deliver({0, 0, 2, 2, 4, 6, 6});
    ASSERT_EQ(s.afe.insertions.size(), 2u);
    EXPECT_EQ(s.afe.insertions[0].function, std::nullopt);  // inner finishes first
    EXPECT_EQ(s.afe.insertions[1].function, std::optional<std::string>("main"));
}

TEST(ACfiDirectives, RuleMessages) {
    // The same rule may be right in one kind of block and unknown in another, so the cases need a
    // common block, a data block and a common block with a static overlay frame.
    const std::vector<std::string> open = Join({kNames, {"COMMON c USING cfiNames0"}});
    const std::vector<std::string> data = Join({kNames, kCommon, {"BLOCK b USING cfiCommon0", "FUNCTION main"}});
    const std::vector<std::string> overlay = {"NAMES n", "STACKFRAME CFA SP DATA", "STATICOVERLAYFRAME OV OVL",
                                              "RESOURCE R0:8, SP:16, PC:16", "ENDNAMES n", "COMMON c USING n"};
    // With the default data alignment of 1 a CFA offset must not be negative and a frame offset
    // not positive, hence the refusals of "SP-2" and "CFA+2". With an alignment of 2 the offset 3
    // is no multiple. FRAME may omit its size as the whole rule of a resource, but needs one as an
    // operand inside an expression.
    RunCases({
        {open, "R0 -2", "Invalid expression"},
        {open, "R0 BOGUS(1)", "Unknown operator BOGUS"},
        {open, "CFA ADD(SP, CFA)", "Refering to CFA CFA in an expression for CFA CFA"},
        {open, "R0 FRAME(CFA, -2, 5)", "Size must be in the range 1 - 4"},
        {open, "R0 ADD(FRAME(CFA, -2), 1)", "Need a size between 1 and 4"},
        {open, "CFA SP-2", "Offset not correctly data-aligned (wrong sign)"},
        {open, "R0 CFA+2", "Offset not correctly data-aligned (wrong sign)"},
        {Join({open, {"DATAALIGN 2"}}), "CFA SP+3", "Offset not correctly data-aligned"},
        {open, "R0 ADD(1 2)", "Expected a comma ','"},
        {open, "R0 ADD(1, 2, 3)", "Expected a right parenthesis ')'"},
        {open, "R0 IF(1, 2)", "Expected a comma ','"},
        {open, "R0 LITERAL 3", "Expected a left parenthesis '('"},
        {open, "R0 LOAD(1, NOWHERE, 3)", "Expected a segment kind"},
        {open, "R0 LOAD(5, DATA, 3)", "Size must be in the range 1 - 4"},
        {open, "R0 FRAME(SP, 2)", "Expected a CFA name"},
        {open, "CFA FRAME(CFA, 0, 1)", "Can not use the frame operator for a CFA"},
        {open, "R0 CONCAT", "The rule concat is used on resource R0 which doesn't have resource parts"},
        {overlay, "OV SP+2", "Static overlay CFA OV can only have rule used or notused"},
        {data, "CFA USED", "Unknown operator USED"},
    });
}

}  // namespace

namespace {

// Lines made at random from the directive vocabulary: every line is either accepted without a
// message or refused with at least one, and nothing breaks, whatever the order of the lines.
TEST(ACfiDirectives, RandomLinesAreAcceptedOrRefusedWithAMessage) {
    // The block names n, e, c and b are those opened below and are listed beside the keywords, so
    // random lines can also close, extend and use the blocks.
    const std::vector<std::string> words = {
        "NAMES", "ENDNAMES", "EXTENDS", "STACKFRAME", "STATICOVERLAYFRAME", "BASEADDRESS", "RESOURCE",
        "VIRTUALRESOURCE", "RESOURCEPARTS", "FRAMECELL", "COMMON", "USING", "ENDCOMMON", "CODEALIGN", "DATAALIGN",
        "RETURNADDRESS", "BLOCK", "ENDBLOCK", "FUNCTION", "NOFUNCTION", "VALID", "INVALID", "REMEMBERSTATE",
        "RESTORESTATE", "PICKER", "CONDITIONAL", "SAMEVALUE", "UNDEFINED", "CONCAT", "USED", "NOTUSED", "FRAME",
        "LOAD", "LITERAL", "ADD", "IF", "UMINUS", "n", "e", "c", "b", "CFA", "SP", "R0", "R1", "RR", "PC", "DATA",
        "CODE", "OVL", "main", "L1", ",", "(", ")", ":", "+", "-", "1", "2", "8", "16", "0",
    };
    // A fixed seed gives the same lines in each run, so a failure can be repeated. Adding a word
    // or another call of next changes the lines that follow.
    std::uint32_t seed = 12345;
    // Gives a number from 0 to n - 1; n must not be 0. The unsigned product wraps by definition,
    // and the upper 16 bits are used because the low bits of such a generator repeat after a few
    // steps.
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // Of the 20 rounds, 7 start inside an extended names block, 7 inside a common block and 6
    // inside a data block.
    for (int round = 0; round < 20; ++round) {
        Session s;
        s.afe.localLabels = {{"L1", {0, 4}}};
        // Valid starts inside each kind of block, so that every block's own directives are reached.
        s.Lines({"NAMES n", "STACKFRAME CFA SP DATA", "RESOURCE R0:8, R1:8, RR:16, SP:16, PC:16",
                 "RESOURCEPARTS RR R0, R1", "ENDNAMES n"});
        if (round % 3 == 0)
            s.Lines({"NAMES e EXTENDS n"});
        // Also taken when the remainder is 2: the common block opened here is then completed by
        // the lines below and used by block b.
        if (round % 3 >= 1)
            s.Lines({"COMMON c USING n", "RETURNADDRESS PC CODE"});
        if (round % 3 == 2)
            s.Lines({"CFA SP+2", "RR SAMEVALUE", "PC FRAME(CFA, -2)", "ENDCOMMON c", "BLOCK b USING c"});
        for (int i = 0; i < 300; ++i) {
            std::string line;
            // From 0 to 6 words, so an empty line occurs as well.
            const std::uint32_t length = next(7);
            for (std::uint32_t w = 0; w < length; ++w)
                line += words[next(static_cast<std::uint32_t>(words.size()))] + " ";
            // The count before the line makes the check work both ways: an accepted line must not
            // add a message, and a refused one must add at least one.
            const std::size_t before = s.afe.messages.size();
            const bool accepted = s.Line(line);
            EXPECT_EQ(accepted, s.afe.messages.size() == before) << line;
        }
        // The engine ends the module before it calls back with positions, and this keeps to that
        // order. Blocks may still be open here while their requests are waiting.
        s.parser.ModuleEnd();
        // One entry for each waiting request, whose number depends on the random lines.
        std::vector<std::uint32_t> offsets(s.afe.Pending());
        for (std::uint32_t& offset : offsets)
            offset = next(64);
        // Requests are answered in source order, and the offsets of successive statements do not
        // fall, so random values have to be sorted first. Equal offsets may remain and stand for
        // lines at one position.
        std::sort(offsets.begin(), offsets.end());
        // What is reported from here on is not compared, because random rules may well fail the
        // row checks. The rounds only have to get through the delivery and the end of the run.
        s.afe.Deliver(offsets);
        s.parser.RunEnd();
    }
}

}  // namespace

// The expression items and window models over the real kernel and simulator, stopped in the
// inner frame of a quillc -r program: what each model lists, how rows expand, chunk and keep
// their expansion, the formats and show-as codes, and edits read back through the kernel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/inspect/DgExprOptions.h"
#include "debugger/gui/inspect/DgExprView.h"
#include "debugger/gui/inspect/DgFormatDict.h"
#include "debugger/gui/inspect/test/DgInspectProgram.h"
#include "debugger/kit/DkMemory.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

// The format dictionaries and the expression options are shared by the whole process, so they are
// reset before and after each test; otherwise a format or chunk size chosen in one test would
// change the rows of the next.
class ExprModels : public InspectProgram {
protected:
    void SetUp() override {
        DgResetFormatDictionaries();
        DgSetExprOptions(DgExprOptions{});
        // An ASSERT inside the helper leaves only the helper. This wrapper ends SetUp as well, so
        // that no test body runs against a program that was not built or stopped.
        ASSERT_NO_FATAL_FAILURE(BuildAndStop());
    }
    void TearDown() override {
        DgResetFormatDictionaries();
        DgSetExprOptions(DgExprOptions{});
        InspectProgram::TearDown();
    }
    // Each call fills a fresh record, so no field can linger from a row read earlier.
    static DgExprRowData Row(const DgExprView& model, int row) {
        DgExprRowData data;
        model.GetRowData(row, data);
        return data;
    }
    // Looks a row up by path, because row numbers shift whenever something above is expanded or
    // folded: the result holds only until the next such change. A missing path is a non-fatal
    // failure and gives -1, so the test continues with that number.
    static int Find(const DgExprView& model, const std::string& path) {
        for (int row = 0; row < model.GetRowCount(); ++row)
            if (Row(model, row).path == path) return row;
        ADD_FAILURE() << "no row " << path;
        return -1;
    }
    // The value of an expression as the kernel evaluates it afresh, as a number.
    static std::int64_t KernelNumber(const std::string& text) {
        // Compiles and evaluates without going through a window model, which makes the result an
        // independent check on what a row shows. The text may also be an assignment: "counter =
        // 43" changes the program and returns 43. If a step fails, the failure is recorded and the
        // result stays 0 unless a value was read.
        DkExpression expression;
        DkValue value;
        EXPECT_EQ(expression.Compile(text, false), 0) << text;
        EXPECT_EQ(expression.Evaluate(value, false), 0) << text;
        std::uint64_t number = 0;
        EXPECT_TRUE(value.GetInteger(&number)) << text;
        return static_cast<std::int64_t>(number);
    }
};

// The number is set before the rebuild because it goes into every row's path. All expressions are
// appended first, and a single rebuild then makes their rows.
DgExprWatchView& Watching(DgExprWatchView& watch, int number, std::initializer_list<const char*> expressions) {
    watch.SetWindowNumber(number);
    for (const char* text : expressions) watch.AppendExpression(text);
    watch.Rebuild();
    return watch;
}

}  // namespace

TEST_F(ExprModels, WatchRowsShowTheProgramsValuesAndExpandIntoTheirParts) {
    DgExprWatchView watch;
    Watching(watch, 1, {"origin", "table", "where", "letter", "1 +"});
    // Five expressions, the broken one included, plus the empty placeholder row at the end.
    ASSERT_EQ(watch.GetRowCount(), 6);
    EXPECT_TRUE(watch.IsPlaceholder(5));
    // The last glyph tells whether a row opens: "." has nothing to open, "+" is folded and "-" is
    // open. The glyphs before it draw the tree: "T" when a sibling follows, "L" for the last
    // child.
    EXPECT_EQ(Row(watch, 5).glyphs, ".");
    EXPECT_EQ(Row(watch, 0).path, "{W}Watch-1:origin");
    EXPECT_EQ(Row(watch, 0).type, "struct point");
    EXPECT_EQ(Row(watch, 0).glyphs, "+");

    // The structure's members, with the connectors of a tree, at the addresses the kernel reads.
    ASSERT_TRUE(watch.ToggleExpand(0));
    const char* const members[] = {"x", "y", "tag"};
    const char* const glyphs[] = {"T.", "T.", "L."};
    for (int i = 0; i < 3; ++i) {
        const DgExprRowData member = Row(watch, 1 + i);
        EXPECT_EQ(member.name, members[i]);
        EXPECT_EQ(member.glyphs, glyphs[i]);
        EXPECT_EQ(member.path, std::string("{W}Watch-1:origin/") + members[i]);
        EXPECT_EQ(member.depth, 1);
    }
    EXPECT_EQ(Row(watch, 0).glyphs, "-");
    EXPECT_EQ(Row(watch, 1).value, std::to_string(KernelNumber("origin.x")));
    EXPECT_EQ(Row(watch, 2).value, "-4");
    EXPECT_EQ(Row(watch, 3).value, "'o' (0x6F)");
    // Fetches origin.y straight from the target's memory to show that the row's value is what is
    // stored there: the expression is evaluated for its location, and two bytes are read from it.
    std::uint8_t bytes[2] = {};
    DkExpression y;
    DkValue place;
    DcLocation at;
    ASSERT_EQ(y.Compile("origin.y", false), 0);
    ASSERT_EQ(y.Evaluate(place, false), 0);
    ASSERT_TRUE(place.GetLvalueLocation(at));
    ASSERT_EQ(DkReadMemory8(at, 2, bytes, 8, nullptr), 0);
    // The target stores the high byte first: 0xFF and 0xFC join to 0xFFFC, which is -4 as a signed
    // 16-bit number.
    EXPECT_EQ(static_cast<std::int16_t>(bytes[0] << 8 | bytes[1]), -4);

    // An array gives every element at once; a pointer to a structure its members directly.
    const int table = Find(watch, "{W}Watch-1:table");
    ASSERT_TRUE(watch.ToggleExpand(table));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Row(watch, table + 1 + i).name, "[" + std::to_string(i) + "]");
        EXPECT_EQ(Row(watch, table + 1 + i).value, std::to_string(10 * (i + 1)));
    }
    EXPECT_EQ(Row(watch, table + 5).glyphs, "L.");
    const int where = Find(watch, "{W}Watch-1:where");
    ASSERT_TRUE(watch.ToggleExpand(where));
    EXPECT_EQ(Row(watch, where + 1).path, "{W}Watch-1:where/x");
    EXPECT_EQ(Row(watch, where + 3).value, "'o' (0x6F)");

    // An expression that does not compile shows the kernel's message and nothing else.
    const DgExprRowData broken = Row(watch, Find(watch, "{W}Watch-1:1 +"));
    EXPECT_NE(broken.value.find("syntax error"), std::string::npos) << broken.value;
    EXPECT_TRUE(broken.location.empty());
    EXPECT_TRUE(broken.type.empty());
    EXPECT_FALSE(broken.expandable);

    // Expansions are remembered by path: again after a refresh, not in another Watch window.
    watch.Rebuild();
    EXPECT_TRUE(watch.IsExpanded(0));
    // Six top rows, three members of origin, five elements of table and three members behind
    // where: 17 rows.
    EXPECT_EQ(watch.GetRowCount(), 6 + 3 + 5 + 3);
    DgExprWatchView other;
    Watching(other, 2, {"origin"});
    EXPECT_FALSE(other.IsExpanded(0));
    // The expression and the placeholder; the expansion kept for window 1 does not apply to window
    // 2.
    EXPECT_EQ(other.GetRowCount(), 2);
    // Folding is remembered too: the path is dropped from the expanded set, so the rebuild does
    // not open the row again.
    ASSERT_TRUE(watch.ToggleExpand(0));
    watch.Rebuild();
    EXPECT_FALSE(watch.IsExpanded(0));
}

TEST_F(ExprModels, CollapsingKeepsTheExpansionOfGrandchildren) {
    DgExprWatchView watch;
    Watching(watch, 1, {"sack"});
    ASSERT_TRUE(watch.ToggleExpand(0));
    // Row 1 is a plain member with a sibling below; row 2 is the last member and can itself be
    // opened.
    EXPECT_EQ(Row(watch, 1).glyphs, "T.");
    EXPECT_EQ(Row(watch, 2).glyphs, "L+");
    ASSERT_TRUE(watch.ToggleExpand(2));
    // One row for sack, two members, 25 elements and the placeholder: 29 rows.
    ASSERT_EQ(watch.GetRowCount(), 1 + 2 + 25 + 1);
    // Below the last member a blank, then the element's connector.
    EXPECT_EQ(Row(watch, 3).glyphs, " T.");
    // The elements begin at row 3, so element 24 is row 27 and, being the last, gets the "L".
    EXPECT_EQ(Row(watch, 27).glyphs, " L.");
    EXPECT_EQ(Row(watch, 27).value, std::to_string(KernelNumber("sack.items[24]")));
    // Folding sack hides its 27 descendants and leaves two rows. Opening it again brings the
    // elements back without row 2 being toggled, because that row's own path stayed remembered.
    ASSERT_TRUE(watch.ToggleExpand(0));
    EXPECT_EQ(watch.GetRowCount(), 2);
    ASSERT_TRUE(watch.ToggleExpand(0));
    EXPECT_EQ(watch.GetRowCount(), 1 + 2 + 25 + 1);
    EXPECT_FALSE(watch.ToggleExpand(3));  // an element is no structure
}

TEST_F(ExprModels, IteratedContainersComeInChunks) {
    const std::string display = box_.Path("bag.txt");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the kernel loads it.
    std::ofstream(display) << kBagDisplay;
    ASSERT_EQ(DkKernelTable()->LoadTypeDisplayFile(display.c_str(), 1), 0u);
    DgExprWatchView watch;
    Watching(watch, 1, {"sack"});
    ASSERT_TRUE(Row(watch, 0).iterated);
    ASSERT_TRUE(watch.ToggleExpand(0));
    // "<raw>", the elements 0 to 9, and a more row for element 10.
    ASSERT_EQ(watch.GetRowCount(), 1 + 1 + 11 + 1);
    EXPECT_EQ(Row(watch, 1).name, "<raw>");
    EXPECT_EQ(Row(watch, 1).value, "<struct>");
    EXPECT_EQ(Row(watch, 2).name, "<0>");
    // Row 2 holds element 0, so row 5 is element 3. Element i of this container holds three times
    // i, which also gives the 30 of element 10 below.
    EXPECT_EQ(Row(watch, 5).value, "9");
    EXPECT_EQ(Row(watch, 12).name, "<10...>");
    // A "v" marks a row that stands for elements not yet listed; once opened, the first element of
    // that chunk carries "^" and folds it again.
    EXPECT_EQ(Row(watch, 12).glyphs, "v.");
    ASSERT_TRUE(watch.ToggleMore(12));
    // Opening replaces the more row in place: elements 10 to 19 take rows 12 to 21, and a new more
    // row for element 20 lands in row 22.
    EXPECT_EQ(Row(watch, 12).name, "<10>");
    EXPECT_EQ(Row(watch, 12).glyphs, "^.");
    EXPECT_EQ(Row(watch, 12).value, "30");
    EXPECT_EQ(Row(watch, 22).name, "<20...>");
    ASSERT_TRUE(watch.ToggleMore(22));
    // The last chunk has only five elements, 20 to 24, in rows 22 to 26, so no further more row
    // follows.
    EXPECT_EQ(Row(watch, 26).name, "<24>");
    EXPECT_EQ(Row(watch, 26).glyphs, "L.");
    EXPECT_EQ(watch.GetRowCount(), 1 + 1 + 25 + 1);
    // Remembered across a refresh; folding the first chunk takes the later ones along.
    watch.Rebuild();
    EXPECT_EQ(watch.GetRowCount(), 1 + 1 + 25 + 1);
    ASSERT_TRUE(watch.ToggleMore(12));
    EXPECT_EQ(watch.GetRowCount(), 1 + 1 + 11 + 1);
    EXPECT_EQ(Row(watch, 12).name, "<10...>");
    // Row 11 is element 9, an ordinary element inside the first chunk, so there is nothing to open
    // or fold there.
    EXPECT_FALSE(watch.ToggleMore(11));

    // A chunk size below 1 means no chunking: every element at once.
    for (const int depth : {0, -3}) {
        DgSetExprOptions(DgExprOptions{depth, 2, 1000});
        DgExprWatchView whole;
        // The window numbers become 3 and 6, unused so far in this test. With number 1 the
        // remembered expansion of sack would apply, and the toggle below would fold the row
        // instead of opening it.
        Watching(whole, 3 - depth, {"sack"});
        ASSERT_TRUE(whole.ToggleExpand(0));
        EXPECT_EQ(whole.GetRowCount(), 1 + 1 + 25 + 1) << depth;
        EXPECT_EQ(Row(whole, 26).name, "<24>");
        EXPECT_FALSE(Row(whole, 26).moreItem);
    }
}

TEST_F(ExprModels, FormatsShowAsAndTheSharedMemberFormats) {
    DgExprWatchView watch;
    // The rows are counter 0, where 1, letter 2 and origin 3; the checks below address them by
    // these numbers.
    Watching(watch, 1, {"counter", "where", "letter", "origin"});
    // The global integer format: decimal by default, hexadecimal when chosen; characters keep theirs.
    EXPECT_EQ(Row(watch, 0).value, "7");
    // The second option is the global integer format, where 3 means hexadecimal. These codes
    // differ from those of a single row, where 3 is decimal and 4 hexadecimal. The change reaches
    // the rows at the next rebuild.
    DgSetExprOptions(DgExprOptions{10, 3, 1000});
    watch.Rebuild();
    EXPECT_EQ(Row(watch, 0).value, "0x0007");
    EXPECT_EQ(Row(watch, 2).value, "'Q' (0x51)");
    DgSetExprOptions(DgExprOptions{});
    // What a row accepts depends on its type: the integer takes the character format 5, the
    // pointer refuses it but takes hexadecimal, and the structure refuses even the binary format
    // 1.
    EXPECT_TRUE(watch.CanSetFormat(0, 5));
    EXPECT_FALSE(watch.CanSetFormat(1, 5));
    EXPECT_TRUE(watch.CanSetFormat(1, 4));
    EXPECT_FALSE(watch.CanSetFormat(3, 1));
    watch.SetFormat(0, 1);
    // An int has 16 bits here, so 7 is padded to sixteen binary digits.
    EXPECT_EQ(Row(watch, 0).value, "0b0000000000000111");
    EXPECT_EQ(watch.GetFormat(0), 1);
    watch.SetFormat(0, 5);
    EXPECT_EQ(Row(watch, 0).value.substr(0, 1), "'");

    // Show-as reads the root's place as another type; a child row does not take it.
    watch.SetShowAs(0, 2);
    EXPECT_EQ(Row(watch, 0).type, "unsigned char");
    // Format 5 would still show a character, so decimal is chosen to make the text comparable with
    // the kernel's number. The byte read is the first one of counter, not its low-order byte.
    watch.SetFormat(0, 3);
    EXPECT_EQ(Row(watch, 0).value, std::to_string(KernelNumber("*(unsigned char*)&counter")));
    watch.SetShowAs(0, 0);
    EXPECT_EQ(Row(watch, 0).type, "int");
    ASSERT_TRUE(watch.ToggleExpand(3));
    const DgExprRowData before = Row(watch, 4);
    // Row 4 is origin's member x. The request is ignored: the type stays and the stored code
    // remains 0.
    watch.SetShowAs(4, 2);
    EXPECT_EQ(Row(watch, 4).type, before.type);
    EXPECT_EQ(watch.GetShowAs(4), 0);

    // A member's format serves that member in every row of its structure type, also through
    // a pointer, and carries over when the program has the member.
    struct Listener : GeEvent<DgExprDictFormatEvent>::Handler {
        void HandleEvent(const DgExprDictFormatEvent& event) override { formats.push_back(event.format); }
        std::vector<int> formats;
    } listener;
    // Setting the format of origin's x files it under "struct point-x", the type's name, a dash
    // and the member, and sends one event with the new code at once.
    watch.SetFormat(4, 4);
    EXPECT_EQ(listener.formats, std::vector<int>{4});
    // Opening where puts three rows above origin, so the two members are looked up by path.
    ASSERT_TRUE(watch.ToggleExpand(1));
    watch.Rebuild();
    EXPECT_EQ(Row(watch, Find(watch, "{W}Watch-1:where/x")).value, "0x0003");
    EXPECT_EQ(Row(watch, Find(watch, "{W}Watch-1:origin/x")).value, "0x0003");
    EXPECT_EQ(DgStructMemberFormats().GetFormat("struct point-x"), 4);
    EXPECT_TRUE(DgIsKnownStructMember("struct point-x"));
    EXPECT_FALSE(DgIsKnownStructMember("struct point-z"));
    EXPECT_FALSE(DgIsKnownStructMember("struct nothing-x"));
    EXPECT_FALSE(DgIsKnownStructMember("struct bag-items"));
}

TEST_F(ExprModels, EditsAreWrittenThroughTheKernelAndChangesAreMarked) {
    DgExprWatchView watch;
    Watching(watch, 1, {"counter", "origin.y"});
    // A first build has no earlier values to compare with, so no part of a row may be marked as
    // changed.
    for (int row = 0; row < 2; ++row)
        for (const bool changed : Row(watch, row).changed) EXPECT_FALSE(changed);
    ASSERT_TRUE(watch.SetValue(0, "42"));
    EXPECT_EQ(Row(watch, 0).value, "42");
    EXPECT_EQ(KernelNumber("counter"), 42);
    // Text the kernel cannot evaluate is refused.
    EXPECT_FALSE(watch.SetValue(1, "nonsense("));
    // The edited row shows its new text at once; a change behind its back is marked.
    watch.Rebuild();
    EXPECT_FALSE(Row(watch, 0).changed[1]);
    // Assigns directly through the kernel, so the model learns of the new value only at the next
    // rebuild.
    EXPECT_EQ(KernelNumber("counter = 43"), 43);
    watch.Rebuild();
    const DgExprRowData marked = Row(watch, 0);
    // Index 1 is the value's mark; the other parts of the row stayed the same.
    EXPECT_FALSE(marked.changed[0]);
    EXPECT_TRUE(marked.changed[1]);
    EXPECT_FALSE(marked.changed[2]);
    EXPECT_FALSE(marked.changed[3]);
    EXPECT_FALSE(Row(watch, 1).changed[1]);
    // A mark lasts for one rebuild: the value is now compared with 43 and has not moved.
    watch.Rebuild();
    EXPECT_FALSE(Row(watch, 0).changed[1]);

    // A static's row and a local's row of the caller's frame write their objects.
    DgExprGlobalsView statics;
    statics.LoadSymbols();
    statics.Rebuild();
    // A static's path is its full name followed directly by its plain name, hence the doubled
    // "letter".
    const int letter = Find(statics, name_ + "\\letterletter");
    ASSERT_TRUE(statics.SetValue(letter, "'Z'"));
    EXPECT_EQ(KernelNumber("letter"), 'Z');
    // The program is stopped in inner, but total belongs to main. The caller's frame must be
    // current before the locals are rebuilt, or the row would not exist.
    ASSERT_EQ(DkContext::GetCurrentContext().GetCallerContext().SetCurrentContext(), 0);
    DgExprLocalsView locals;
    locals.Rebuild();
    ASSERT_TRUE(locals.SetValue(Find(locals, "main:0total"), "77"));
    EXPECT_EQ(KernelNumber("total"), 77);
}

TEST_F(ExprModels, LocalsOfTwoFramesStaticsAndAutomaticNames) {
    // The names the current statement uses, from the kernel.
    DgExprAutoView autos;
    autos.Rebuild();
    std::vector<std::string> shown;
    for (int row = 0; row < autos.GetRowCount(); ++row) shown.push_back(Row(autos, row).name);
    // The names appear in the kernel's order, not sorted; each path is "{A}:" followed by the
    // expression twice.
    EXPECT_EQ(shown, (std::vector<std::string>{"p->x", "p", "twice"}));
    EXPECT_EQ(Row(autos, 0).path, "{A}:p->xp->x");
    EXPECT_EQ(Row(autos, 0).value, "3");

    DgExprLocalsView locals;
    locals.Rebuild();
    // Locals has no placeholder row: the three rows are depth, p and twice, and their names cannot
    // be edited.
    ASSERT_EQ(locals.GetRowCount(), 3);
    EXPECT_EQ(Row(locals, 0).path, "inner:0depth");
    EXPECT_EQ(Row(locals, 0).value, "5");
    EXPECT_EQ(Row(locals, 1).type, "struct point *");
    EXPECT_EQ(Row(locals, 2).name, "twice");
    EXPECT_EQ(Row(locals, 2).value, "10");
    EXPECT_FALSE(locals.CanEditExpression(0));
    ASSERT_EQ(DkContext::GetCurrentContext().GetCallerContext().SetCurrentContext(), 0);
    // The same model follows the current frame on rebuild, so main's two locals replace the three
    // of inner.
    locals.Rebuild();
    ASSERT_EQ(locals.GetRowCount(), 2);
    EXPECT_EQ(Row(locals, 0).name, "total");
    EXPECT_EQ(Row(locals, 0).value, "5");
    EXPECT_EQ(Row(locals, 1).value, "'m' (0x6D)");

    DgExprGlobalsView statics;
    statics.LoadSymbols();
    std::vector<std::string> names;
    for (const DkCVariableSymbol& symbol : statics.GetSymbols()) names.push_back(symbol.GetName());
    // The candidates come sorted by name, which fixes the indexes used below: counter is 1 and
    // table 5.
    EXPECT_EQ(names, (std::vector<std::string>{"bytes", "counter", "letter", "origin", "sack", "table", "where"}));
    statics.Rebuild();
    EXPECT_EQ(Row(statics, 5).name, "table <" + name_ + "\\table>");
    EXPECT_EQ(Row(statics, 5).type, "int [5]");
    // A chosen subset, kept in the window's content and restored.
    std::vector<bool> bits(names.size(), false);
    // Only counter is ticked, so the rebuilt window has a single row and shows 7.
    bits[1] = true;
    statics.SetSelection(false, bits);
    statics.Rebuild();
    ASSERT_EQ(statics.GetRowCount(), 1);
    EXPECT_EQ(Row(statics, 0).value, "7");
    PxXmlTree tree("Window");
    const PxXmlNode session = tree.Root().NewChild("Session");
    {
        // The inner block ends this storage before a second one is opened on the same nodes, so
        // the restored choice comes from what was written to the tree.
        IfContentStorage storage("Statics", tree.Root(), session, 1);
        statics.SaveSelection(storage);
    }
    DgExprGlobalsView restored;
    // The symbols are loaded before the choice is restored, in the same order as the Statics
    // window does it.
    restored.LoadSymbols();
    IfContentStorage storage("Statics", tree.Root(), session, 1);
    restored.RestoreSelection(storage);
    EXPECT_FALSE(restored.GetShowAll());
    EXPECT_EQ(restored.GetSelection(), bits);
}

TEST_F(ExprModels, TheWatchListAndQuickWatchExpressions) {
    DgExprWatchView watch;
    watch.SetWindowNumber(4);
    // The placeholder is there even before the first rebuild, so the user has a row to type into.
    ASSERT_EQ(watch.GetRowCount(), 1);
    EXPECT_TRUE(watch.IsPlaceholder(0));
    EXPECT_EQ(watch.GetWindowNumber(), 4);
    // Empty text on the placeholder is accepted but adds no entry.
    EXPECT_TRUE(watch.SetExpression(0, ""));
    EXPECT_EQ(watch.Expressions(), std::vector<std::string>{""});
    // Typing into the placeholder turns it into an entry, and the list ends in a new empty one,
    // which is row 1 for the next text.
    ASSERT_TRUE(watch.SetExpression(0, "counter"));
    watch.Rebuild();
    ASSERT_TRUE(watch.SetExpression(1, "letter"));
    watch.Rebuild();
    EXPECT_EQ(watch.Expressions(), (std::vector<std::string>{"counter", "letter", ""}));
    // Clearing the text of an existing entry removes it, and letter moves up.
    ASSERT_TRUE(watch.SetExpression(0, ""));
    watch.Rebuild();
    EXPECT_EQ(watch.Expressions(), (std::vector<std::string>{"letter", ""}));
    EXPECT_FALSE(watch.AppendExpression(""));
    watch.AppendExpression("table");
    watch.AppendExpression("where");
    watch.Rebuild();
    // The list is letter, table, where and the placeholder in row 3, which cannot be removed.
    EXPECT_FALSE(watch.MarkForRemoval(3));
    EXPECT_TRUE(watch.MarkForRemoval(0));
    EXPECT_TRUE(watch.MarkForRemoval(2));
    // Rows are marked first and removed together, so taking out row 0 does not shift row 2 before
    // its turn; only table remains.
    watch.RemoveMarked();
    EXPECT_EQ(watch.Expressions(), (std::vector<std::string>{"table", ""}));

    DgExprQuickWatchView quick;
    quick.Rebuild();
    EXPECT_EQ(quick.GetRowCount(), 0);
    // Quick Watch has a single expression and no placeholder, so only row 0 accepts text.
    EXPECT_FALSE(quick.SetExpression(1, "counter"));
    ASSERT_TRUE(quick.SetExpression(0, "counter"));
    quick.Rebuild();
    ASSERT_EQ(quick.GetRowCount(), 1);
    EXPECT_EQ(Row(quick, 0).path, "QW:counter");
}

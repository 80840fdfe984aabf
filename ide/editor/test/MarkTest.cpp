// Text marks and their types over real documents and files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "ide/editor/EdMfcDocument.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdTextMark.h"
#include "ide/editor/core/EdEditorSettings.h"

namespace {

struct Marks : ::testing::Test {
    Marks()
    {
        EdGetEditorSettings().SetDefaults();
        char folder[] = "/tmp/edmarkXXXXXX";
        dir = ::mkdtemp(folder);
        path = dir + "/m.c";
        std::ofstream(path, std::ios::binary) << "line0\nline1\nline2\nline3\nline4\n";
    }
    ~Marks() override { std::system(("rm -rf " + dir).c_str()); }
    std::unique_ptr<EdMfcDocument> OpenDoc(const std::string& file)
    {
        auto doc = std::make_unique<EdMfcDocument>();
        std::string error;
        EXPECT_TRUE(doc->OnOpenDocument(file, error)) << error;
        return doc;
    }
    std::string dir, path;
};

TEST_F(Marks, TypesAreNumberedOnceAndOrderedByPriority)
{
    EdMarkTypeTable& table = EdMarkTypeTable::Instance();
    EdMarkType a;
    a.priority = 5;
    const int32_t first = table.Register(a);
    EXPECT_GE(first, 6);  // after the built-ins
    const int32_t second = table.Register(a);
    EXPECT_EQ(second, first + 1);
    table.Remove(first);
    EXPECT_EQ(table.Register(a), second + 1);  // never reused
    // Ascending priority; the higher number first among equals.
    const auto& ordered = table.Ordered();
    for (size_t k = 1; k < ordered.size(); ++k) {
        EXPECT_LE(ordered[k - 1].priority, ordered[k].priority);
        if (ordered[k - 1].priority == ordered[k].priority)
            EXPECT_GT(ordered[k - 1].number, ordered[k].number);
    }
    EXPECT_EQ(table.Lookup(4).backgroundKind, 1);  // the bracket highlight
    EXPECT_EQ(table.Lookup(10000).backgroundKind, 0);
    EXPECT_TRUE(table.Has(10000));
    table.Remove(second);
    table.Remove(second + 1);
    table.Remove(10000);
}

TEST_F(Marks, AMarkWaitsForItsFileAndFollowsItsText)
{
    EdTextMark mark(path, {2, 1}, {2, 3}, EdMarkTypeTable::kBookmark);
    EXPECT_FALSE(mark.IsBound());
    EXPECT_EQ(mark.GetStart(), (EdMarkPos{2, 1}));
    auto doc = OpenDoc(path);
    ASSERT_TRUE(mark.IsBound());
    ASSERT_EQ(doc->Marks().size(), 1u);
    EXPECT_EQ(doc->MarksOnLine(2).size(), 1u);
    // Text before it moves it; a close without saving puts it back where it was saved.
    doc->Buffer().Replace(0, 0, L"new\r");
    EXPECT_EQ(mark.GetStart(), (EdMarkPos{3, 1}));
    doc.reset();
    EXPECT_FALSE(mark.IsBound());
    EXPECT_EQ(mark.GetFileName(), path);
    EXPECT_EQ(mark.GetStart(), (EdMarkPos{2, 1}));
    // Saved: the next opening finds it where it was at the save.
    doc = OpenDoc(path);
    doc->Buffer().Replace(0, 0, L"x\r");
    std::string error;
    ASSERT_TRUE(doc->OnSaveDocument("", error));
    doc.reset();
    EXPECT_EQ(mark.GetStart(), (EdMarkPos{3, 1}));
}

TEST_F(Marks, PositionsPastTheTextAndWideCharactersAreClampedAndCounted)
{
    std::ofstream(path, std::ios::binary) << "h\xC3\xA9llo\nb\n";
    auto doc = OpenDoc(path);
    EdTextMark far(doc.get(), {10, 0}, {10, 4}, EdMarkTypeTable::kInvisible);
    EXPECT_EQ(far.StartOffset(), doc->Buffer().Length());
    // "é" takes two bytes: column 3 is the first "l".
    EdTextMark wide(doc.get(), {0, 3}, {0, 3}, EdMarkTypeTable::kInvisible);
    EXPECT_EQ(wide.StartOffset(), 2u);
    EXPECT_EQ(wide.GetStart(), (EdMarkPos{0, 3}));
    EdTextMark past(doc.get(), {1, 40}, {1, 40}, EdMarkTypeTable::kInvisible);
    EXPECT_EQ(past.GetStart(), (EdMarkPos{1, 1}));
}

TEST_F(Marks, SavingUnderANewNameAndAFailedSave)
{
    EdMarkType staying;
    staying.flags = 1;
    const int32_t stays = EdMarkTypeTable::Instance().Register(staying);
    auto doc = OpenDoc(path);
    doc->ToggleBookmark(1);
    EdTextMark kept(path, {3, 0}, {3, 2}, stays);
    ASSERT_TRUE(kept.IsBound());
    doc->Buffer().Replace(0, 0, L"top\r");
    // A failed "save as": every mark keeps its live positions.
    std::string error;
    EXPECT_FALSE(doc->OnSaveDocument(dir + "/missing/n.c", error));
    EXPECT_TRUE(kept.IsBound());
    EXPECT_EQ(kept.GetStart(), (EdMarkPos{4, 0}));
    EXPECT_EQ(doc->BookmarkLines(), std::vector<unsigned>{2});
    // A good one: the bookmark follows the document, the other mark stays with the old name.
    ASSERT_TRUE(doc->OnSaveDocument(dir + "/n.c", error));
    EXPECT_EQ(doc->BookmarkLines(), std::vector<unsigned>{2});
    EXPECT_FALSE(kept.IsBound());
    EXPECT_EQ(kept.GetFileName(), path);
    EXPECT_EQ(kept.GetStart(), (EdMarkPos{4, 0}));
    doc->ToggleBookmark(2);
    EXPECT_TRUE(doc->BookmarkLines().empty());
    EdMarkTypeTable::Instance().Remove(stays);
}

}  // namespace

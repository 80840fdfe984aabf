// The source browser's items, row model and list without a configuration: the rows come from
// a root over entities made here, as the browse information would hand them out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>

#include "common/resources/ResString.h"
#include "common/shellkit/IfContentStorage.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/projectmanager/engine/browse/PmBrowseItem.h"
#include "ide/projectmanager/gui/PgBrowseDetailsView.h"
#include "ide/projectmanager/gui/PgBrowseFactory.h"
#include "ide/projectmanager/gui/PgBrowseItem.h"
#include "ide/projectmanager/gui/PgBrowseMfcView.h"
#include "ide/projectmanager/gui/PgBrowseView.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

// Holds the one QApplication of the test run: Google Test calls SetUp before the first test and
// TearDown after the last, so the tests can create widgets freely in between.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so they must outlive this function,
        // hence static. The count of 3 leaves out the closing null, and "offscreen" lets the tests
        // run without a display.
        static int argc = 3;
        static char name[] = "planview_browse_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        DbuCheckFrameworkVersion(PgRes::EnglishTexts());
        PgRes::RegisterMenus(DbuGetResourceInstance());
    }
    void TearDown() override
    {
        // Before the application object goes, because Qt needs widgets to be destroyed before
        // their QApplication.
        PgBrowseFactory::Destroy();
        app_.reset();
    }

private:
    std::unique_ptr<QApplication> app_;
};
// The initializer registers the environment before main runs; Google Test owns the object and
// deletes it.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Entity kinds as the browse library numbers them.
enum Kind {
    kClass = 2,
    kEnum = 3,
    kTypedef = 5,
    kFunction = 6,
    kField = 7,
    kConstant = 8,
    kVariable = 10,
    kMacro = 11
};

// Stands in for an item of the browse information. It links to other entities by plain pointers
// and owns none of them, so linked entities must live as long as the rows that show them.
class Entity : public PmBrowseItem {
public:
    Entity(std::string name, int kind, std::string file = "/p/a.c", int line = 1)
        : name_(std::move(name)), kind_(kind), file_(std::move(file)), line_(line)
    {
    }
    // Links both ways, so Owner() and the full name work from the member. Returns this entity, not
    // the member, so that calls chain into siblings.
    Entity& Member(Entity& member)
    {
        members_.push_back(&member);
        member.owner_ = this;
        return *this;
    }
    // Links one way only: a base class gets no owner from the class that derives from it.
    Entity& Base(Entity& base)
    {
        bases_.push_back(&base);
        return *this;
    }
    int Kind() const override { return kind_; }
    // A null list asks for the count alone; otherwise the members are appended after whatever the
    // list already holds.
    int Members(std::vector<PmBrowseItem*>* items) const override
    {
        if (items)
            items->insert(items->end(), members_.begin(), members_.end());
        return static_cast<int>(members_.size());
    }
    int Bases(std::vector<PmBrowseItem*>* items) const override
    {
        if (items)
            items->insert(items->end(), bases_.begin(), bases_.end());
        return static_cast<int>(bases_.size());
    }
    PmBrowseItem* Owner() const override { return owner_; }

protected:
    std::string BaseNameText() const override { return name_; }
    // Built up through the owners: main, a member of the entity "p - Debug", becomes "p -
    // Debug::main".
    std::string FullNameText() const override { return owner_ ? owner_->FullName() + "::" + name_ : name_; }
    std::string FileText() const override { return file_; }
    std::string TypeNameText() const override { return kind_ == kFunction ? "int (void)" : "int"; }
    int LineNumber() const override { return line_; }
    int ColumnNumber() const override { return 5; }

private:
    std::string name_;
    int kind_;
    std::string file_;
    int line_;
    std::vector<PmBrowseItem*> members_, bases_;
    PmBrowseItem* owner_ = nullptr;
};

// The codes of a row as digits.
std::string Codes(const PgBrowseItemData& data)
{
    std::string digits;
    // The codes are small numbers, not characters; one digit each works for 0 to 9.
    for (char c : data.lineCodes)
        digits += static_cast<char>('0' + c);
    return digits;
}

// One string per visible row, codes then name, such as "36 point", so that a single comparison
// checks order, nesting and expansion together.
std::vector<std::string> Rows(const PgBrowseView& view)
{
    std::vector<std::string> rows;
    for (int row = 0; row < view.RowCount(); ++row) {
        const PgBrowseItemData data = view.GetRowData(row);
        rows.push_back(Codes(data) + " " + data.name);
    }
    return rows;
}

// A root over the definitions: its children are filtered as the configuration row's are.
struct Browse : ::testing::Test {
    // PgBrowseState is one object for all tests, so its expansion, type mask and file filter are
    // reset before each test. The mask has all 31 lower bits set and hides no kind.
    Browse()
    {
        PgBrowseState& state = PgBrowseState::Instance();
        state.ClearExpanded();
        state.SetTypeMask(0x7FFFFFFF);
        state.SetFileFilter(0, {}, {});
        point.Member(x).Member(y);
        // Base is linked only as a base class, not as a member of the root's entity, so it shows
        // up below Shape and nowhere at the top.
        shape.Base(base).Member(area).Member(origin);
        all.Member(point).Member(main).Member(count).Member(limit).Member(shape).Member(other).Member(only);
    }
    // The view takes over the item, while the item keeps pointing at the fixture's entities. The
    // tests declare their views as locals, which go before the fixture does.
    void Fill(PgBrowseView& view) { view.AddRoot(std::make_unique<PgBrowseStdItem>(nullptr, "p/Debug", &all, false)); }
    // Finds the row by name, since row numbers shift with each expansion, and takes the first
    // match.
    void Toggle(PgBrowseView& view, const std::string& name)
    {
        for (int row = 0; row < view.RowCount(); ++row)
            if (view.GetRowData(row).name == name) {
                EXPECT_TRUE(view.ToggleRow(row)) << name;
                return;
            }
        ADD_FAILURE() << name << " is no row";
    }

    // The files matter to the filter test: main is in /p/main.c, LIMIT in /kit/inc/io.h and the
    // rest in /p/a.c. The kind 0 of "tpl" lies outside the enumeration on purpose.
    Entity all{"p - Debug", 9};
    Entity point{"point", kClass}, x{"x", kField}, y{"y", kField};
    Entity main{"main", kFunction, "/p/main.c", 4}, count{"count", kVariable}, limit{"LIMIT", kMacro, "/kit/inc/io.h"};
    Entity shape{"Shape", kClass}, base{"Base", kClass}, area{"area", kFunction}, origin{"origin", kField};
    Entity other{"tpl", 0}, only{"Lonely", kClass};
};

TEST_F(Browse, RowsShowTheTreeAndExpansionSurvivesCollapsingTheParentAndRebuilding)
{
    // Declared before the view, so it is still there while the view's rows can refer to it.
    Entity lonelyBase{"Root", kClass};
    only.Base(lonelyBase);
    PgBrowseView view;
    Fill(view);
    EXPECT_EQ(Rows(view), std::vector<std::string>{"5 p - Debug"});
    Toggle(view, "p - Debug");
    Toggle(view, "point");
    // Sorted by name ignoring case, then by kind text; a class with only base classes shows no
    // expander; the kind outside the known ones is its own row kind.
    const std::vector<std::string> expanded = {
        "6 p - Debug", "34 count", "34 LIMIT", "34 Lonely", "34 main",
        "36 point",    "034 x",    "024 y",    "35 Shape",  "24 tpl",
    };
    // The last digit is 6 for an open row, 5 for a closed one and 4 for one without an expander.
    // The digit before it is 3 while siblings follow and 2 for the last child: "35 Shape" is
    // closed with tpl after it, "24 tpl" ends the list.
    EXPECT_EQ(Rows(view), expanded);
    EXPECT_FALSE(view.ToggleRow(3)) << "a class with base classes and no members";
    EXPECT_EQ(view.GetRowData(9).rowKind, kPgRowOther);
    EXPECT_EQ(view.GetRowData(9).kindText, ResString(PgRes::kStrBrowseKindOther));
    // Paths are made from the root's path and the names below it.
    EXPECT_EQ(view.GetRowData(5).path, "p/Debug/point");
    EXPECT_EQ(view.GetRowData(6).path, "p/Debug/point/x");
    EXPECT_EQ(view.GetRowData(6).depth, 2);

    // Closing the root hides point without closing it, so opening the root again brings back all
    // ten rows.
    Toggle(view, "p - Debug");
    EXPECT_EQ(view.RowCount(), 1);
    Toggle(view, "p - Debug");
    EXPECT_EQ(Rows(view), expanded);
    view.Rebuild();  // no configuration here: the rows go
    EXPECT_EQ(view.RowCount(), 0);
    // The items are new but the root has the same path, and both the root and point open without a
    // toggle.
    Fill(view);
    EXPECT_EQ(Rows(view), expanded) << "a new root opens as the user left it";
}

TEST_F(Browse, BaseClassesComeFirstAndSortingReversesOrFallsBackToTheOldColumn)
{
    PgBrowseView view;
    Fill(view);
    Toggle(view, "p - Debug");
    Toggle(view, "Shape");
    // Only Shape is expanded below the root.
    const auto below = [&] {
        // Only Shape is open, so the rows at depth 2 are its base classes and members.
        std::vector<std::string> names;
        for (int row = 0; row < view.RowCount(); ++row)
            if (view.GetRowData(row).depth == 2)
                names.push_back(view.GetRowData(row).name + ":" + std::to_string(view.GetRowData(row).rowKind));
        return names;
    };
    // Row kinds here are the entity kind less one: function 6 gives 5 and field 7 gives 6. Base
    // has the same entity kind as Shape but gets 14, the row kind for a base class.
    EXPECT_EQ(below(), (std::vector<std::string>{"Base:14", "area:5", "origin:6"}));
    // Column 0 is already the sorting column, so choosing it again reverses the direction. The
    // base class still stays ahead of the members.
    view.SetSortColumn(0);  // rebuilds from the active configuration: none here
    EXPECT_EQ(view.SortDirection(), -1);
    // The rebuild left the view empty, so the root is added again; its expansion is remembered and
    // needs no toggles.
    Fill(view);
    EXPECT_EQ(below(), (std::vector<std::string>{"Base:14", "origin:6", "area:5"}));
    // A different column starts ascending again, and the former one becomes the tie breaker.
    view.SetSortColumn(4);
    EXPECT_EQ(view.SortDirection(), 1);
    EXPECT_EQ(view.PrimaryColumn(), 4);
    EXPECT_EQ(view.SecondaryColumn(), 0);
    Fill(view);
    // By kind text: "class" rows, then "function", "macro", "template", "variable"; names
    // break the ties.
    std::vector<std::string> top;
    // Shape is still open, so the depth check leaves out its base class and members.
    for (int row = 1; row < view.RowCount(); ++row)
        if (view.GetRowData(row).depth == 1)
            top.push_back(view.GetRowData(row).name);
    EXPECT_EQ(top, (std::vector<std::string>{"Lonely", "point", "Shape", "main", "LIMIT", "tpl", "count"}));
}

TEST_F(Browse, FiltersHideOnlyDefinitionsBelowTheRootByKindOwnerAndFile)
{
    struct Case {
        const char* name;
        unsigned mask;
        int files;
        std::vector<std::string> top;
    };
    // The expected rows fit a mask with bit kind - 1 for each kind: 0x480 has bits 7 and 10, which
    // are kConstant (8) and kMacro (11), so LIMIT passes. The kind 0 of "tpl" passes every type
    // mask, but the file filter of the last case still hides it.
    const Case cases[] = {
        {"functions and variables", 0xA60, 0, {"count", "main", "tpl"}},
        {"types", 0x101E, 0, {"Lonely", "point", "Shape", "tpl"}},
        {"constants and macros", 0x480, 0, {"LIMIT", "tpl"}},
        {"no tool chain files", 0x7FFFFFFF, 1, {"count", "Lonely", "main", "point", "Shape", "tpl"}},
        {"project files only", 0x7FFFFFFF, 2, {"main"}},
    };
    for (const Case& c : cases) {
        // Without this the root would open by itself from the second case on, and the toggle below
        // would close it.
        PgBrowseState::Instance().ClearExpanded();
        PgBrowseState::Instance().SetTypeMask(c.mask);
        // Filter 1 hides LIMIT because its file lies under the tool chain directory; "/KIT/"
        // against "/kit/inc/io.h" shows that case is ignored. Filter 2 keeps only files in the
        // given list, here main's. Filter 0 uses neither argument.
        PgBrowseState::Instance().SetFileFilter(c.files, "/KIT/", {"/p/main.c"});
        PgBrowseView view;
        Fill(view);
        Toggle(view, "p - Debug");
        std::vector<std::string> top;
        for (int row = 1; row < view.RowCount(); ++row)
            if (view.GetRowData(row).depth == 1)
                top.push_back(view.GetRowData(row).name);
        EXPECT_EQ(top, c.top) << c.name;
    }
    // Members are never filtered: the types mode hides fields below the root only.
    PgBrowseState::Instance().SetTypeMask(0x101E);
    // Together with the mask this rejects a field in /p/a.c twice over: by its kind and because
    // the list names only /p/b.c.
    PgBrowseState::Instance().SetFileFilter(2, {}, {"/p/b.c"});
    // No parent makes this item a root, so its children x and y go through the filters.
    PgBrowseStdItem root(nullptr, "point", &this->point, false);
    EXPECT_TRUE(root.IsFilteredOut(kField, "/p/a.c"));
    EXPECT_TRUE(root.Expand(1, 0, 4));
    // Expanding succeeds even though both children are hidden; only the count shows it.
    EXPECT_EQ(root.CountVisibleDescendants(nullptr), 0);
    // The same entity under a parent: neither filter applies to its children, so x and y both
    // count.
    PgBrowseStdItem under(&root, "point/point", &this->point, false);
    EXPECT_FALSE(under.IsFilteredOut(kField, "/p/a.c"));
    EXPECT_TRUE(under.Expand(1, 0, 4));
    EXPECT_EQ(under.CountVisibleDescendants(nullptr), 2);
}

TEST_F(Browse, TheListDrawsSearchesGoesToTheOwnerAndKeepsItsStateWithTheLayout)
{
    PgBrowseSplitterWnd window;
    PgBrowseMfcView& list = *window.List();
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Fill(list.Rows());
    // Opens the root. The rows are now 0 the root, 1 count, 2 LIMIT, 3 Lonely, 4 main, 5 point, 6
    // Shape and 7 tpl; the row numbers below rely on this order.
    list.Rows().ToggleRow(0);
    EXPECT_EQ(list.ListModel().rowCount(), 8);
    EXPECT_EQ(list.ListModel().index(1, 1).data().toString(), "count");
    // The kind texts follow the row kinds: kVariable is 10, so its text is the one at offset 9.
    EXPECT_EQ(list.ListModel().index(1, 0).data().toString().toStdString(), ResString(PgRes::kStrBrowseKindFirst + 9));
    EXPECT_EQ(window.Details()->height(), window.DetailsHeight());
    window.resize(400, 500);
    EXPECT_EQ(window.Details()->height(), window.DetailsHeight()) << "the details pane keeps its height";

    // Type-ahead from row 1; a longer text goes on from the row found, a shorter starts again.
    EXPECT_EQ(list.FindRow("l"), 2);
    EXPECT_EQ(list.FindRow("lo"), 3);
    EXPECT_EQ(list.FindRow("l"), 2);
    EXPECT_EQ(list.FindRow("p - "), -1) << "the root is not searched";

    // The details of the selected row; none for the root.
    list.SelectRow(4);
    EXPECT_TRUE(window.Details()->Shows());
    EXPECT_EQ(window.Details()->Value(0), "p - Debug::main");
    bool enabled = true;
    ASSERT_TRUE(list.OnUpdateCmd(PgBrowseMfcView::kCmdGoToOwner, enabled));
    EXPECT_TRUE(enabled) << "main's owner is the root's entity";

    // Only the configuration row drags out, its name as text, and only while it is selected.
    EXPECT_EQ(list.DragData(4), nullptr);
    EXPECT_EQ(list.DragData(0), nullptr) << "not selected";
    // The flag depends on the row alone: it is set for the root even though main is selected.
    EXPECT_TRUE(list.ListModel().flags(list.ListModel().index(0, 1)) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(list.ListModel().flags(list.ListModel().index(4, 1)) & Qt::ItemIsDragEnabled);
    list.SelectRow(0);
    const std::unique_ptr<QMimeData> dragged = list.DragData(0);
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->text(), list.ListModel().index(0, 1).data().toString());
    EXPECT_EQ(dragged->text().toStdString(), "p - Debug");
    // Puts the selection away from the row clicked next, so that the click could be seen to move
    // it.
    list.SelectRow(4);

    // The expander box toggles without selecting.
    const QRect box = list.ExpanderRect(5);
    ASSERT_TRUE(box.isValid());
    EXPECT_EQ(list.ListModel().index(5, 1).data().toString(), "point");
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());
    // The eight rows plus the fields x and y of point.
    EXPECT_EQ(list.ListModel().rowCount(), 10);
    EXPECT_EQ(list.SelectedRow(), 4);

    // The menu checks the current modes; choosing one sets the title suffix.
    PgBrowseMfcView::SetTypeMode(3);
    PgBrowseMfcView::SetFileFilterSetting(2);
    // Collected in menu order, so the comparison also proves that nothing else is checked and that
    // the type entries come before the file entries.
    std::vector<uint32_t> checked;
    for (const PgBrowseMfcView::MenuItem& item : list.ContextMenuItems())
        if (item.checked)
            checked.push_back(item.id);
    EXPECT_EQ(checked, (std::vector<uint32_t>{PgBrowseMfcView::kCmdTypeConstants, PgBrowseMfcView::kCmdFilesProject}));
    EXPECT_EQ(PgBrowseMfcView::TitleSuffix(3), ResString(PgRes::kStrBrowseSuffixConstants));

    // An XML tree in memory takes the place of the saved layout. Both storages below use the same
    // name and node, so the second one reads what the first one wrote.
    PxXmlTree tree("Layout");
    PxXmlNode window1 = tree.Root().NewChild("Window");
    {
        IfContentStorage storage("SourceBrowser", window1, tree.Root(), 1);
        EXPECT_TRUE(list.SaveState(storage));
    }
    // Moves both settings off the saved values, so that only RestoreState can bring back 3 and 2.
    PgBrowseMfcView::SetTypeMode(0);
    PgBrowseMfcView::SetFileFilterSetting(0);
    {
        IfContentStorage storage("SourceBrowser", window1, tree.Root(), 1);
        EXPECT_TRUE(list.RestoreState(storage));
    }
    EXPECT_EQ(PgBrowseMfcView::TypeMode(), 3);
    EXPECT_EQ(PgBrowseMfcView::FileFilterSetting(), 2);
    // Restoring the mode also puts its mask into the shared state: mode 3 gives 0x480, the
    // constants and macros mask of the filter test.
    EXPECT_EQ(PgBrowseState::Instance().TypeMask(), 0x480u);
    // The modes are static and outlive this window, so the restored values are not left behind for
    // later tests.
    PgBrowseMfcView::SetTypeMode(0);
    PgBrowseMfcView::SetFileFilterSetting(1);
}

}  // namespace

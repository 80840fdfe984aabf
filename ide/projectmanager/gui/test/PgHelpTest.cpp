// The Help menu and the context help file database over the installation's tool chain: the
// built-in entries and the shipped list in the merged Help menu, help-file lists read from a
// folder (upper and lower parts, submenus, invalid items, language files, $TOOLKIT_DIR$), and
// entries opened through the desktop's URL handlers, recorded here: documents and web
// addresses open, programs and scripts never do.
#include <sys/stat.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include "ide/framework/gui/IfMenuMerger.h"
#include "ide/projectmanager/gui/PgContextHelpFileDB.h"
#include "ide/projectmanager/gui/PgHelpMenuMgr.h"
#include "ide/projectmanager/gui/test/PgBuildFixture.h"

namespace {

using namespace pgtest;

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::string Stored(const std::string& posix) { return platform::ToStoredPath(posix); }

}  // namespace

// What the desktop was asked to open.
class OpenRecorder : public QObject {
    Q_OBJECT
public:
    OpenRecorder()
    {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenRecorder() override
    {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    std::vector<std::string> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
};

namespace {

struct ViewerCounter : IfHelpViewer {
    explicit ViewerCounter(int& closes) : closes(closes) {}
    void CloseAll() override { ++closes; }
    int& closes;
};

// The texts of a menu, one line per item, submenus indented; "-" for a separator.
std::string Text(const std::vector<IfMenuItem>& items, int depth = 0)
{
    std::string text;
    for (const IfMenuItem& item : items) {
        text += std::string(depth * 2, ' ') + (item.kind == IfMenuItem::Kind::Separator ? "-" : item.text) + "\n";
        text += Text(item.items, depth + 1);
    }
    return text;
}

const IfMenuItem* HelpPopup(const IfMenu& bar)
{
    for (const IfMenuItem& item : bar.items)
        if (item.text == "&Help")
            return &item;
    return nullptr;
}

TEST(PgContextHelpFileDB, KnowsEachToolChainsCompiledHelp)
{
    int closes = 0;
    IfHelpLauncher::Instance().SetViewer(std::make_unique<ViewerCounter>(closes));
    PgContextHelpFileDB db;
    std::list<std::string> files{"kept"};
    EXPECT_EQ(db.GetHelpFiles("nosuchchain", files), 0);
    EXPECT_EQ(files, std::list<std::string>{"kept"});
    files.clear();
    ASSERT_EQ(db.GetHelpFiles("sam8", files), 1);
    EXPECT_EQ(files.front(), Stored(e2e::DistDir() + "/sam8") + "\\doc\\Helpsam8Contents.chm");
    EXPECT_EQ(closes, 1);
    db.GetHelpFiles("sam8", files);
    EXPECT_EQ(closes, 1);  // the same folder again: the viewer's state stays
    // Without an active configuration, the first folder's.
    ASSERT_TRUE(PgWorkspace::NewEmptyWorkspace());
    std::list<std::string> active;
    EXPECT_EQ(db.GetActiveHelpFiles(active), 1);
    EXPECT_EQ(active, std::list<std::string>{files.front()});
    IfHelpLauncher::Instance().SetViewer(nullptr);
}

// The installation's one tool chain: its built-in entries, a separator and the shipped list's
// entry in the upper part, shown at the first update without an active configuration; no tool
// chain list. The shipped document opens through the desktop.
TEST(PgHelpMenuMgr, ShowsTheShippedToolChainsEntries)
{
    ASSERT_TRUE(PgWorkspace::NewEmptyWorkspace());
    IfMenuMerger merger(IfMenu{{IfMenuItem::Popup(
        "&Help", {IfMenuItem::EntryPoint("$IP_HELP_TARGET$]"), IfMenuItem::EntryPoint("$IP_HELP_TARGET_LIST$]"),
                  IfMenuItem::EntryPoint("$IP_HELP_COMMON$]"), IfMenuItem::Command("&About...", 57664)})}});
    PgContextHelpFileDB db;
    PgHelpMenuMgr manager;
    PgHelpMenu* menu = manager.Menu("sam8");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Text(menu->TargetMenu().items),
              "Help Contents\nHelp Index\nSearch Help\n-\nSAM8 Tool Kit: Getting Started\n");
    EXPECT_TRUE(menu->ListMenu().items.empty());
    EXPECT_FALSE(menu->TargetShown());
    manager.UpdateForActiveConfiguration();
    EXPECT_EQ(manager.Current(), "sam8");
    EXPECT_TRUE(menu->TargetShown());
    const IfMenuItem* help = HelpPopup(merger.Bar());
    ASSERT_NE(help, nullptr);
    const std::string shown = Text(help->items);
    EXPECT_NE(shown.find("Help Contents\nHelp Index\nSearch Help\n-\nSAM8 Tool Kit: Getting Started\n"),
              std::string::npos)
        << shown;

    ASSERT_EQ(manager.Items().size(), 4u);
    EXPECT_EQ(manager.Items().begin()->first, PgHelpMenuMgr::kFirstId);
    OpenRecorder recorder;
    Prompts prompts;
    EXPECT_TRUE(manager.Run(PgHelpMenuMgr::kFirstId + 3));
    EXPECT_EQ(recorder.opened,
              std::vector<std::string>{
                  QUrl::fromLocalFile(QString::fromStdString(e2e::DistDir() + "/sam8/doc/getting_started.html"))
                      .toString()
                      .toStdString()});
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_FALSE(manager.Run(PgHelpMenuMgr::kFirstId + 4));
}

// The module's end takes every entry out of the Help menu.
TEST(PgHelpMenuMgr, LeavesNoEntryBehind)
{
    ASSERT_TRUE(PgWorkspace::NewEmptyWorkspace());
    IfMenuMerger merger(IfMenu{{IfMenuItem::Popup(
        "&Help", {IfMenuItem::EntryPoint("$IP_HELP_TARGET$]"), IfMenuItem::EntryPoint("$IP_HELP_TARGET_LIST$]"),
                  IfMenuItem::EntryPoint("$IP_HELP_COMMON$]"), IfMenuItem::Command("&About...", 57664)})}});
    {
        PgContextHelpFileDB db;
        PgHelpMenuMgr manager;
        manager.UpdateForActiveConfiguration();
        ASSERT_NE(Text(HelpPopup(merger.Bar())->items).find("Help Contents"), std::string::npos);
    }
    EXPECT_EQ(Text(HelpPopup(merger.Bar())->items),
              "$IP_HELP_TARGET$]\n$IP_HELP_TARGET_LIST$]\n$IP_HELP_COMMON$]\n&About...\n");
}

class HelpLists : public testing::Test {
protected:
    std::string Folder() const { return Stored(folder_.Dir()); }
    e2e::Folder folder_{"pghelp"};
};

// Upper and lower lists in name order: a lower submenu's entries go straight into the lower
// menu, an upper submenu becomes a popup after a separator, an invalid item ends its level,
// the first $TOOLKIT_DIR$ of a file is replaced when read, and neither hidden lists nor lists of
// another language than the IDE's (none is set here) are read.
TEST_F(HelpLists, ReadsUpperAndLowerListsWithSubmenus)
{
    folder_.Write("a.helpfiles",
                  "<list><item><label>Manual</label><file>$TOOLKIT_DIR$\\m$TOOLKIT_DIR$.pdf</file></item>"
                  "<item><label>More</label><submenu>1</submenu><submenu>"
                  "<item><label>Inner</label><file>in.pdf</file></item></submenu></item>"
                  "<item><file>nolabel.pdf</file></item>"
                  "<item><label>After invalid</label><file>x.pdf</file></item></list>");
    folder_.Write("b.helpfiles", "<list><loc>lower</loc><item><label>Low</label><file>low.pdf</file></item>"
                                 "<item><label>Sub</label><submenu>1</submenu><submenu>"
                                 "<item><label>Flat</label><file>flat.pdf</file></item></submenu></item></list>");
    folder_.Write("c.ENU.helpfiles", "<list><item><label>English</label><file>e.pdf</file></item></list>");
    folder_.Write("c.JPN.helpfiles", "<list><item><label>Japanese</label><file>j.pdf</file></item></list>");
    folder_.Write(".d.helpfiles", "<list><item><label>Hidden</label><file>h.pdf</file></item></list>");
    folder_.Write("e.helpfiles", "<list><item><label>broken</label>");

    PgHelpMenuMgr manager;
    const size_t before = manager.Items().size();
    PgHelpMenu menu("Test", true);
    manager.ReadHelpFileLists(Folder(), menu, "KIT");
    EXPECT_EQ(Text(menu.TargetMenu().items), "Manual\nMore\n  Inner\n");
    EXPECT_EQ(Text(menu.ListMenu().items), Text(menu.TargetMenu().items));
    EXPECT_EQ(Text(menu.CommonMenu().items), "Low\nFlat\n");
    ASSERT_EQ(manager.Items().size(), before + 4);
    EXPECT_EQ(manager.Items().at(PgHelpMenuMgr::kFirstId + before).file, "KIT\\m$TOOLKIT_DIR$.pdf");
}

// Documents of a known kind and web addresses go to the desktop; a program, a script, a file
// of an unknown kind or a folder is refused with a message and never handed on; a missing file
// is reported by its name.
TEST_F(HelpLists, OpensOnlyDocumentsAndWebAddresses)
{
    folder_.Write("manual.pdf", "%PDF-1.4");
    folder_.Write("run.sh", "#!/bin/sh\ntouch ran\n");
    ::chmod(folder_.Path("run.sh").c_str(), 0755);
    folder_.Write("tool.desktop", "[Desktop Entry]\nExec=touch ran\n");
    folder_.Write("script.py", "print(1)\n");
    folder_.Write("exec.pdf", "%PDF-1.4");
    ::chmod(folder_.Path("exec.pdf").c_str(), 0755);
    std::string items;
    for (const char* name : {"manual.pdf", "run.sh", "tool.desktop", "script.py", "exec.pdf", "missing.pdf", ""})
        items += std::string("<item><label>") + (*name ? name : "folder") + "</label><file>" + Folder() + "\\" + name +
                 "</file></item>";
    items += "<item><label>web</label><file>https://example.org/manual.html</file></item>";
    folder_.Write("list.helpfiles", "<list>" + items + "</list>");

    PgHelpMenuMgr manager;
    PgHelpMenu menu("Test", false);
    const uint32_t first = PgHelpMenuMgr::kFirstId + static_cast<uint32_t>(manager.Items().size());
    manager.ReadHelpFileLists(Folder(), menu, {});
    OpenRecorder recorder;
    Prompts prompts;
    for (uint32_t id = first; id < first + 8; ++id)
        EXPECT_TRUE(manager.Run(id));
    EXPECT_EQ(recorder.opened,
              (std::vector<std::string>{
                  QUrl::fromLocalFile(QString::fromStdString(folder_.Path("manual.pdf"))).toString().toStdString(),
                  "https://example.org/manual.html"}));
    ASSERT_EQ(prompts.asked.size(), 6u);
    EXPECT_NE(prompts.asked[4].find("missing.pdf"), std::string::npos) << prompts.asked[4];
    EXPECT_NE(prompts.asked[0].find("run.sh"), std::string::npos) << prompts.asked[0];
    EXPECT_FALSE(folder_.Exists("ran"));
}

}  // namespace

#include "PgHelpTest.moc"

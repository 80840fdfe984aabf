/*
 * Tests the project tree and the per-configuration state in memory, without a tool chain or files
 * on disk. Tests of the tree itself use a bare PmiProject; those about locks, exclusion, dirty
 * marks and background work take Fixture, which adds one configuration. EventLog subscribes by
 * being constructed and records event kinds in the order they arrive. The background tests run a
 * real worker thread and talk to its callbacks through atomics, so each has to see the refresh
 * running before it blocks or disables.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmNode.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiProject.h"

namespace {

std::vector<std::wstring> ChildNames(PmiNode* node)
{
    std::vector<PmiNode*> children;
    node->GetChildren(&children);
    std::vector<std::wstring> names;
    for (PmiNode* c : children)
        names.push_back(c->Name());
    return names;
}

// A project with one configuration made without a tool chain, enough for the tree and the
// per-configuration flags.
struct Fixture {
    PmiProject project{nullptr};
    PmiConfiguration* configuration;

    Fixture()
    {
        auto made = std::make_unique<PmiConfiguration>(&project, L"Debug", nullptr, nullptr, 0);
        // The pointer is read before the move, because made is empty afterwards and the project
        // owns the configuration.
        configuration = made.get();
        project.AppendConfiguration(std::move(made));
    }
};

class EventLog : public PmNodeEventSubscriber {
public:
    void OnNodeEvent(PmNodeEvent& event) override { kinds.push_back(event.Kind()); }
    std::vector<int> kinds;
};

}  // namespace

TEST(ProjectTree, GroupsComeFirstThenNamesWithoutCase)
{
    PmiProject project(nullptr);
    PmiGroup* root = project.RootGroup();
    project.InsertFile(root, L"\\w\\b.c");
    project.InsertFile(root, L"\\w\\A.c");
    project.InsertGroup(root, L"z");
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"z", L"A.c", L"b.c"}));
}

TEST(ProjectTree, OneNodePerPathWhateverTheCase)
{
    PmiProject project(nullptr);
    PmiGroup* root = project.RootGroup();
    PmiGroup* g1 = project.InsertGroup(root, L"one");
    PmiGroup* g2 = project.InsertGroup(root, L"two");
    PmiFile* a = project.InsertFile(g1, L"\\w\\main.c");
    // A path that is already a member gives back the existing node: it stays in its first group
    // with its first spelling, and g2 stays empty.
    PmiFile* b = project.InsertFile(g2, L"\\W\\MAIN.C");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->Parent(), g1);
    EXPECT_TRUE(ChildNames(g2).empty());
    EXPECT_EQ(a->Name(), L"main.c");
    EXPECT_EQ(a->BaseName(), L"main");
    EXPECT_EQ(a->Extension(), L".c");
    // The name starts after the last backslash, slash or colon, and the base name ends at the last
    // dot of the name. So x.tar.gz gives x.tar, .profile gives an empty base, and the dot in the
    // folder w.d does not count.
    struct Parts {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* base;
    };
    for (const Parts& p : {Parts{L"\\w.d\\make", L"make", L"make"}, Parts{L"C:x.tar.gz", L"x.tar.gz", L"x.tar"},
                           Parts{L"\\w/.profile", L".profile", L""}, Parts{L"C:\\", L"", L""}}) {
        PmiFile* file = project.FileNode(p.path);
        EXPECT_EQ(file->FileName(), p.name) << p.path;
        EXPECT_EQ(file->BaseName(), p.base) << p.path;
    }

    PmProject exported;
    PmNode rootNode = exported.RootNode();
    ASSERT_TRUE(exported.InsertMemberGroup(rootNode, "g"));
    std::vector<PmNode> children;
    rootNode.Children(&children);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].Path(), "");
    EXPECT_TRUE(children[0].IsGroup());
    // A handle from the project has no configuration.
    EXPECT_FALSE(rootNode.HasLocalSettings());
    EXPECT_FALSE(rootNode.CanHaveSettings());
    EXPECT_FALSE(rootNode.IsExcluded());
}

TEST(ProjectTree, MovesAndRemovals)
{
    PmiProject project(nullptr);
    PmiGroup* root = project.RootGroup();
    PmiGroup* outer = project.InsertGroup(root, L"outer");
    PmiGroup* inner = project.InsertGroup(outer, L"inner");
    PmiFile* file = project.InsertFile(inner, L"\\w\\x.c");
    // FileNode makes a node for the path without putting it into the tree. It is still missing
    // from the member files at the end, because CanMoveNode only asks and moves nothing.
    PmiFile* loose = project.FileNode(L"\\w\\gen.c");

    EXPECT_FALSE(project.CanMoveNode(outer, inner));  // into its own subgroup
    EXPECT_FALSE(project.CanMoveNode(root, outer));   // the root
    EXPECT_FALSE(project.CanMoveNode(inner, file));   // into a file
    EXPECT_FALSE(project.CanMoveNode(inner, outer));  // already there
    EXPECT_TRUE(project.CanMoveNode(file, outer));
    EXPECT_TRUE(project.CanMoveNode(loose, root));    // a file outside the tree

    // The file is taken out of outer first; otherwise it would leave the tree together with outer,
    // as inner does below.
    ASSERT_TRUE(project.MoveNode(file, root));
    EXPECT_EQ(file->Parent(), root);
    EXPECT_FALSE(project.RemoveMember(root));
    ASSERT_TRUE(project.RemoveMember(outer));
    EXPECT_FALSE(inner->IsMember());
    EXPECT_EQ(inner->Parent(), nullptr);

    std::vector<PmiFile*> members;
    EXPECT_EQ(project.GetMemberFiles(members), 1);
    EXPECT_EQ(members[0], file);
}

TEST(ProjectTree, AFileIsOneNodeWhateverTheCaseOfItsLetters)
{
    PmiProject project(nullptr);
    PmiFile* file = project.FileNode(L"\\W\\Src\\\u00C4b.C");
    // The lookups that must hit vary the letters a to z only and keep the same umlaut. A plain a
    // in its place names another file, and so does another extension.
    EXPECT_EQ(project.FileNode(L"\\w\\src\\\u00C4B.c"), file);
    EXPECT_EQ(project.FileNode(L"\\W\\SRC\\\u00C4B.C"), file);
    EXPECT_EQ(file->Path(), L"\\W\\Src\\\u00C4b.C");  // the node keeps the spelling it was made with
    EXPECT_NE(project.FileNode(L"\\w\\src\\ab.c"), file);
    EXPECT_NE(project.FileNode(L"\\w\\src\\\u00E4b.cc"), file);
}

TEST(ProjectTree, StructuralChangesRefusedWhileLocked)
{
    Fixture f;
    PmiGroup* root = f.project.RootGroup();
    PmiFile* file = f.project.InsertFile(root, L"\\w\\a.c");
    ASSERT_TRUE(f.configuration->Lock());
    // The lock does not nest: a second Lock fails, and the single Unlock below releases it.
    EXPECT_FALSE(f.configuration->Lock());
    EXPECT_TRUE(f.project.IsLocked());
    EXPECT_EQ(f.project.InsertGroup(root, L"g"), nullptr);
    EXPECT_EQ(f.project.InsertFile(root, L"\\w\\b.c"), nullptr);
    EXPECT_FALSE(f.project.RemoveMember(file));
    EXPECT_FALSE(f.project.RemoveConfiguration(f.configuration));
    EXPECT_FALSE(f.configuration->SetExcluded(file, true));
    f.configuration->Unlock();
    EXPECT_FALSE(f.project.IsLocked());
    EXPECT_TRUE(f.project.RemoveMember(file));
}

TEST(ProjectTree, ExclusionIsInheritedDownwards)
{
    Fixture f;
    PmiGroup* group = f.project.InsertGroup(f.project.RootGroup(), L"g");
    PmiFile* file = f.project.InsertFile(group, L"\\w\\a.c");
    PmNode fileNode(file, f.configuration);
    PmNode groupNode(group, f.configuration);
    groupNode.SetExcluded(true);
    EXPECT_TRUE(fileNode.IsExcluded());
    // The mark is stored at the group only; the file finds it by way of its parent. So clearing
    // the group below is enough to free the file.
    EXPECT_FALSE(fileNode.IsExplicitlyExcluded());
    EXPECT_TRUE(groupNode.IsExplicitlyExcluded());
    std::vector<PmiNode*> built;
    EXPECT_EQ(f.configuration->ProjectFiles(built), 0);
    groupNode.SetExcluded(false);
    EXPECT_FALSE(fileNode.IsExcluded());
}

TEST(ProjectTree, DirtyMarksClimbAndClear)
{
    Fixture f;
    PmiGroup* group = f.project.InsertGroup(f.project.RootGroup(), L"g");
    PmiFile* file = f.project.InsertFile(group, L"\\w\\a.c");
    // These addresses serve as keys only. SetDirtyState may compare the pointers but must not
    // follow them, as there is no object behind them.
    auto* compiler = reinterpret_cast<PmiTool*>(0x10);
    auto* assembler = reinterpret_cast<PmiTool*>(0x20);
    EventLog log;

    EXPECT_EQ(f.configuration->SetDirtyState(file, compiler, 1), 1);
    EXPECT_EQ(PmNode(file, f.configuration).GetDirtyState(), PmNode::kOutOfDate);
    EXPECT_EQ(PmNode(group, f.configuration).GetDirtyState(), PmNode::kOutOfDate);
    EXPECT_EQ(PmNode(f.project.RootGroup(), f.configuration).GetDirtyState(), PmNode::kOutOfDate);
    // One event each for the file, its group and the root, since the mark changed the state of all
    // three.
    EXPECT_EQ(log.kinds, (std::vector<int>{3, 3, 3}));

    log.kinds.clear();
    EXPECT_EQ(f.configuration->SetDirtyState(file, compiler, 1), 1);
    EXPECT_TRUE(log.kinds.empty());

    f.configuration->SetDirtyState(file, assembler, 1);
    // States are kept per tool, and the return value is the state left for the node. Compiler and
    // assembler are both at 1 here; clearing the compiler still gives 1 because of the assembler,
    // moving the assembler to 2 gives 2, and clearing it gives 0.
    EXPECT_EQ(f.configuration->SetDirtyState(file, compiler, 0), 1);
    EXPECT_EQ(f.configuration->SetDirtyState(file, assembler, 2), 2);
    EXPECT_EQ(PmNode(file, f.configuration).GetDirtyState(), PmNode::kBeingBuilt);
    EXPECT_EQ(f.configuration->SetDirtyState(file, assembler, 0), 0);
    EXPECT_EQ(f.configuration->DirtyState(file), 0);
}

TEST(ProjectEvents, KindsAreMappedAndDeliveredInOrder)
{
    struct Recorder : PmBuildEventSubscriber {
        explicit Recorder(std::vector<std::pair<int, int>>& log, int id) : log(log), id(id) {}
        // The copy gets id 102, so an event delivered to it would show in the log. None is
        // expected there: copying a subscriber does not subscribe the copy.
        Recorder(const Recorder& other) : PmBuildEventSubscriber(other), log(other.log), id(other.id + 100) {}
        void OnBuildEvent(PmBuildEvent& e) override { log.emplace_back(id, e.Kind()); }
        std::vector<std::pair<int, int>>& log;
        int id;
    };
    std::vector<std::pair<int, int>> log;
    Recorder first(log, 1);
    {
        Recorder second(log, 2);
        Recorder copy(second);
        RaiseBuildEvent(PmiBuildEvent{7});
        RaiseBuildEvent(PmiBuildEvent{4});
    }
    RaiseBuildEvent(PmiBuildEvent{1});
    // Subscribers are called in the order they were created. Kind 7 arrives as 2, while 4 and 1
    // pass as they are. The last event reaches only first, because second unsubscribed when its
    // block ended.
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}, {1, 4}, {2, 4}, {1, 1}}));

    EventLog nodes;
    RaiseNodeEvent(PmiNodeEvent{nullptr, nullptr, 9});
    RaiseNodeEvent(PmiNodeEvent{nullptr, nullptr, 2});
    EXPECT_EQ(nodes.kinds, (std::vector<int>{3, 2}));
}

TEST(ProjectMarks, ChangesOfTheMarksAreAnnounced)
{
    PmiProject project(nullptr);
    EventLog log;
    project.SetModified(true);
    project.SetModified(true);
    project.SetDebuggerSettingsModified(true);
    project.SetModified(false);
    // Four calls but three events: the second call changes nothing. The project mark and the
    // debugger mark are separate, as the last two checks show.
    EXPECT_EQ(log.kinds, (std::vector<int>{4, 4, 4}));
    EXPECT_TRUE(project.IsModified(true));
    EXPECT_FALSE(project.IsModified(false));
}

TEST(ProjectVariables, ProjectAnswersItsOwn)
{
    PmiProject project(nullptr);
    project.SetFilePath(L"\\work\\p\\a.ztp");
    project.InsertFile(project.RootGroup(), L"\\b\\x.H");
    project.InsertFile(project.RootGroup(), L"\\a\\y.h");
    project.InsertFile(project.RootGroup(), L"\\a\\z.hpp");
    project.InsertFile(project.RootGroup(), L"\\a\\m.c");
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {L"$PROJ_DIR$", L"\\work\\p"},
        {L"$PROJ_FNAME$", L"a"},
        {L"$PROJ_PATH$", L"\\work\\p\\a.ztp"},
        {L"$PATHS_OF_PROJECT_HEADER_FILES$", L"-I\\a\\\n-I\\b\\"},
        {L"$PROJ_FILES$", L"\\a\\m.c\n\\b\\x.H\n\\a\\y.h\n\\a\\z.hpp"},
    };
    for (const Case& c : cases) {
        std::wstring value = L"untouched";
        EXPECT_TRUE(project.ExpandVar(c.name, value)) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    std::wstring value = L"untouched";
    // Variable names are compared with case, and a name that is not answered leaves value alone.
    EXPECT_FALSE(project.ExpandVar(L"$proj_dir$", value));
    EXPECT_EQ(value, L"untouched");
}

TEST(BackgroundProcessing, BlocksNestAndTheWorkerStopsByJoining)
{
    Fixture f;
    PmiConfiguration& c = *f.configuration;
    // The callbacks hold references to these locals, so the worker has to be stopped before the
    // test returns.
    std::atomic<int> refreshes{0};
    std::atomic<bool> inRefresh{false};
    std::atomic<bool> abortAsked{false};
    c.SetBackgroundRefresh(
        [&] {
            // Bounded at 500 times 10 ms, about five seconds, so that a missing abort breaks the
            // two second limit below but does not hang the test.
            inRefresh = true;
            ++refreshes;
            // A long refresh that ends only when it is aborted.
            for (int i = 0; i < 500 && !abortAsked; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            inRefresh = false;
        },
        [&] { abortAsked = true; });

    EXPECT_FALSE(c.IsBackgroundEnabled());
    c.EnableBackgroundProcessing(true);
    c.EnableBackgroundProcessing(true);
    for (int i = 0; i < 200 && !inRefresh; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(inRefresh);

    // A block aborts the running refresh and returns once the worker left it.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(c.BlockBackgroundProcessing());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(inRefresh);
    EXPECT_TRUE(abortAsked);
    // True goes to the caller that placed the block, false to one that found it in place. Of the
    // three calls in this test the first gets true, so one Unblock at the end frees the
    // configuration.
    EXPECT_FALSE(c.BlockBackgroundProcessing());
    const int seen = refreshes;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(refreshes, seen);

    // The project's block of all configurations nests inside ours.
    PmProject::BlockInfo info;
    info.configurations.push_back(&c);
    info.blocked.push_back(c.BlockBackgroundProcessing());
    EXPECT_FALSE(info.blocked[0]);
    EXPECT_TRUE(c.IsBlocked());

    // Disabling while a block is held ends the thread; the block stays with its owner.
    c.EnableBackgroundProcessing(false);
    EXPECT_FALSE(c.IsBackgroundEnabled());
    EXPECT_TRUE(c.IsBlocked());
    c.UnblockBackgroundProcessing();
    EXPECT_FALSE(c.IsBlocked());
}

TEST(BackgroundProcessing, DisablingDuringARefreshAbortsAndJoins)
{
    Fixture f;
    PmiConfiguration& c = *f.configuration;
    std::atomic<bool> inRefresh{false};
    std::atomic<bool> abortAsked{false};
    c.SetBackgroundRefresh(
        [&] {
            inRefresh = true;
            // Has no time limit and ends only by the abort, so disabling must ask for the abort
            // before it waits for the thread; the other way round the test would hang.
            while (!abortAsked)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [&] { abortAsked = true; });
    c.EnableBackgroundProcessing(true);
    for (int i = 0; i < 200 && !inRefresh; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(inRefresh);
    const auto start = std::chrono::steady_clock::now();
    c.EnableBackgroundProcessing(false);
    EXPECT_TRUE(abortAsked);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(c.IsBlocked());
}

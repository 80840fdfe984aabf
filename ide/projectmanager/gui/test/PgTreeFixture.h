#pragma once
// What the workspace window's tests share: projects on disk with groups and files, the
// controller over them, and readers of the tree's rows and events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ide/projectmanager/gui/PgProjTree.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "tests/e2e/ToolRun.h"

namespace pgtest {

std::string Stored(const std::string& posix);
// The connector codes as digits.
std::string Codes(const std::string& lines);
std::vector<std::string> Rows(const PgProjTree& tree);

// Records the model's events.
struct EventCounter : PgProjTree::Event::Handler {
    explicit EventCounter(PgProjTree& tree) : PgProjTree::Event::Handler(&tree) {}
    void HandleEvent(const PgProjTreeEvent& event, PgProjTree*) override
    {
        kinds.push_back(event.kind);
        rows.push_back(event.row);
    }
    std::vector<int> kinds, rows;
};

// Projects of the SAM8 tool chain with the configurations Debug and Release and the members
//   lib/util.msa, main.msa, src/{a,b,c}.msa
// (sources that assemble), in a fresh folder, and an empty workspace.
class TreeFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Path(const std::string& name) const { return folder_.Path(name); }
    std::string Stored(const std::string& name) const { return pgtest::Stored(name); }
    PgWorkspace& Workspace() const { return *PgWorkspace::Instance(); }
    void MakeProject(const std::string& name);
    // Makes, adds and activates each (its Debug configuration): the last one is active. The
    // engine's background refreshes of the projects are held off, so that no build outputs
    // appear in the tree unless a test builds.
    void AddProjects(const std::vector<std::string>& names);

    e2e::Folder folder_{"pgtree"};
    std::vector<std::pair<PmProject*, PmProject::BlockInfo*>> blocks_;
};

}  // namespace pgtest

using pgtest::EventCounter;

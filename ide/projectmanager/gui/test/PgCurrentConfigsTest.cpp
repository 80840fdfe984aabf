// The workspace's table of chosen configurations, saved into and read from the desktop file's
// "ConfigDictionary" element, over real engine projects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/gui/PgCurrentConfigs.h"
#include "ide/projectmanager/gui/test/PgTreeFixture.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

// Saves a table of chosen configurations into an XML tree, or fills such a tree by hand, then
// loads it into a fresh table and compares the choices. Projects are added first and the tables
// are built over the same workspace, so stored names resolve to live project pointers that the
// tests can compare directly. The cases cover a full round trip, names that no longer match, and a
// workspace with a single project.
class PgCurrentConfigsTest : public pgtest::TreeFixture {
protected:
    // Gives null when no project has exactly this name, so the name must be one already added to
    // the workspace.
    PmProject* Project(const std::string& name)
    {
        std::list<std::pair<std::string, PmProject*>> projects;
        Workspace().GetProjectList(projects);
        for (const auto& [projectName, project] : projects)
            if (projectName == name)
                return project;
        return nullptr;
    }
    static std::string Chosen(PgCurrentConfigs& table, PmProject* project)
    {
        PmConfiguration* configuration = table.ConfigurationOf(project);
        return configuration ? configuration->Name() : "<none>";
    }
};

TEST_F(PgCurrentConfigsTest, SavedAndLoadedWithTheWorkspace)
{
    AddProjects({"alpha", "beta"});
    PmProject* alpha = Project("alpha");
    PmProject* beta = Project("beta");
    PxXmlTree file("ConfigDictionary");
    {
        // This table ends with the block, so the later one can get the choices only from the tree.
        PgCurrentConfigs table(Workspace().Workspace());
        EXPECT_EQ(Chosen(table, alpha), "<none>") << "asking adds an entry without a configuration";
        // Release is not the project's first configuration, so reading it back cannot be mistaken
        // for the fallback to Debug.
        table.SetConfiguration(alpha, PgWorkspace::FindConfiguration(alpha, "Release"));
        table.SetConfiguration(beta, PgWorkspace::FindConfiguration(beta, "Debug"));
        table.SetCurrentProject(alpha);
        table.Save(file.Root());
    }
    std::vector<std::string> values;
    file.Root().FirstChild("CurrentConfigs").GetMultiValue("Project", values);
    EXPECT_EQ(values, (std::vector<std::string>{"alpha/Release", "beta/Debug"}));
    std::string current;
    ASSERT_TRUE(file.Root().GetValue("CurrentProj", current));
    EXPECT_EQ(current, "alpha");
    // Starts as true, so the false expected below has to come from the stored value.
    bool overview = true;
    ASSERT_TRUE(file.Root().GetValue("OverviewSelected", overview));
    EXPECT_FALSE(overview);

    PgCurrentConfigs read(Workspace().Workspace());
    read.Load(file.Root());
    EXPECT_EQ(read.CurrentProject(), alpha);
    EXPECT_FALSE(read.IsOverviewSelected()) << "the saved flag wins over two projects' default";
    EXPECT_EQ(read.CurrentConfiguration()->Name(), "Release");
    EXPECT_EQ(Chosen(read, beta), "Debug");
}

TEST_F(PgCurrentConfigsTest, StaleNamesFallBackToTheFirst)
{
    AddProjects({"alpha", "beta"});
    PmProject* alpha = Project("alpha");
    struct Case {
        std::vector<std::string> values;
        const char* currentProj;  // null: no value
        // Expected even where the values don't name alpha: with only "beta/Release" stored, alpha
        // gets its first, Debug.
        const char* alphaChosen;
        const char* current;
        // True in each row, since no row stores "OverviewSelected" and two projects default to the
        // overview.
        bool overview;
    };
    const Case cases[] = {
        // A configuration name that no longer exists: the project's first.
        {{"alpha/Gone"}, nullptr, "Debug", "alpha", true},
        // A project that no longer exists is skipped; a current project that does not exist
        // gives the first project.
        {{"gamma/Release", "alpha/Release"}, "gamma", "Release", "alpha", true},
        {{"beta/Release"}, "beta", "Debug", "beta", true},
        // No "CurrentConfigs": every project's first, the first project, the overview.
        {{}, nullptr, "Debug", "alpha", true},
    };
    for (const Case& c : cases) {
        PxXmlTree file("ConfigDictionary");
        // An empty list must leave the element out altogether, not create one without values.
        if (!c.values.empty()) {
            const PxXmlNode configs = file.Root().NewChild("CurrentConfigs");
            for (const std::string& value : c.values)
                configs.AddValue("Project", value);
        }
        if (c.currentProj)
            file.Root().SetValue("CurrentProj", c.currentProj);
        PgCurrentConfigs table(Workspace().Workspace());
        table.Load(file.Root());
        EXPECT_EQ(Chosen(table, alpha), c.alphaChosen) << c.values.size();
        // Stops the test before the null pointer would be dereferenced below.
        ASSERT_NE(table.CurrentProject(), nullptr);
        EXPECT_EQ(table.CurrentProject()->Name(), c.current);
        EXPECT_EQ(table.IsOverviewSelected(), c.overview);
    }
}

TEST_F(PgCurrentConfigsTest, OneProjectWritesNoCurrentProject)
{
    AddProjects({"alpha"});
    PxXmlTree file("ConfigDictionary");
    PgCurrentConfigs table(Workspace().Workspace());
    // The tree is still empty here, so these are the defaults for one project: alpha is current
    // and the overview is not selected.
    table.Load(file.Root());
    EXPECT_FALSE(table.IsOverviewSelected());
    EXPECT_EQ(table.CurrentProject(), Project("alpha"));
    table.Save(file.Root());
    std::string value;
    EXPECT_FALSE(file.Root().GetValue("CurrentProj", value));
    EXPECT_FALSE(file.Root().GetValue("OverviewSelected", value));
    std::vector<std::string> values;
    file.Root().FirstChild("CurrentConfigs").GetMultiValue("Project", values);
    // The configuration that loading fell back to is written like an explicit choice.
    EXPECT_EQ(values, std::vector<std::string>{"alpha/Debug"});
}

}  // namespace

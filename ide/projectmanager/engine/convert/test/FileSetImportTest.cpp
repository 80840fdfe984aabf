#include <gtest/gtest.h>

#include "common/shellkit/IfArgVarExpander.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiProject.h"
#include "platform/Paths.h"
#include "tests/e2e/ToolRun.h"

namespace {

// The installation, as a program of the installation knows it.
class Installation : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override
    {
        if (text != "$ZT_DIR$")
            return false;
        text = platform::ToStoredPath(e2e::DistDir());
        return true;
    }
};
Installation gInstallation;

class FileSetImport : public testing::Test {
protected:
    void SetUp() override
    {
        project_.SetFilePath(platform::ToStoredPath(folder_.Path("app.ztp")));
        ASSERT_NE(project_.AddConfig("Other", "SAM8", 1, nullptr), nullptr);
        // A top-level group of the project and a group of the same name nested deeper.
        PmiProject& imp = *project_.ImpProject();
        top_ = imp.InsertGroup(imp.RootGroup(), L"Lib");
        PmiGroup* outer = imp.InsertGroup(imp.RootGroup(), L"Outer");
        imp.InsertGroup(outer, L"Src");
    }
    PmProject::LoadStatus Import(const std::string& text)
    {
        folder_.Write("old.fileset", text);
        return project_.Import(platform::ToStoredPath(folder_.Path("old.fileset")), nullptr);
    }
    PmiConfiguration* Configuration(const wchar_t* name) { return project_.ImpProject()->FindConfiguration(name); }
    PmiGroup* TopGroup(const std::wstring& name)
    {
        std::vector<PmiNode*> children;
        project_.ImpProject()->RootGroup()->GetChildren(&children);
        for (PmiNode* child : children) {
            if (child->AsGroup() && child->Name() == name)
                return child->AsGroup();
        }
        return nullptr;
    }
    std::vector<std::wstring> Files(PmiGroup* group)
    {
        std::vector<PmiNode*> children;
        group->GetChildren(&children);
        std::vector<std::wstring> files;
        for (PmiNode* child : children) {
            if (auto* file = dynamic_cast<PmiFile*>(child))
                files.push_back(file->Path());
        }
        return files;
    }

    e2e::Folder folder_{"fileset"};
    PmProject project_;
    PmiGroup* top_ = nullptr;
};

TEST_F(FileSetImport, ConfigurationsGroupsAndExclusions)
{
    ASSERT_EQ(Import("\n$NORVIK_IDE-PROJECT_FILESET Do Not Edit!\n\n"
                     "$TARGET=Debug\nSrc\nLib\n$END-TARGET\n"
                     "$TARGET=Release\n$END-TARGET\r\n"
                     "$TARGET=MyDEBUGBuild\n$END-TARGET\n$TARGET=DeBug\n$END-TARGET\n"
                     "$GROUP=Src\nmain.c\n\n$PROJ_DIR$\\sub\\util.c\n$END-GROUP\n"
                     "$GROUP=Lib\n..\\shared\\lib.c\n$END-GROUP\n"
                     "$END-PROJECT_FILESET\nanything after the end\n"),
              PmProject::LoadOk);
    PmiConfiguration* debug = Configuration(L"Debug");
    PmiConfiguration* release = Configuration(L"Release");
    ASSERT_TRUE(debug && release && Configuration(L"MyDEBUGBuild") && Configuration(L"DeBug"));
    EXPECT_EQ(debug->FactoryFlavor(), 0);
    EXPECT_EQ(release->FactoryFlavor(), 1);
    EXPECT_EQ(Configuration(L"MyDEBUGBuild")->FactoryFlavor(), 0);
    EXPECT_EQ(Configuration(L"DeBug")->FactoryFlavor(), 1);

    PmiGroup* src = TopGroup(L"Src");  // the nested Src is not the top-level one
    ASSERT_NE(src, nullptr);
    const std::wstring dir = StoredPath(folder_.Dir());
    EXPECT_EQ(Files(src), (std::vector<std::wstring>{dir + L"\\main.c", dir + L"\\sub\\util.c"}));
    const std::string parent = std::filesystem::path(folder_.Dir()).parent_path().string();
    EXPECT_EQ(Files(top_), (std::vector<std::wstring>{StoredPath(parent + "/shared/lib.c")}));
    for (PmiGroup* group : {src, top_}) {
        EXPECT_FALSE(debug->IsExcluded(group));
        EXPECT_TRUE(release->IsExcluded(group));
        EXPECT_TRUE(Configuration(L"Other")->IsExcluded(group));
    }
}

TEST_F(FileSetImport, IncompleteOrMalformedSetsChangeNothing)
{
    const char* const sets[] = {
        "$NORVIK_IDE-PROJECT_FILESET Do Not Edit!\n$GROUP=Src\nmain.c\n$END-GROUP\n",
        "$NORVIK_IDE-PROJECT_FILESET\n$END-PROJECT_FILESET\n",
        "$NORVIK_IDE-PROJECT_FILESET Do Not Edit!\n$TARGET=\n$END-TARGET\n$END-PROJECT_FILESET\n",
        "$NORVIK_IDE-PROJECT_FILESET Do Not Edit!\n   \n$END-PROJECT_FILESET\n",
        "",
    };
    for (const char* set : sets) {
        EXPECT_EQ(Import(set), PmProject::LoadFailed) << set;
        std::vector<PmConfiguration*> configurations;
        EXPECT_EQ(project_.GetConfigs(&configurations), 1) << set;
        EXPECT_EQ(TopGroup(L"Src"), nullptr) << set;
    }
}

}  // namespace

// The project manager's benchmark programs:
//   planview_bench prepare DIST_DIR W.ztw  opens the workspace in the IDE (in this process,
//                                          offscreen), opens every project of the overview in the
//                                          workspace window and closes the IDE, which saves the
//                                          desktop; prints the tree's row count
//   planview_bench peer W.ztw              the peer benchide is measured against: loads the
//                                          workspace with the engine's own PmWorkspace::Load,
//                                          fills a QTreeView (a QStandardItemModel of the same
//                                          rows, every project open) and ends at its first paint
//                                          (ZT_BENCH_FIRST_PAINT, as benchide)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTreeView>

#include "common/shellkit/IfArgVarExpander.h"
#include "ide/app/IaApplication.h"
#include "ide/app/IaFirstPaint.h"
#include "ide/app/IaMainFrame.h"
#include "ide/app/IaProductInfo.h"
#include "ide/projectmanager/engine/project/PmNode.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

// The installation this program was built into: the tool chain's descriptors are found there.
class Installation : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override {
        if (text != "$ZT_DIR$") return false;
        text = platform::ToStoredPath(ZT_DIST_DIR);
        return true;
    }
};

Installation gInstallation;

void Settle() {
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

// The installation's platform description with its $ZT_DIR$ the installation tree, as the IDE
// started from there reads it.
std::string PlatformFile(const std::string& dist) {
    std::ifstream in(dist + "/common/config/PlatformVersions.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at; (at = text.find("$ZT_DIR$")) != std::string::npos;) text.replace(at, 8, dist);
    const fs::path file =
        fs::temp_directory_path() / ("PlatformVersions.planview." + std::to_string(::getpid()) + ".xml");
    std::ofstream(file) << text;
    return file.string();
}

int Prepare(const std::string& dist, std::string workspace) {
    IaApplication::SetShow([](const std::string& text, uint32_t) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return 1;
    });
    const std::string platform = PlatformFile(dist);
    int rows = 0;
    {
        IaApplication app;
        char program[] = "benchide";
        char* argv[] = {program, workspace.data(), nullptr};
        if (!app.InitInstance(2, argv, {dist + "/common/bin", platform})) {
            fs::remove(platform);
            return 1;
        }
        if (IaSplashWnd* splash = IaSplashWnd::Current()) splash->Dismiss();
        IaMainFrame& frame = *app.MainFrame();
        frame.resize(1000, 700);
        Settle();
        auto* tree = frame.findChild<QTreeView*>("PgProjTreeCtrl");
        if (tree == nullptr) {
            std::fprintf(stderr, "planview bench: no workspace window\n");
            return 1;
        }
        // The overview's rows: the workspace, then its projects; each opened from the last up,
        // so that the rows of the projects above keep their places.
        std::vector<int> projects;
        for (int row = 1; row < tree->model()->rowCount(); ++row) projects.push_back(row);
        for (auto at = projects.rbegin(); at != projects.rend(); ++at) {
            tree->setCurrentIndex(tree->model()->index(*at, 0));
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(tree, &right);
            Settle();
        }
        rows = tree->model()->rowCount();
        frame.close();
        app.ExitInstance();
    }
    fs::remove(platform);
    std::printf("%d\n", rows);
    return rows > 1 ? 0 : 1;
}

void AddNodes(QStandardItem& parent, const PmNode& node) {
    std::vector<PmNode> children;
    node.Children(&children);
    for (const PmNode& child : children) {
        auto* item = new QStandardItem(QString::fromStdString(child.Name()));
        parent.appendRow(item);
        AddNodes(*item, child);
    }
}

int Peer(const std::string& path) {
    std::unique_ptr<IaFirstPaint> paint;
    if (IaFirstPaint::Wanted()) paint = std::make_unique<IaFirstPaint>();
    // As the IDE leaves it: the workspace stays open until the process ends.
    auto* workspace = new PmWorkspace;
    if (!workspace->Load(platform::ToStoredPath(path), nullptr)) {
        std::fprintf(stderr, "planview bench: cannot load %s\n", path.c_str());
        return 1;
    }
    auto* model = new QStandardItemModel;
    auto* root = new QStandardItem(QString::fromStdString(workspace->DisplayName()));
    model->appendRow(root);
    std::list<PmWorkspace::ProjectHolder> projects;
    workspace->GetProjects(projects);
    for (const PmWorkspace::ProjectHolder& holder : projects) {
        auto* project = new QStandardItem(QString::fromStdString(holder.project->Name()));
        root->appendRow(project);
        AddNodes(*project, holder.project->RootNode());
    }
    QMainWindow window;
    auto* tree = new QTreeView;
    tree->setObjectName("PgProjTreeCtrl");
    tree->setHeaderHidden(true);
    tree->setModel(model);
    tree->expandAll();
    window.setCentralWidget(tree);
    window.resize(1000, 700);
    window.show();
    if (paint) paint->Arm();
    const int code = QApplication::exec();
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    const std::string command = argc > 2 ? argv[1] : "";
    if (command == "prepare" && argc == 4) return Prepare(argv[2], argv[3]);
    if (command == "peer" && argc == 3) return Peer(argv[2]);
    std::fprintf(stderr, "usage: planview_bench prepare DIST_DIR W.ztw | peer W.ztw\n");
    return 2;
}

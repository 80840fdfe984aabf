// Find in Files in benchide beside grep on the same tree, in one process, alternating: the time
// from the Find button to the summary line in the Find in Files window (the IDE started with its
// modules, offscreen), and the time of `grep -rn -F STRING TREE > file`; ripgrep's times with
// its default threads and with one thread are reported beside them.
//   ide_find_bench DIST_DIR TREE RUNS STRING...
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>

#include "common/shellkit/IfPersistentStorage.h"
#include "ide/app/IaApplication.h"
#include "ide/app/IaMainFrame.h"
#include "ide/app/IaProductInfo.h"

namespace {

namespace fs = std::filesystem;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

double RunShell(const std::string& command) {
    const double start = Now();
    if (std::system(command.c_str()) == -1) {
        std::fprintf(stderr, "bench/ide: cannot run %s\n", command.c_str());
        std::exit(1);
    }
    return Now() - start;
}

// The visible log list whose last row is the search's summary line.
QTreeView* SummaryList(QWidget& frame) {
    for (QTreeView* list : frame.findChildren<QTreeView*>("LogList")) {
        const QAbstractItemModel* model = list->model();
        if (!list->isVisible() || !model || model->rowCount() == 0) continue;
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->index(model->rowCount() - 1, column).data().toString().startsWith("Total number of occurrences"))
                return list;
    }
    return nullptr;
}

// One search through the Find in Files dialog over every file of the tree; the seconds from
// Find to the summary line shown.
double IdeFind(IaMainFrame& frame, const std::string& text, const std::string& tree, std::string& summary) {
    double start = 0;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != "4866") {
            std::fprintf(stderr, "bench/ide: no Find in Files dialog\n");
            std::exit(1);
        }
        dialog->findChild<QComboBox*>("11277")->setEditText(QString::fromStdString(text));
        // As grep -F compares: letter case matters, any part of a word matches.
        dialog->findChild<QCheckBox*>("11278")->setChecked(true);
        dialog->findChild<QCheckBox*>("11279")->setChecked(false);
        dialog->findChild<QRadioButton*>("11287")->click();
        dialog->findChild<QComboBox*>("11280")->setEditText(QString::fromStdString(tree));
        dialog->findChild<QCheckBox*>("11281")->setChecked(true);
        dialog->findChild<QComboBox*>("11282")->setEditText("*");
        start = Now();
        dialog->findChild<QPushButton*>("1")->click();
    });
    frame.RouteCommand(33025);
    QTreeView* list = nullptr;
    while (!(list = SummaryList(frame))) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = Now() - start;
    const QAbstractItemModel* model = list->model();
    summary.clear();
    for (int column = 0; column < model->columnCount(); ++column)
        summary += model->index(model->rowCount() - 1, column).data().toString().toStdString();
    summary += " (" + std::to_string(model->rowCount()) + " rows)";
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: ide_find_bench DIST_DIR TREE RUNS STRING...\n");
        return 2;
    }
    const std::string dist = argv[1], tree = argv[2];
    const int runs = std::max(1, std::atoi(argv[3]));
    const fs::path work = fs::temp_directory_path() / ("ide-find-" + std::to_string(::getpid()));
    fs::create_directories(work);

    int qtArgc = 1;
    char name[] = "ide_find_bench";
    char* qtArgv[] = {name, nullptr};
    QApplication qt(qtArgc, qtArgv);
    IaApplication::SetShow([](const std::string& text, uint32_t) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return 1;
    });
    // The installation's platform description, its $ZT_DIR$ being the installation tree (this
    // program does not live in it).
    std::ifstream in(dist + "/common/config/PlatformVersions.xml");
    std::string description((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at; (at = description.find("$ZT_DIR$")) != std::string::npos;) description.replace(at, 8, dist);
    const fs::path platform = work / "PlatformVersions.xml";
    std::ofstream(platform) << description;

    // The project manager's start-up screen would wait for a user.
    IfPersistentStorage::GetGlobalOptionStorage().Store("ProjectManager", "ShowStartupScreen", 0ul);
    int ok = 0;
    {
        IaApplication app;
        char ide[] = "benchide";
        char* ideArgv[] = {ide, nullptr};
        if (!app.InitInstance(1, ideArgv, {dist + "/common/bin", platform.string()})) return 1;
        if (IaSplashWnd* splash = IaSplashWnd::Current()) splash->Dismiss();
        IaMainFrame& frame = *app.MainFrame();
        frame.resize(1000, 700);
        QApplication::processEvents();

        const bool haveRg = std::system("command -v rg >/dev/null 2>&1") == 0;
        const std::string out = (work / "out.txt").string();
        for (int s = 4; s < argc; ++s) {
            const std::string text = argv[s];
            const std::string grep =
                "grep -rn -F -- " + Quoted(text) + " " + Quoted(tree) + " > " + Quoted(out) + " 2>/dev/null";
            const std::string rg =
                "rg -n -F -uuu -- " + Quoted(text) + " " + Quoted(tree) + " > " + Quoted(out) + " 2>/dev/null";
            const std::string rg1 =
                "rg -j1 -n -F -uuu -- " + Quoted(text) + " " + Quoted(tree) + " > " + Quoted(out) + " 2>/dev/null";
            std::vector<double> ideTimes, grepTimes, ratios, rgTimes, rg1Times;
            std::string summary;
            for (int r = 0; r < runs; ++r) {
                ideTimes.push_back(IdeFind(frame, text, tree, summary));
                grepTimes.push_back(RunShell(grep));
                ratios.push_back(ideTimes.back() / grepTimes.back());
                if (haveRg) {
                    rgTimes.push_back(RunShell(rg));
                    rg1Times.push_back(RunShell(rg1));
                }
            }
            RunShell(grep);
            std::ifstream lines(out);
            const long grepLines =
                std::count(std::istreambuf_iterator<char>(lines), std::istreambuf_iterator<char>(), '\n');
            std::printf("find \"%s\": %s; grep: %ld lines\n", text.c_str(), summary.c_str(), grepLines);
            std::printf("  benchide %.3f s, grep -rn -F %.3f s: ratio %.2f (goal <= 1.0)\n", Median(ideTimes),
                        Median(grepTimes), Median(ratios));
            if (haveRg) std::printf("  rg -n -F -uuu %.3f s, with -j1 %.3f s\n", Median(rgTimes), Median(rg1Times));
            std::fflush(stdout);
        }
        ok = app.ExitInstance();
    }
    fs::remove_all(work);
    return ok;
}

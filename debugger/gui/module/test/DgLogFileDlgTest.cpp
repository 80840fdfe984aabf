// The debug log file dialog offscreen over a real listener: its start from the listener's
// settings, the category boxes, the refusals and questions of OK, and the file it starts; the
// help topics of the module's dialogs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/gui/module/DgLogFileDlg.h"
#include "debugger/gui/module/DgOptionsPage.h"
#include "debugger/gui/session/DgFlowController.h"
#include "debugger/gui/session/DgLogHandler.h"
#include "debugger/gui/session/test/DgHelpTopics.h"
#include "ide/framework/gui/IfReporter.h"
#include "tests/e2e/ToolRun.h"

namespace {

// The framework's message boxes go through the reporter installed in it.
class Prompts : public platform::Reporter {
public:
    explicit Prompts(Answer answer) : answer_(answer) { previous_ = IfInstallReporter(this); }
    ~Prompts() override { IfInstallReporter(previous_); }
    Answer Ask(const Prompt& prompt) override {
        texts.push_back(prompt.text);
        return answer_;
    }
    std::vector<std::string> texts;

private:
    Answer answer_;
    platform::Reporter* previous_;
};

class ProjectDir : public IfArgVarExpander {
public:
    explicit ProjectDir(std::string dir) : dir_(std::move(dir)) {}
    bool Expand(std::string& text) override {
        if (text != "$PROJ_DIR$") return false;
        text = dir_;
        return true;
    }

private:
    std::string dir_;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<bool> Boxes(const DgLogFileDlg& dialog) {
    std::vector<bool> shown;
    for (int i = 0; i < 4; ++i) shown.push_back(dialog.Category(i)->isChecked());
    return shown;
}

}  // namespace

TEST(DgLogFileDlg, StartsFromTheListenerAndSetsTheChosenFileAndCategories) {
    e2e::Folder box{"log-file-dialog"};
    ProjectDir project(box.Dir());
    IfPersistentStorage storage("Debug", box.Path("project.dni").c_str());
    DgLogHandler log;
    DgLogListener listener(log, &storage);
    Prompts ok(platform::Reporter::Answer::Ok);

    DgLogFileDlg dialog(listener);
    // Nothing stored: the proposed file and every category; the controls follow the enable box.
    EXPECT_EQ(dialog.Path()->text().toStdString(), DgLogFileDlg::kDefaultPath);
    EXPECT_EQ(dialog.Mask(), 0u);
    EXPECT_EQ(Boxes(dialog), (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(dialog.Enable()->isChecked());
    EXPECT_FALSE(dialog.Path()->isEnabled());
    EXPECT_FALSE(dialog.Category(0)->isEnabled());
    dialog.Enable()->setChecked(true);
    EXPECT_TRUE(dialog.Path()->isEnabled());
    EXPECT_TRUE(dialog.Category(3)->isEnabled());

    // Every box cleared: OK refuses and keeps the dialog; the mask is kept for when one returns.
    for (int i = 0; i < 4; ++i) dialog.Category(i)->click();
    EXPECT_EQ(Boxes(dialog), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(dialog.Confirm());
    ASSERT_EQ(ok.texts.size(), 1u);
    EXPECT_EQ(ok.texts[0], DgLogFileDlg::kNoCategory);
    EXPECT_FALSE(listener.Logging());

    // Errors and warnings only (bits 1 and 2) into a new file.
    dialog.Category(0)->click();
    dialog.Category(1)->click();
    EXPECT_EQ(dialog.Mask(), 3u);
    EXPECT_EQ(Boxes(dialog), (std::vector<bool>{true, true, false, false}));
    dialog.Path()->setText("$PROJ_DIR$/first.log");
    ASSERT_TRUE(dialog.Confirm());
    EXPECT_EQ(ok.texts.size(), 1u) << "a new file is not asked about";
    EXPECT_TRUE(listener.Logging());
    EXPECT_EQ(listener.StoredPath(), "$PROJ_DIR$/first.log");
    EXPECT_EQ(listener.Mask(), 3u);
    log.OnLog(kDkLogError, "wanted");
    log.OnLog(kDkLogMessage, "not wanted");
    EXPECT_NE(ReadFile(box.Path("first.log")).find(": wanted\n"), std::string::npos);
    EXPECT_EQ(ReadFile(box.Path("first.log")).find("not wanted"), std::string::npos);

    // A second dialog starts from the listener; an existing file while logging asks twice.
    box.Write("second.log", "old text\n");
    DgLogFileDlg again(listener);
    EXPECT_TRUE(again.Enable()->isChecked());
    EXPECT_EQ(again.Path()->text().toStdString(), "$PROJ_DIR$/first.log");
    EXPECT_EQ(Boxes(again), (std::vector<bool>{true, true, false, false}));
    again.Path()->setText("$PROJ_DIR$/second.log");
    ASSERT_TRUE(again.Confirm());
    ASSERT_EQ(ok.texts.size(), 3u);
    EXPECT_EQ(ok.texts[1], DgLogFileDlg::kInUse);
    EXPECT_EQ(ok.texts[2], "$PROJ_DIR$/second.log already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadFile(box.Path("second.log")), "") << "the chosen file starts empty";
    EXPECT_EQ(listener.StoredPath(), "$PROJ_DIR$/second.log");

    // Switched off: logging stops, nothing is asked.
    again.Enable()->setChecked(false);
    ASSERT_TRUE(again.Confirm());
    EXPECT_FALSE(listener.Logging());
    EXPECT_EQ(ok.texts.size(), 3u);
}

TEST(DgLogFileDlg, CancelledQuestionsKeepTheDialogAndTheFile) {
    e2e::Folder box{"log-file-dialog-cancel"};
    ProjectDir project(box.Dir());
    DgLogHandler log;
    DgLogListener listener(log, nullptr);
    Prompts cancel(platform::Reporter::Answer::Cancel);
    box.Write("kept.log", "old text\n");
    DgLogFileDlg dialog(listener);
    dialog.Enable()->setChecked(true);
    dialog.Path()->setText("$PROJ_DIR$/kept.log");
    EXPECT_FALSE(dialog.Confirm());
    EXPECT_EQ(cancel.texts.size(), 1u);
    EXPECT_FALSE(listener.Logging());
    EXPECT_EQ(ReadFile(box.Path("kept.log")), "old text\n");
}

TEST(DgDebuggerDialogs, F1OpensEachDialogsHelpTopicAlsoFromItsControls) {
    DgHelpTopics help;
    DgLogHandler log;
    DgLogListener listener(log, nullptr);
    DgLogFileDlg logFile(listener);
    EXPECT_EQ(help.F1(&logFile), "DG_DLG_LOG");
    EXPECT_EQ(help.F1(logFile.Path()), "DG_DLG_LOG");
    DgOptionsPage options;
    EXPECT_EQ(help.F1(options.findChild<QCheckBox*>("4213")), "DG_PAGE_DEBUG_OPTIONS");
    DgAutostepDlg autostep(0, 1000);
    EXPECT_EQ(help.F1(&autostep), "DG_DLG_AUTO");
}

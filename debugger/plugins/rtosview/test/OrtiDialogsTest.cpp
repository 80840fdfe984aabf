// The ORTI plug-in's dialogs offscreen: the options dialog edits the two switches, and the
// properties dialog shows the nine texts gathered for a cell.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include "debugger/gui/windows/test/QtTestApp.h"
#include "debugger/plugins/rtosview/OrtiDialogs.h"
#include "debugger/plugins/rtosview/OrtiModel.h"
#include "debugger/plugins/rtosview/OrtiReader.h"
#include "debugger/plugins/rtosview/OrtiTexts.h"
#include "debugger/plugins/testing/HelpTopicRecorder.h"

namespace {

TEST(OrtiDlgOptions, ShowsAndTakesTheSwitches) {
    // Qt needs its application object before the first widget is made.
    QtTestApp::App();
    OrtiSettings settings;
    settings.askFile = false;
    settings.logWarning = true;
    OrtiDlgOptions dialog(settings);
    auto* log = dialog.findChild<QCheckBox*>("53504");
    auto* ask = dialog.findChild<QCheckBox*>("53505");
    ASSERT_NE(log, nullptr);
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(log->isChecked());
    EXPECT_FALSE(ask->isChecked());
    log->setChecked(false);
    ask->setChecked(true);
    // Rejecting comes first to show that changed boxes alone leave the settings as they were. The
    // boxes keep their state, so accepting the same dialog afterwards carries both changes over.
    dialog.reject();
    EXPECT_TRUE(settings.logWarning);
    dialog.accept();
    EXPECT_FALSE(settings.logWarning);
    EXPECT_TRUE(settings.askFile);

    // The recorder is made before the click, so that it is there when the button asks for its
    // topic.
    HelpTopicRecorder help;
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
    EXPECT_EQ(help.topics, std::vector<std::string>{"HelpTag_Orti_Plugin_DlgOptions"});
}

TEST(OrtiDlgProperties, ShowsWhatIsKnownOfTheCell) {
    QtTestApp::App();
    // The silent reporter keeps warnings out of the debugger log. It is shared by the whole
    // process, as is the current model, so both are reset at the end.
    OrtiSetReporter([](const std::string&) {});
    ASSERT_TRUE(OrtiParseText("VERSION { KOIL = \"2.1\"; OSSEMANTICS = \"ORTI\", \"2.1\"; };\n"
                              "IMPLEMENTATION Os {\n"
                              "  OS { ENUM [\"none\" = 0] RUNNINGTASK; ENUM [\"none\" = 0] SERVICETRACE; };\n"
                              "  TASK { STRING NOTE, \"A note\"; CTYPE \"unsigned char\" PRIORITY; }, \"Tasks\";\n"
                              "};\n"
                              "OS Os { RUNNINGTASK = \"0\"; SERVICETRACE = \"0\"; };\n"
                              "TASK idle { NOTE = \"lowest\"; };\n",
                              "os.ort"));
    // Column 1 is the first attribute in name order (NOTE), column 2 PRIORITY, which the object
    // gives no value.
    OrtiDlgProperties note(OrtiCollectCellProperties("TASK", 0, 1));
    // The line edits are found by their object names, which are numbers written as text.
    auto text = [](QDialog& dialog, const char* id) { return dialog.findChild<QLineEdit*>(id)->text().toStdString(); };
    EXPECT_EQ(text(note, "53512"), "TASK");
    EXPECT_EQ(text(note, "53511"), "Tasks");
    EXPECT_EQ(text(note, "53513"), "idle");
    EXPECT_EQ(text(note, "53510"), "NOTE");
    EXPECT_EQ(text(note, "53507"), "A note");
    EXPECT_EQ(text(note, "53508"), "STRING");
    // NOTE is a STRING, so its value arrives as written, without an evaluation.
    EXPECT_EQ(text(note, "53514"), "lowest");
    OrtiDlgProperties priority(OrtiCollectCellProperties("TASK", 0, 2));
    EXPECT_EQ(text(priority, "53510"), "PRIORITY");
    EXPECT_EQ(text(priority, "53506"), "unsigned char");
    // The type declares PRIORITY but idle gives it no value, so gathering stops after the C type,
    // and expression and value keep the "unknown" text.
    EXPECT_EQ(text(priority, "53509"), kOrtiUnknown);
    EXPECT_EQ(text(priority, "53514"), kOrtiUnknown);
    // Without this the parsed model would stay current for the tests that run later in the same
    // process.
    OrtiSetCurrentModel(nullptr);
    OrtiSetReporter(nullptr);
}

}  // namespace

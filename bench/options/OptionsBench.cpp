// The node options dialog's cost, and what the same pages cost when Qt's form loader builds
// them: a project of COUNT C files ("make"), the dialog on one file of it with the compiler
// category shown (every page built, values shown, first paint) and then every category visited
// ("dialog", the times printed), and the dialog's pages written as .ui forms with the values
// it shows ("forms"), for options_formloader to load.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "common/resources/ResDialog.h"
#include "common/shellkit/IfArgVarExpander.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/options/CPgBuildOptionsDlg.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

// Runs one of three modes chosen in main, all on a project in DIR: Make writes it, while Dialog
// and Forms open it through Loaded and put the options dialog on its middle file. Make must
// therefore have run before the other two. Dialog times the pages; Forms walks the same sheets and
// passes each page to WriteForm and WriteValues, adding a line per category to categories.txt.
// That index and the paired .ui and .values files are the input of options_formloader, so a change
// of format here needs the same change in its reader.
class Installation : public IfArgVarExpander {
public:
    explicit Installation(std::string dist) : dist_(std::move(dist)) {}
    bool Expand(std::string& text) override {
        // Only a text that is exactly the variable is expanded; "$ZT_DIR$/bin" is left alone and
        // reported as not handled.
        if (text != "$ZT_DIR$") return false;
        text = platform::ToStoredPath(dist_);
        return true;
    }

private:
    std::string dist_;
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int Make(const std::string& dir, int count) {
    fs::create_directories(dir);
    PmProject project;
    project.SetFilePath(platform::ToStoredPath(dir + "/app.ztp"));
    project.AddConfig("Debug", "SAM8", 0, nullptr);
    project.AddConfig("Release", "SAM8", 1, nullptr);
    for (int i = 0; i < count; ++i) {
        const std::string name = dir + "/f" + std::to_string(i) + ".c";
        // The temporary stream closes at the end of the statement, so the source is written out
        // before the project takes the file in. For i = 3 it holds int f3(int x) { return x + 3;
        // }.
        std::ofstream(name) << "int f" << i << "(int x) { return x + " << i << "; }\n";
        project.InsertMemberFile(project.RootNode(), platform::ToStoredPath(name));
    }
    // Turns the success flag into an exit code: 0 when saved, 1 when not.
    return project.Save(nullptr) ? 0 : 1;
}

// The Debug configuration of the project, loaded, and the node of its middle file.
struct Loaded {
    PmProject project;
    // Obtained from the project member and used together with it, so a Loaded must outlive any
    // dialog opened on it. Stays null when no configuration is named Debug, which the callers
    // test.
    PmConfiguration* debug = nullptr;
    PmNode file;
    explicit Loaded(const std::string& dir) {
        project.Load(platform::ToStoredPath(dir + "/app.ztp"), false, nullptr);
        std::vector<PmConfiguration*> configurations;
        project.GetConfigs(&configurations);
        for (PmConfiguration* configuration : configurations) {
            if (configuration->Name() == "Debug") debug = configuration;
        }
        std::vector<PmNode> children;
        if (debug) debug->RootNode().Children(&children);
        // With 5 children this takes index 2, with 4 also index 2. Without children the node keeps
        // its default state, and the callers give up with exit code 1.
        if (!children.empty()) file = children[children.size() / 2];
    }
};

// The sheet of a category, once shown.
COHSettingsPropertySheet* SheetOf(CPgBuildOptionsDlg& dialog, const std::string& category) {
    // Categories with a settings context supply their sheet through it; the two names below have
    // sheets of their own. Any other name gives null, which the callers skip.
    if (COHSettingsContextBase* context = dialog.Context(category)) return &context->Sheet();
    if (category == "CUSTOM") return dialog.CustomSheet();
    if (category == "BUILDACTION") return dialog.BuildActionSheet();
    return nullptr;
}

// Shows every page of the category shown: the tabs visited in turn, then the first again.
void VisitPages(CPgBuildOptionsDlg& dialog) {
    // Works on the dialog's current category, so SelectCategory has to be called first.
    COHSettingsPropertySheet* sheet = SheetOf(dialog, dialog.CurrentCategory());
    if (!sheet) return;
    QTabWidget* tabs = sheet->Tabs();
    for (int i = 0; i < tabs->count(); ++i) tabs->setCurrentIndex(i);
    // Leaves the first tab in front, so that is the page the caller's grab paints.
    tabs->setCurrentIndex(0);
}

int Dialog(const std::string& dir) {
    Loaded loaded(dir);
    if (!loaded.debug || !loaded.file) return 1;
    // The clock starts after the project is loaded, so the times cover the dialog alone.
    const auto start = std::chrono::steady_clock::now();
    // Declared before the dialog, which is given its address, so that it outlives the dialog.
    bool changed = false;
    CPgBuildOptionsDlg dialog(loaded.file, loaded.debug, &changed);
    dialog.SelectCategory("QUILLC");
    VisitPages(dialog);
    dialog.show();
    // Forces a complete paint into a pixmap now, without waiting for the event loop.
    dialog.grab();
    const double first = Seconds(start);
    // The others, as the form loader visits them.
    for (const std::string& category : dialog.ListedCategories()) {
        // Already built and counted in the first time.
        if (category == "QUILLC") continue;
        dialog.SelectCategory(category);
        VisitPages(dialog);
        dialog.grab();
    }
    // The second figure runs from the same start: 0.2 and 0.5 mean that the other categories took
    // 0.3 seconds.
    std::printf("%.6f %.6f\n", first, Seconds(start));
    return 0;
}

// ---- The forms -------------------------------------------------------------------------------

std::string Escaped(const QString& text) {
    std::string out;
    // One pass over the UTF-8 bytes, so the ampersand of an entity just written is not escaped
    // again: a<b&c becomes a&lt;b&amp;c. The four characters are ASCII and cannot occur inside a
    // multibyte sequence.
    for (char c : text.toStdString()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

const char* FormClass(ResControlKind kind) {
    switch (kind) {
    case ResControlKind::Label: return "QLabel";
    case ResControlKind::Edit: return "QLineEdit";
    case ResControlKind::MultiLineEdit: return "QPlainTextEdit";
    case ResControlKind::CheckBox: return "QCheckBox";
    case ResControlKind::RadioButton: return "QRadioButton";
    case ResControlKind::ComboBox: return "QComboBox";
    case ResControlKind::GroupBox: return "QGroupBox";
    case ResControlKind::Button: return "QPushButton";
    case ResControlKind::ListBox: return "QListWidget";
    }
    // Reached for a kind the switch does not name; a plain widget still keeps the control's place
    // in the form.
    return "QWidget";
}

// One page as a form: the same widgets at the same pixel places, named by control id.
void WriteForm(const COHDialogPage& page, const std::string& path) {
    std::ofstream out(path);
    const ResDialog& dialog = page.Template();
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>Page</class>\n"
        << " <widget class=\"QWidget\" name=\"page\">\n  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>"
        << page.HorizontalPixels(dialog.width) << "</width><height>" << page.VerticalPixels(dialog.height)
        << "</height></rect></property>\n";
    // Group boxes go out in the first pass and everything else in the second. Siblings created
    // later are stacked on top, so a box written after the controls it surrounds would cover them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const ResDialogControl& control : dialog.controls) {
            // Skips a control whose pass it is not: in pass 0 a label compares false with true and
            // is left for pass 1.
            if ((control.kind == ResControlKind::GroupBox) != (pass == 0)) continue;
            const char* type = FormClass(control.kind);
            out << "  <widget class=\"" << type << "\" name=\"" << control.id << "\">\n"
                << "   <property name=\"geometry\"><rect><x>" << page.HorizontalPixels(control.x) << "</x><y>"
                << page.VerticalPixels(control.y) << "</y><width>" << page.HorizontalPixels(control.width)
                << "</width><height>" << page.VerticalPixels(control.height) << "</height></rect></property>\n";
            const QString text = QString::fromUtf8(control.text);
            if (!text.isEmpty()) {
                out << "   <property name=\"" << (control.kind == ResControlKind::GroupBox ? "title" : "text")
                    << "\"><string>" << Escaped(text) << "</string></property>\n";
            }
            // A control of zero width is still written, but hidden, so the form has a widget under
            // its id for the values to find.
            if (control.width == 0) out << "   <property name=\"visible\"><bool>false</bool></property>\n";
            out << "  </widget>\n";
        }
    }
    out << " </widget>\n</ui>\n";
}

// The values the dialog shows, one control a line: id, kind, enabled, then the value.
void WriteValues(QWidget& page, std::ofstream& out) {
    // Direct children only, which keeps out the inner parts of compound widgets, such as the line
    // edit inside an editable combo box.
    for (QWidget* widget : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const std::string id = widget->objectName().toStdString();
        const int enabled = widget->isEnabled() ? 1 : 0;
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            out << id << " edit " << enabled << " " << Escaped(edit->text()) << "\n";
        } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
            // A record is one line, so line breaks are stored as a backslash and an n, which the
            // reader turns back.
            out << id << " multi " << enabled << " " << Escaped(multi->toPlainText().replace('\n', "\\n")) << "\n";
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // Covers check boxes, radio buttons and push buttons alike; the reader sets them
            // through the same base class.
            out << id << " check " << enabled << " " << (button->isChecked() ? 1 : 0) << "\n";
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            out << id << " combo " << enabled << " " << combo->currentIndex();
            for (int i = 0; i < combo->count(); ++i) out << "\t" << Escaped(combo->itemText(i));
            out << "\n";
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            out << id << " list " << enabled << " ";
            // The states come first as one run of digits, then the texts, each after a tab: items
            // A (checked) and B give "10", tab, A, tab, B. An empty list leaves the value empty.
            for (int i = 0; i < list->count(); ++i) out << (list->item(i)->checkState() == Qt::Checked ? 1 : 0);
            for (int i = 0; i < list->count(); ++i) out << "\t" << Escaped(list->item(i)->text());
            out << "\n";
        } else {
            out << id << " other " << enabled << "\n";
        }
    }
}

int Forms(const std::string& dir, const std::string& forms) {
    Loaded loaded(dir);
    if (!loaded.debug || !loaded.file) return 1;
    fs::create_directories(forms);
    bool changed = false;
    CPgBuildOptionsDlg dialog(loaded.file, loaded.debug, &changed);
    dialog.show();
    // The compiler first, as the dialog is timed; then the others in the list's order.
    std::vector<std::string> order{"QUILLC"};
    for (const std::string& category : dialog.ListedCategories()) {
        if (category != "QUILLC") order.push_back(category);
    }
    std::ofstream index(forms + "/categories.txt");
    for (const std::string& category : order) {
        dialog.SelectCategory(category);
        COHSettingsPropertySheet* sheet = SheetOf(dialog, category);
        // Tested before the name is written, so a category without a sheet leaves no line in the
        // index.
        if (!sheet) continue;
        QTabWidget* tabs = sheet->Tabs();
        index << category;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            auto* page = dynamic_cast<COHDialogPage*>(tabs->widget(i));
            // A tab that is not a template page has no controls to write out. It is skipped but
            // still uses up its number, so names may run -0, -2.
            if (!page) continue;
            const std::string name = category + "-" + std::to_string(i);
            WriteForm(*page, forms + "/" + name + ".ui");
            // Opened anew for each page and closed at the end of the round, which flushes it.
            std::ofstream values(forms + "/" + name + ".values");
            WriteValues(*page, values);
            // The loader splits this line at white space and each entry at its first bar, so the
            // form name comes before the bar and the caption after it.
            index << " " << name << "|" << tabs->tabText(i).toStdString();
        }
        index << "\n";
        tabs->setCurrentIndex(0);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: options_bench DIST make DIR COUNT | dialog DIR | forms DIR FORMS\n");
        return 2;
    }
    Installation installation(argv[1]);
    // Static because QApplication holds on to both argc and argv; the offscreen platform lets the
    // program run without a display.
    static int qtArgc = 3;
    static char name[] = "options_bench", option[] = "-platform", platform[] = "offscreen";
    static char* qtArgv[] = {name, option, platform, nullptr};
    QApplication app(qtArgc, qtArgv);
    PmInit();
    const std::string mode = argv[2];
    // argv[3] exists in every mode, since fewer than four arguments were refused above; argv[4] is
    // read only where argc is checked to be 5.
    if (mode == "make" && argc == 5) return Make(argv[3], std::atoi(argv[4]));
    if (mode == "dialog") return Dialog(argv[3]);
    if (mode == "forms" && argc == 5) return Forms(argv[3], argv[4]);
    // An unknown mode, or make or forms with the wrong number of arguments, ends with the usage
    // exit code but prints nothing.
    return 2;
}

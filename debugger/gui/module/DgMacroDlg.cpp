/*
 * Lets the user edit a list of macro files and browse the functions the kernel knows. Each control
 * changes the model first and then redraws the list it affects, with ShowFiles or ShowFunctions;
 * the widgets hold no state of their own that the model needs. Adding and removing files touches
 * only the model's list, and the kernel learns of it when Register is pressed. The folder in
 * folder_ is shared by both add buttons. The kernel passed in is kept by reference through the
 * model, so it must outlive the dialog.
 */
#include "debugger/gui/module/DgMacroDlg.h"

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVars.h"
#include "debugger/gui/module/DgResources.h"
#include "debugger/gui/session/DgSrcDriver.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfReporter.h"
#include "platform/Paths.h"

namespace {

// The object name is the control's number as text, which lets a control be found by its number;
// the parent owns the button.
QPushButton* Button(QWidget* parent, int id, const char* text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

QString Text(unsigned id) { return QString::fromStdString(ResString(id)); }

}  // namespace

DgMacroDlg::DgMacroDlg(DgMacroKernel& kernel, QWidget* parent) : QDialog(parent), model_(kernel) {
    setObjectName("1816");
    setWindowTitle(Text(DgRes::kStrMacroTitle));
    folder_ = "$PROJ_DIR$";
    std::string failed;
    // The variable is expanded in place. When that fails, the current directory serves as the
    // start folder.
    if (!IfExpandSingleArgVars(folder_, false, failed)) folder_ = std::filesystem::current_path().string();
    folder_ = platform::ToPosixPath(folder_);

    files_ = new QListWidget(this);
    files_->setObjectName("4181");
    functions_ = new QTreeWidget(this);
    functions_->setObjectName("4190");
    functions_->setRootIsDecorated(false);
    functions_->setHeaderLabels(
        {Text(DgRes::kStrMacroName), Text(DgRes::kStrMacroParameters), Text(DgRes::kStrMacroFile)});
    functions_->setColumnWidth(0, 114);
    functions_->setColumnWidth(1, 55);
    functions_->setColumnWidth(2, 91);
    functions_->header()->setSectionsClickable(true);
    // The model does the sorting and the tree is refilled in its order. The tree's own sorting
    // stays off, because the double click below relies on equal row numbers.
    connect(functions_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        model_.SortBy(column);
        ShowFunctions();
    });
    connect(functions_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // The item's position in the tree is its index in Rows(), as ShowFunctions adds one item
        // per row in order. Rows without a path have nothing to open and are ignored.
        const int row = functions_->indexOfTopLevelItem(item);
        if (row < 0 || row >= int(model_.Rows().size()) || model_.Rows()[row].path.empty()) return;
        if (DgSrcDriver* driver = DgGetSrcDriver()) driver->OpenDocument(model_.Rows()[row].path);
    });

    QPushButton* add = Button(this, 4182, "&Add...");
    connect(add, &QPushButton::clicked, this, [this] {
        const QStringList chosen = QFileDialog::getOpenFileNames(
            this, Text(DgRes::kStrMacroTitle), QString::fromStdString(folder_), Text(DgRes::kStrMacroFilter));
        std::vector<std::string> names;
        for (const QString& name : chosen) names.push_back(name.toStdString());
        // The folder of the first chosen file is remembered, so the next Add opens there and Add
        // All takes its files from there. A cancelled choice gives no names and keeps the old
        // folder.
        if (!names.empty()) folder_ = std::filesystem::path(names.front()).parent_path().string();
        AddFiles(names, folder_);
    });
    QPushButton* addAll = Button(this, 4183, "Add A&ll");
    connect(addAll, &QPushButton::clicked, this, [this] {
        std::vector<std::string> names;
        std::error_code error;
        // With the error code, a folder that cannot be opened yields no entries instead of an
        // exception. The extension is compared exactly, so x.mac is taken and x.MAC is not.
        for (const auto& entry : std::filesystem::directory_iterator(folder_, error))
            if (entry.path().extension() == ".mac") names.push_back(entry.path().filename().string());
        // Directory order is unspecified, and list order later becomes the order of registration,
        // so the names are sorted.
        std::sort(names.begin(), names.end());
        AddFiles(names, folder_);
    });
    QPushButton* remove = Button(this, 4184, "&Remove");
    connect(remove, &QPushButton::clicked, this, [this] {
        // With no row selected currentRow is -1, which the model ignores.
        model_.Remove(files_->currentRow());
        ShowFiles();
    });
    QPushButton* removeAll = Button(this, 4185, "Remove All");
    connect(removeAll, &QPushButton::clicked, this, [this] {
        model_.RemoveAll();
        ShowFiles();
    });
    QPushButton* registerFiles = Button(this, 4186, "Re&gister");
    connect(registerFiles, &QPushButton::clicked, this, [this] {
        model_.Register();
        ShowFunctions();
    });
    const std::pair<int, const char*> filters[] = {
        {4187, "All"}, {4188, "User functions"}, {4189, "Built-in functions"}};
    auto* radios = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(filters[i].second, this);
        radio->setObjectName(QString::number(filters[i].first));
        // The first button is checked before its signal is connected, and matches the model's
        // initial filter, kAll.
        radio->setChecked(i == 0);
        connect(radio, &QRadioButton::toggled, this, [this, i](bool on) {
            // A change of choice emits toggled twice, once for the button going off and once for
            // the one going on; only the latter sets the filter.
            if (!on) return;
            // The loop index doubles as the Filter value, so the order of the buttons must follow
            // the enum: 0 all, 1 file functions, 2 built-in.
            model_.SetFilter(DgMacroModel::Filter(i));
            ShowFunctions();
        });
        radios->addWidget(radio);
    }
    QPushButton* close = Button(this, 4191, "&Close");
    // Closing through reject undoes nothing: whatever was registered stays registered, and
    // unregistered list changes go with the dialog.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    QPushButton* help = Button(this, 4209, "&Help");
    connect(help, &QPushButton::clicked, this, [] { IfHelpLauncher::Instance().ContextHelpLookup("DG_DLG_MACRO"); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(files_, 0, 0, 6, 1);
    layout->addWidget(add, 0, 1);
    layout->addWidget(addAll, 1, 1);
    layout->addWidget(remove, 2, 1);
    layout->addWidget(removeAll, 3, 1);
    layout->addWidget(registerFiles, 4, 1);
    layout->addLayout(radios, 6, 0);
    layout->addWidget(functions_, 7, 0, 3, 1);
    layout->addWidget(close, 7, 1);
    layout->addWidget(help, 8, 1);
    ShowFiles();
    ShowFunctions();
}

void DgMacroDlg::AddFiles(const std::vector<std::string>& names, const std::string& folder) {
    // One beep and one prompt cover the whole batch, however many names were refused. The accepted
    // ones are in the model already, so the list is redrawn in either case.
    if (!model_.AddFiles(names, folder)) {
        QApplication::beep();
        platform::Reporter::Prompt prompt;
        prompt.text = ResString(DgRes::kStrMacroNotAFile);
        IfShowPrompt(prompt);
    }
    ShowFiles();
}

void DgMacroDlg::ShowFiles() {
    files_->clear();
    for (const std::string& file : model_.Files()) files_->addItem(QString::fromStdString(file));
}

void DgMacroDlg::ShowFunctions() {
    functions_->clear();
    // Items are added in model order, and the tree takes ownership of them. The file column shows
    // shownFile, while opening a file uses path.
    for (const DgMacroModel::Row& row : model_.Rows())
        functions_->addTopLevelItem(
            new QTreeWidgetItem({QString::fromStdString(row.name), QString::fromStdString(row.parameters),
                                 QString::fromStdString(row.shownFile)}));
}

#pragma once
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "ide/framework/gui/IfGuiExport.h"

class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// A page of a property sheet: a widget with a title. A title "Parent::Name" puts the page
// under a node "Parent" of the sheet's tree. When the sheet's OK is pressed, every page that
// was shown is asked to validate its values, and a page that refuses (having said why) is
// shown and keeps the sheet open; otherwise each such page takes its values (OnOK).
class SHELLKITGUI_API IfPropertyPage : public QWidget {
public:
    explicit IfPropertyPage(std::string title, QWidget* parent = nullptr) : QWidget(parent), title_(std::move(title)) {}
    const std::string& Title() const { return title_; }
    virtual bool Validate() { return true; }
    virtual void OnOK() {}
    bool WasShown() const { return shown_; }

protected:
    void showEvent(QShowEvent* event) override
    {
        shown_ = true;
        QWidget::showEvent(event);
    }

private:
    std::string title_;
    bool shown_ = false;
};

namespace TreePropSheet {

// The components of a page title: split at every "::" that an even number of backslashes
// (none counts) precedes.
SHELLKITGUI_API std::vector<std::string> SplitPagePath(const std::string& title);

// A property sheet whose pages are picked from a tree at its left instead of from tabs. A
// node that only groups pages shows the empty-page message. Ctrl+Tab and Ctrl+Shift+Tab walk
// the tree's nodes in order, wrapping at the ends.
class SHELLKITGUI_API CTreePropSheet : public QDialog {
public:
    explicit CTreePropSheet(const std::string& caption, QWidget* parent = nullptr);

    // Before the sheet opens (refused, false, afterwards).
    bool ConfigureTree(bool treeMode, bool showCaption, bool treeImages);
    void AddPage(IfPropertyPage* page);
    void SetEmptyPageText(const std::string& format) { emptyFormat_ = format; }
    void SetStartPage(const std::string& title) { startTitle_ = title; }
    // The title of the page selected last (empty when the last node had no page).
    std::string LastSelectedTitle() const;
    IfPropertyPage* ActivePage() const;
    QTreeWidget* Tree() const { return tree_; }
    // Moves the tree selection one node on (or back), as Ctrl+Tab does.
    void StepNode(bool backwards);
    // Selects the node of a page path; false when there is none.
    bool SelectPath(const std::string& title);
    QString Message() const;

    // OK: the shown pages validate, then take their values, then the sheet closes.
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillTree();
    void NodeChanged(QTreeWidgetItem* item);

    QTreeWidget* tree_;
    QStackedWidget* frame_;
    QLabel* message_;
    QLabel* captionLabel_;
    std::vector<IfPropertyPage*> pages_;
    std::string emptyFormat_ = "Select a page below %1%.";
    std::string startTitle_;
    int lastPage_ = 0;
    bool showCaption_ = false;
    bool filling_ = false;
};

}  // namespace TreePropSheet

// The global options dialog: the option pages that modules register, in a tree property
// sheet that opens on the page named (or the one selected when the dialog last closed).
class SHELLKITGUI_API IfRegisterGlobalOptionPage {
public:
    using Factory = std::function<QWidget*()>;
    IfRegisterGlobalOptionPage(std::string pageName, Factory factory);
    explicit IfRegisterGlobalOptionPage(Factory factory) : IfRegisterGlobalOptionPage(std::string(), std::move(factory)) {}
    ~IfRegisterGlobalOptionPage();
    IfRegisterGlobalOptionPage(const IfRegisterGlobalOptionPage&) = delete;
    IfRegisterGlobalOptionPage& operator=(const IfRegisterGlobalOptionPage&) = delete;
};

// `beforeRun` lets tests and hosts see the sheet before it runs modally.
SHELLKITGUI_API int IfShowGlobalOptionsDialog(const char* pageName = nullptr,
                                              const std::function<void(TreePropSheet::CTreePropSheet&)>& beforeRun = {});

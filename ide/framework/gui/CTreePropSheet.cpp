/*
 * Shows property pages picked from a tree, and builds the global options dialog from registered
 * page factories. AddPage rebuilds the tree from the page titles; each node stores a page index,
 * which NodeChanged uses to switch the stacked widget. Clicks, Ctrl+Tab and SelectPath all change
 * the tree's current item and reach NodeChanged through its signal. The registrars keep a shared
 * list of factories, from which IfShowGlobalOptionsDialog fills a new sheet, runs it and stores
 * the title selected last.
 */
#include "ide/framework/gui/CTreePropSheet.h"

#include <memory>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/IfGuiStrings.h"

namespace TreePropSheet {

namespace {

// Holds the index into `pages_`, or -1 for a node that only groups others.
constexpr int kPageRole = Qt::UserRole;
constexpr int kTreeWidth = 150;

// The next node in tree order (first child, next sibling, a parent's next sibling), or back.
QTreeWidgetItem* Next(QTreeWidget* tree, QTreeWidgetItem* item, bool backwards)
{
    if (!backwards) {
        if (item->childCount())
            return item->child(0);
        // Climbs until some level has a following sibling. In a tree A(B, C), D the steps from A
        // are B, C, D and then A again.
        for (QTreeWidgetItem* at = item; at; at = at->parent()) {
            QTreeWidgetItem* parent = at->parent();
            const int index = parent ? parent->indexOfChild(at) : tree->indexOfTopLevelItem(at);
            const int count = parent ? parent->childCount() : tree->topLevelItemCount();
            if (index + 1 < count)
                return parent ? parent->child(index + 1) : tree->topLevelItem(index + 1);
        }
        return tree->topLevelItem(0);
    }
    QTreeWidgetItem* parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item);
    if (index > 0) {
        // Backwards, the node before an item is the deepest last descendant of its previous
        // sibling: from D in A(B, C), D that is C, not A.
        QTreeWidgetItem* at = parent ? parent->child(index - 1) : tree->topLevelItem(index - 1);
        while (at->childCount())
            at = at->child(at->childCount() - 1);
        return at;
    }
    if (parent)
        return parent;
    // The first node wraps to the last one, again followed down to its deepest last child.
    QTreeWidgetItem* last = tree->topLevelItem(tree->topLevelItemCount() - 1);
    while (last && last->childCount())
        last = last->child(last->childCount() - 1);
    return last;
}

}  // namespace

// The result has at least one part, even for an empty title, and FillTree relies on that.
// Backslashes stay in the parts: `A::B` gives `A` and `B`, `A\::B` stays whole, and `A\\::B` gives
// `A\\` and `B`.
std::vector<std::string> SplitPagePath(const std::string& title)
{
    std::vector<std::string> parts;
    std::string current;
    size_t backslashes = 0;
    for (size_t i = 0; i < title.size(); ++i) {
        if (title[i] == ':' && i + 1 < title.size() && title[i + 1] == ':' && backslashes % 2 == 0) {
            parts.push_back(current);
            current.clear();
            ++i;
            backslashes = 0;
            continue;
        }
        // Counts the unbroken run of backslashes just before the next character; any other
        // character ends the run.
        backslashes = title[i] == '\\' ? backslashes + 1 : 0;
        current += title[i];
    }
    parts.push_back(current);
    return parts;
}

CTreePropSheet::CTreePropSheet(const std::string& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName("CTreePropSheet");
    setWindowTitle(QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("32494");
    tree_->setHeaderHidden(true);
    tree_->setFixedWidth(kTreeWidth - 5);
    body->addWidget(tree_);
    auto* pageArea = new QVBoxLayout;
    captionLabel_ = new QLabel(this);
    captionLabel_->setObjectName("PageCaption");
    captionLabel_->hide();
    pageArea->addWidget(captionLabel_);
    frame_ = new QStackedWidget(this);
    frame_->setObjectName("Page Frame");
    message_ = new QLabel(frame_);
    message_->setAlignment(Qt::AlignCenter);
    // The message label is the stack's first widget, so it is what shows before a page is added.
    frame_->addWidget(message_);
    pageArea->addWidget(frame_, 1);
    body->addLayout(pageArea, 1);
    layout->addLayout(body, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so OK reaches the override below with its validation.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Clearing and refilling the tree can change the current item; FillTree then calls
        // NodeChanged itself once the nodes are complete.
        if (!filling_)
            NodeChanged(item);
    });
}

bool CTreePropSheet::ConfigureTree(bool treeMode, bool showCaption, bool treeImages)
{
    if (isVisible())
        return false;
    showCaption_ = showCaption;
    captionLabel_->setVisible(showCaption);
    tree_->setVisible(treeMode);
    return true;
}

void CTreePropSheet::accept()
{
    // Validation finishes for all shown pages before any OnOK runs, so a refusal by the third page
    // leaves the first two without their values taken. A page counts as shown from its first
    // showing, even if another is in front now.
    for (IfPropertyPage* page : pages_) {
        if (page->WasShown() && !page->Validate()) {
            SelectPath(page->Title());
            return;
        }
    }
    for (IfPropertyPage* page : pages_)
        if (page->WasShown())
            page->OnOK();
    QDialog::accept();
}

// The frame becomes the page's Qt parent and deletes it with the sheet; `pages_` holds plain
// pointers. The page's position there is the index its node stores.
void CTreePropSheet::AddPage(IfPropertyPage* page)
{
    page->setParent(frame_);
    frame_->addWidget(page);
    pages_.push_back(page);
    FillTree();
}

// Rebuilds the whole tree, since a new title may add nodes at any level or turn a grouping node
// into a page.
void CTreePropSheet::FillTree()
{
    filling_ = true;
    tree_->clear();
    QTreeWidgetItem* select = nullptr;
    for (size_t index = 0; index < pages_.size(); ++index) {
        const std::string& title = pages_[index]->Title().substr(0, 260);
        QTreeWidgetItem* parent = nullptr;
        const auto parts = SplitPagePath(title);
        for (size_t p = 0; p < parts.size(); ++p) {
            const QString text = QString::fromStdString(parts[p]);
            QTreeWidgetItem* found = nullptr;
            const int count = parent ? parent->childCount() : tree_->topLevelItemCount();
            // Nodes are shared by text within one level: "A::B" and "A::C" hang under a single
            // "A". A later page titled "A" takes that node over, and its -1 becomes the page's
            // index.
            for (int i = 0; i < count && !found; ++i) {
                QTreeWidgetItem* child = parent ? parent->child(i) : tree_->topLevelItem(i);
                if (child->text(0) == text)
                    found = child;
            }
            if (!found) {
                found = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tree_, {text});
                found->setData(0, kPageRole, -1);
            }
            parent = found;
        }
        parent->setData(0, kPageRole, static_cast<int>(index));
        // The start title is used once. From then on `lastPage_` carries the selection through the
        // rebuilds that further pages cause, so SetStartPage has to come before the AddPage it
        // refers to.
        if (!startTitle_.empty() && title == startTitle_) {
            select = parent;
            startTitle_.clear();
        }
    }
    tree_->expandAll();
    filling_ = false;
    if (!select && !pages_.empty()) {
        // The current page (the first when none was chosen).
        const int current = lastPage_ >= 0 && lastPage_ < static_cast<int>(pages_.size()) ? lastPage_ : 0;
        for (QTreeWidgetItemIterator it(tree_); *it && !select; ++it)
            if ((*it)->data(0, kPageRole).toInt() == current)
                select = *it;
    }
    if (select) {
        tree_->setCurrentItem(select);
        // Called directly as well, because setCurrentItem sends no signal if the item is already
        // current; a second run sets the same state.
        NodeChanged(select);
    }
}

void CTreePropSheet::NodeChanged(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int index = item->data(0, kPageRole).toInt();
    // A grouping node stores -1 here, which is why LastSelectedTitle is then empty.
    lastPage_ = index;
    if (index >= 0 && index < static_cast<int>(pages_.size())) {
        frame_->setCurrentWidget(pages_[index]);
    } else {
        QString format = QString::fromStdString(emptyFormat_);
        // Works on a copy, so the placeholder survives for the next node; a node "Fonts" gives
        // "Select a page below Fonts." with the default text.
        message_->setText(format.replace("%1%", item->text(0)));
        frame_->setCurrentWidget(message_);
    }
    if (showCaption_)
        captionLabel_->setText(item->text(0));
}

std::string CTreePropSheet::LastSelectedTitle() const
{
    return lastPage_ >= 0 && lastPage_ < static_cast<int>(pages_.size()) ? pages_[lastPage_]->Title() : std::string();
}

// Null while the message label is in front, as the cast fails for it.
IfPropertyPage* CTreePropSheet::ActivePage() const { return dynamic_cast<IfPropertyPage*>(frame_->currentWidget()); }

QString CTreePropSheet::Message() const { return frame_->currentWidget() == message_ ? message_->text() : QString(); }

void CTreePropSheet::StepNode(bool backwards)
{
    QTreeWidgetItem* current = tree_->currentItem();
    if (!current)
        return;
    if (QTreeWidgetItem* next = Next(tree_, current, backwards))
        tree_->setCurrentItem(next);
}

// Finds the page by its full title, then its node by the stored index rather than by node text,
// since nodes in different branches may share a text.
bool CTreePropSheet::SelectPath(const std::string& title)
{
    for (size_t index = 0; index < pages_.size(); ++index)
        if (pages_[index]->Title() == title)
            for (QTreeWidgetItem* item : tree_->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
                if (item->data(0, kPageRole).toInt() == static_cast<int>(index)) {
                    tree_->setCurrentItem(item);
                    return true;
                }
    return false;
}

void CTreePropSheet::keyPressEvent(QKeyEvent* event)
{
    if ((event->modifiers() & Qt::ControlModifier) && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        // Qt usually reports Shift+Tab as Backtab, so either that key or Tab with Shift means
        // backwards.
        StepNode(event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace TreePropSheet

namespace {

// `owner` serves as an identity for removal and is not dereferenced.
struct OptionPage {
    IfRegisterGlobalOptionPage* owner;
    std::string name;
    IfRegisterGlobalOptionPage::Factory factory;
};

std::vector<OptionPage>& OptionPages()
{
    // Created at first use, so registrars that are global objects in other source files can
    // register whatever the order of initialisation.
    static std::vector<OptionPage> pages;
    return pages;
}

constexpr const char* kOptionsSection = "GlobalOptionsSection";
constexpr const char* kOptionsKey = "GlobalOptionsPageKey";

}  // namespace

IfRegisterGlobalOptionPage::IfRegisterGlobalOptionPage(std::string pageName, Factory factory)
{
    OptionPages().push_back({this, std::move(pageName), std::move(factory)});
}

IfRegisterGlobalOptionPage::~IfRegisterGlobalOptionPage()
{
    auto& pages = OptionPages();
    auto found = std::find_if(pages.begin(), pages.end(), [this](const OptionPage& p) { return p.owner == this; });
    if (found != pages.end())
        pages.erase(found);
}

int IfShowGlobalOptionsDialog(const char* pageName, const std::function<void(TreePropSheet::CTreePropSheet&)>& beforeRun)
{
    TreePropSheet::CTreePropSheet sheet(IfGuiString(IDS_IF_OPTIONS_CAPTION));
    IfPersistentStorage* global = IfPersistentStorage::GetStorage("Global");
    std::string stored;
    if (global)
        global->Load(kOptionsSection, kOptionsKey, stored);
    sheet.ConfigureTree(true, false, false);
    // Has to precede AddPage, where the start title is matched. A page asked for by name takes
    // precedence over the stored one.
    if (!pageName)
        sheet.SetStartPage(stored);
    std::string active;
    // Loops over a copy, so a factory that registers or removes pages cannot invalidate the
    // iteration.
    for (const OptionPage& entry : std::vector<OptionPage>(OptionPages())) {
        std::unique_ptr<QWidget> made(entry.factory());
        auto* page = dynamic_cast<IfPropertyPage*>(made.get());
        if (!page)
            continue;  // not a property page: left out (and freed)
        // Ownership passes from the smart pointer to the sheet, which takes the page in AddPage.
        made.release();
        if (pageName && entry.name == pageName)
            active = page->Title();
        sheet.AddPage(page);
    }
    // Registered names differ from titles, so the title noted in the loop is what selects the
    // page. An unknown name leaves the first page selected.
    if (!active.empty())
        sheet.SelectPath(active);
    if (beforeRun)
        beforeRun(sheet);
    const int result = sheet.exec();
    // Stored after Cancel as well as OK, and while the sheet and its pages still exist.
    if (global)
        global->Store(kOptionsSection, kOptionsKey, sheet.LastSelectedTitle());
    return result;
}

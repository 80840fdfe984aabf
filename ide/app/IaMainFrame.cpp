#include "ide/app/IaMainFrame.h"

#include "ide/app/IaApplication.h"

#include <QCloseEvent>
#include <QPainter>
#include <QToolBar>

#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "common/winutil/YuCmdComboBox.h"
#include "ide/app/IaEditorPane.h"
#include "ide/app/IaLanguage.h"
#include "ide/app/IaMDIClientArea.h"
#include "ide/app/IaResources.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfMultiDisplay.h"
#include "ide/framework/gui/IfToolBar.h"

namespace {

constexpr const char* kSection = "MainWindow";
constexpr const char* kPlacement = "WindowPlacement";
constexpr unsigned kShowMinimized = 2, kShowMaximized = 3, kShowNormal = 1;
constexpr int kComboWidth = 175, kComboDropHeight = 120;
// The host constants of the toolbar images the project manager swaps on its debug button.
constexpr auto kDebugImageKey = static_cast<IfHostConstLookup::Key>(0);
constexpr auto kRestartImageKey = static_cast<IfHostConstLookup::Key>(1);

// The toolbar's own images of the debug button (a run arrow) and of make and restart (the
// arrow after a bar), drawn from the palette.
QIcon DrawImage(bool restart)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 140, 60));
    const int left = restart ? 6 : 3;
    const QPoint arrow[] = {{left, 2}, {left + 10, 8}, {left, 14}};
    painter.drawPolygon(arrow, 3);
    if (restart) {
        painter.setBrush(QColor(30, 80, 180));
        painter.drawRect(1, 2, 3, 12);
    }
    return QIcon(pixmap);
}

}  // namespace

IaMainFrame::IaMainFrame()
{
    setObjectName("MainFrame");
    area_ = new IaMDIClientArea(this);
    SetEditorArea(area_);
    // The message bar, with the language pane when there is a language to choose.
    std::vector<IfLangStrings> languages;
    setStatusBar(new IaStatusBar(static_cast<int>(IfGetInstalledLanguages(&languages))));
    CreateMainToolBar();
}

IaMainFrame::~IaMainFrame()
{
    combo_ = nullptr;
    toolbar_.reset();
}

QToolBar* IaMainFrame::MainToolBar() const
{
    return toolbar_ && toolbar_->Impl().IsShown() ? ToolBarById(toolbar_->Impl().Id()) : nullptr;
}

void IaMainFrame::CreateMainToolBar()
{
    toolbar_ = std::make_unique<IfToolBar>(IaRes::kMainToolBar);
    toolbar_->Impl().SetParentWnd(this);
    toolbar_->Show();
    QToolBar* bar = MainToolBar();
    if (!bar)
        return;
    // The image list: one image per button, then the make-and-restart image. Only the debug
    // button shows one of its own; the project manager swaps it while a session runs.
    QVariantList images;
    int debugImage = -1;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            continue;
        const uint32_t id = action->data().toUInt();
        const bool debug = IfDynamicCmd2ModuleLocal(id) == IaRes::kCmdDebug || id == IaRes::kCmdDebug;
        if (debug) {
            debugImage = static_cast<int>(images.size());
            action->setIcon(DrawImage(false));
        }
        images.push_back(debug ? DrawImage(false) : QIcon());
    }
    images.push_back(DrawImage(true));
    bar->setProperty("images", images);
    IfHostConstLookup::Instance().SetValue(kRestartImageKey, static_cast<int>(images.size() - 1));
    if (debugImage >= 0)
        IfHostConstLookup::Instance().SetValue(kDebugImageKey, debugImage);

    // The command combo box over button 14. A box that cannot be made leaves the place empty.
    const QList<QAction*> actions = bar->actions();
    if (actions.size() <= IaRes::kCmdComboButton)
        return;
    QAction* placeholder = actions[IaRes::kCmdComboButton];
    combo_ = new YuCmdComboBox(bar);
    combo_->setObjectName(QString::number(IaRes::kCmdComboBox));
    combo_->setFixedWidth(kComboWidth);
    combo_->setMaxVisibleItems(std::max(1, kComboDropHeight / std::max(1, combo_->fontMetrics().height())));
    combo_->setFont(bar->font());
    combo_->setFocusPolicy(Qt::StrongFocus);
    combo_->setToolTip(placeholder->toolTip());
    bar->insertWidget(placeholder, combo_);
    bar->removeAction(placeholder);
    placeholder->deleteLater();
    // Enter sends the box's command through the routing (the active editor pane searches);
    // Escape gives the focus back to the active editor view.
    connect(combo_, &YuCmdComboBox::EnterCommand, this, [this] { RouteCommand(IaRes::kCmdComboBox); });
    connect(combo_, &YuCmdComboBox::EscapeCommand, this, [this] {
        if (QWidget* window = area_->ActiveWindow())
            (window->focusWidget() ? window->focusWidget() : window)->setFocus();
    });
}

void IaMainFrame::ToggleMainToolBar()
{
    QToolBar* bar = MainToolBar();
    if (!bar)
        return;
    IfDockSide side;
    int row = 0, index = 0;
    if (FindBar(bar, side, row, index))
        RemoveBar(bar);
    else
        DockBar(bar, IfDockSide::Top, 0, 0);
}

bool IaMainFrame::RestorePlacement(bool& maximized)
{
    tagWINDOWPLACEMENT placement;
    IfPerIStream in(IfPersistentStorage::GetGlobalOptionStorage(), kSection, kPlacement);
    in >> placement.rcNormalPosition >> placement.showCmd;
    if (!in.IsGood())
        return false;
    const tagRECT& r = placement.rcNormalPosition;
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    QRect rect(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
    long dx = 0, dy = 0;
    if (!IfMultiDisplay::IsEntirelyVisible(rect, IfMultiDisplay::FullArea, &dx, &dy))
        rect.translate(static_cast<int>(dx), static_cast<int>(dy));
    setGeometry(rect);
    // A minimised window is never restored minimised.
    maximized = placement.showCmd == kShowMaximized;
    return true;
}

void IaMainFrame::SavePlacement()
{
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    if (!normal.isValid())
        return;
    tagWINDOWPLACEMENT placement;
    placement.rcNormalPosition = {normal.left(), normal.top(), normal.right() + 1, normal.bottom() + 1};
    placement.showCmd = isMinimized() ? kShowMinimized : isMaximized() ? kShowMaximized : kShowNormal;
    IfPerOStream out(IfPersistentStorage::GetGlobalOptionStorage(), kSection, kPlacement);
    out << placement.rcNormalPosition << placement.showCmd;
}

void IaMainFrame::closeEvent(QCloseEvent* event)
{
    SavePlacement();
    IfMDIFrameWnd::closeEvent(event);
}

QWidget* IaMainFrame::FindDocument(const std::string& path) { return area_->FindDocument(path); }
void IaMainFrame::ShowDocument(QWidget* document, bool activate) { area_->ShowDocument(document, activate); }
void IaMainFrame::RestoreEditorLayout(const PxXmlNode& node, int) { area_->RestoreLayout(node, true); }
void IaMainFrame::SaveEditorLayout(const PxXmlNode& node) { area_->SaveLayout(node); }

bool IaMainFrame::ActiveDocument(QWidget*& window, std::string& factory) const
{
    IaEditorPane* pane = area_->ActivePane();
    const int index = pane ? pane->CurrentIndex() : -1;
    if (index < 0)
        return false;
    window = pane->TabWindow(index);
    factory = pane->TabFactory(index);
    return window != nullptr;
}

void IaMainFrame::BeginWindowCycle()
{
    area_->BeginCycle();
    if (QWidget* window = area_->ActiveWindow())
        window->setFocus();
}

void IaMainFrame::StepWindowCycle(bool backwards) { area_->CycleStep(backwards); }
void IaMainFrame::EndWindowCycle() { area_->EndCycle(); }

namespace {

// The class library's help commands and the indicators the frame keeps disabled.
constexpr uint32_t kCmdHelpFinder = 57667, kCmdContextHelp = 57669, kCmdHelp = 57670, kCmdDefaultHelp = 57671;
constexpr uint32_t kIndicatorOverwrite = 59140, kSecondIndicator = 33039;

}  // namespace

bool IaMainFrame::OwnCmdMsg(uint32_t id)
{
    // The help commands open the main window's topics (the help index for the finder).
    switch (id) {
    case kCmdHelpFinder: IfHelpLauncher::Instance().ContextHelpLookup("SHOW_DEFAULT_HELP_PAGE"); return true;
    case kCmdHelp:
    case kCmdDefaultHelp:
    case kCmdContextHelp: IfHelpLauncher::Instance().ContextHelpLookup("FRM_MAIN"); return true;
    case IaRes::kCmdToggleToolBar: ToggleMainToolBar(); return true;
    default: return area_->OnCmdMsg(id);
    }
}

bool IaMainFrame::OwnUpdateCmd(uint32_t id, bool& enabled) const
{
    // A recent list's entries are enabled; its placeholder, while the list is empty, is not.
    if (IaApplication* app = IaApplication::Instance())
        if (IaMruManager* mru = app->Mru(); mru && mru->FindRecentList(id)) {
            enabled = mru->IsEnabled(id);
            return true;
        }
    if (id == kIndicatorOverwrite || id == kSecondIndicator) {
        enabled = false;
        return true;
    }
    if (id == IaRes::kCmdToggleToolBar) {
        enabled = MainToolBar() != nullptr;
        return true;
    }
    return area_->OnUpdateCmd(id, enabled);
}

bool IaMainFrame::OwnUpdateCheck(uint32_t id, bool& checked) const
{
    if (id != IaRes::kCmdToggleToolBar)
        return false;
    IfDockSide side;
    int row = 0, index = 0;
    QToolBar* bar = MainToolBar();
    checked = bar && FindBar(bar, side, row, index);
    return true;
}

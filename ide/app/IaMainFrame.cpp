#include "ide/app/IaMainFrame.h"

#include "ide/app/IaApplication.h"

#include <QCloseEvent>

#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/app/IaEditorPane.h"
#include "ide/app/IaLanguage.h"
#include "ide/app/IaMDIClientArea.h"
#include "ide/app/IaResources.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfMultiDisplay.h"

namespace {

constexpr const char* kSection = "MainWindow";
constexpr const char* kPlacement = "WindowPlacement";
constexpr unsigned kShowMinimized = 2, kShowMaximized = 3, kShowNormal = 1;

}  // namespace

IaMainFrame::IaMainFrame()
{
    setObjectName("MainFrame");
    area_ = new IaMDIClientArea(this);
    SetEditorArea(area_);
    // The message bar, with the language pane when there is a language to choose.
    std::vector<IfLangStrings> languages;
    setStatusBar(new IaStatusBar(static_cast<int>(IfGetInstalledLanguages(&languages))));
}

IaMainFrame::~IaMainFrame() = default;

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
    return area_->OnUpdateCmd(id, enabled);
}

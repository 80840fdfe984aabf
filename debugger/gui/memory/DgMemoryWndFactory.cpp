/*
 * Builds Memory windows for the docking framework and finds the view inside them again.
 * CreateViewFrame puts a new MemoryWindow, which owns a document and a view over it, into a
 * dockable frame. The save and restore calls receive such a frame, unwrap it through ViewOf and
 * hand the storage to the view; without a view or a storage they return false.
 */
#include "debugger/gui/memory/DgMemoryWndFactory.h"

#include <memory>

#include <QVBoxLayout>

#include "debugger/gui/memory/DgMemoryMfcView.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfDockingWnd.h"

namespace {

// A Memory window: its document and the view over it. The view goes first, while the document
// it reads still exists.
class MemoryWindow : public QWidget {
public:
    MemoryWindow() : document_(std::make_unique<DgMemoryMfcDoc>()) {
        setObjectName("Memory");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = new DgMemoryMfcView(document_.get(), this);
        layout->addWidget(view_);
        view_->OnInitialUpdate();
        resize(640, 300);
    }
    // C++ destroys document_ before the QWidget base deletes its children, so without this delete
    // the view would outlive the document it points to.
    ~MemoryWindow() override { delete view_; }
    DgMemoryMfcView* View() const { return view_; }

private:
    std::unique_ptr<DgMemoryMfcDoc> document_;
    DgMemoryMfcView* view_;
};

}  // namespace

void DgMemoryWndFactory::ViewStateClearer::HandleEvent(const DgDebugEvent& event) {
    constexpr std::uint32_t kSessionStarted = 10;
    if (event.code == kSessionStarted) DgAbstractMemoryView::Last() = DgAbstractMemoryView::LastState();
}

DgMemoryWndFactory::DgMemoryWndFactory(ResHandle module)
    : IfPersistentDockWndFactory("Memory", "Memory"), module_(module) {}

QWidget* DgMemoryWndFactory::CreateViewFrame(QWidget* dock) {
    return new IfDockableFrame(dynamic_cast<IfDockingWnd*>(dock), new MemoryWindow);
}

DgMemoryMfcView* DgMemoryWndFactory::ViewOf(QWidget* frame) {
    // Callers may pass the dockable frame, the bare window or another parent widget; a null frame
    // falls through both casts and gives null.
    if (auto* dockable = dynamic_cast<IfDockableFrame*>(frame)) frame = dockable->View();
    if (auto* window = dynamic_cast<MemoryWindow*>(frame)) return window->View();
    return frame ? frame->findChild<DgMemoryMfcView*>() : nullptr;
}

bool DgMemoryWndFactory::SaveContent(IfContentStorage* storage, QWidget* view) {
    DgMemoryMfcView* memory = ViewOf(view);
    return memory && storage && memory->SaveContent(*storage);
}

bool DgMemoryWndFactory::RestoreContent(IfContentStorage* storage, QWidget* view) {
    DgMemoryMfcView* memory = ViewOf(view);
    return memory && storage && memory->RestoreContent(*storage);
}

bool DgMemoryWndFactory::GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners,
                                             IfPoint& point) {
    // When the base class has an answer it must be returned at once, or the defaults below would
    // overwrite it.
    if (IfPersistentDockWndFactory::GetPreferedPosition(position, partners, point)) return true;
    position = IfPosBottom;
    partners = {"Memory"};
    point = IfPoint{0, 0};
    return true;
}

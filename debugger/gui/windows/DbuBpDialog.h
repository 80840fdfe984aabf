#pragma once
#include <memory>

#include <QDialog>

#include "debugger/gui/windows/BfDialogServer.h"
#include "debugger/gui/windows/DbuBpPage.h"

class BfUserBreakCategoryProvider;
class BfUserBreakpointDescr;
class DbuBpSource;

// The dialog that edits one breakpoint, or makes a new one, on the page of its category. OK
// saves the page and applies a changed descriptor; Cancel and closing apply nothing. The
// dialog comes back where it was last closed, for the rest of the process.
class DbuBpDialog : public QDialog, public BfDialogServer {
    Q_OBJECT
public:
    DbuBpDialog(BfUserBreakCategoryProvider* category, BfUserBreakpointDescr* descriptor, DbuBpSource& source,
                QWidget* parent = nullptr);
    ~DbuBpDialog() override;

    void SetDescriptor(std::int32_t change, BfUserBreakpointDescr* descriptor) override;
    BfUserBreakpointDescr* GetDescriptor() override { return descriptor_; }
    DbuBpPage* Page() const { return page_.get(); }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<DbuBpPage> page_;
    BfUserBreakpointDescr* descriptor_;
    // A descriptor the page made for a new breakpoint: applied by the dialog, owned by it.
    std::unique_ptr<BfUserBreakpointDescr> created_;
    DbuBpSource& source_;
    bool placed_ = false;
};

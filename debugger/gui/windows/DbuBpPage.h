#pragma once
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "debugger/gui/windows/BfDialogServer.h"

class BfUserBreakCategoryProvider;

// A property page of the breakpoint dialog: it edits the descriptor of one breakpoint of its
// category's kind.
class DbuBpPage : public QWidget, public BfDialogClient {
public:
    explicit DbuBpPage(QWidget* parent = nullptr) : QWidget(parent) {}
    // The page becomes visible: it takes the server's descriptor and shows it.
    virtual void OnSetActive() {}
    // The user confirms: the controls are saved into the descriptor and checked; false keeps
    // the user on the page.
    virtual bool OnApply() { return true; }
    virtual std::string Caption() const = 0;
};

// Makes the page of a category. The categories are the driver library's, which knows no
// widgets: each kind's page is registered here under the category's name.
using DbuBpPageMaker = std::function<std::unique_ptr<DbuBpPage>(BfUserBreakCategoryProvider& category)>;
void DbuRegisterBreakpointPage(const std::string& categoryName, DbuBpPageMaker maker);
void DbuUnregisterBreakpointPage(const std::string& categoryName);
std::unique_ptr<DbuBpPage> DbuCreateBreakpointPage(BfUserBreakCategoryProvider& category);

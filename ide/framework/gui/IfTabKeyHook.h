#pragma once
#include <memory>
#include <vector>

#include "ide/framework/gui/IfGuiExport.h"

class QWidget;

// A Tab and Shift+Tab focus order of the caller's choosing for windows that are not dialogs.
// One hook serves the process: the item list of the object activated last. Tab moves to the
// next item after the focused one whose condition holds; a separator, the end of the list or
// an unknown focus passes the key on (there is no wrap-around).
class SHELLKITGUI_API IfTabKeyHook {
public:
    struct DlgItem {
        enum Kind : int { Window = 0, Control = 1, Separator = 2 };
        int kind = Window;
        QWidget* window = nullptr;
        QWidget* parent = nullptr;   // Control: the parent and the control id (its objectName)
        int controlId = 0;
        bool (*condition)(DlgItem&) = nullptr;
    };
    static const DlgItem Separator;

    IfTabKeyHook();
    virtual ~IfTabKeyHook();
    void Add(const DlgItem& item) { items_.push_back(item); }
    void Activate();
    void Deactivate();

    static bool ConditionEnabled(DlgItem& item);
    static bool ConditionVisible(DlgItem& item);
    static bool ConditionChecked(DlgItem& item);

    // The window Tab (or Shift+Tab) moves the focus to from `focus`; null passes the key on.
    QWidget* Target(QWidget* focus, bool backwards);

private:
    class Filter;
    std::vector<DlgItem> items_;
    bool active_ = false;
};

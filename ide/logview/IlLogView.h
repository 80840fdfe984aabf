#pragma once
#include <string>

#include <QWidget>

#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/logview/IlMfcLogCtrl.h"

class IfContentStorage;

// The view of a log window: the list of its category filling it, the window's commands (copy,
// select all, clear) and context menu, and the list's columns, selection and scrolling kept
// with the desktop. The view the user worked in last is the current log view, which Next and
// Previous message and the build counts use.
class IlLogView : public QWidget, public IfCmdTarget {
public:
    IlLogView(IlMfcLogCtrl::Kind kind, const std::string& category, std::string helpKey, QWidget* parent = nullptr);
    ~IlLogView() override;

    IlMfcLogCtrl* List() const { return list_; }
    const std::string& HelpKey() const { return helpKey_; }
    static IlLogView* Current();

    bool OnCmdMsg(uint32_t id) override;
    bool OnUpdateCmd(uint32_t id, bool& enabled) const;
    bool SaveViewState(IfContentStorage& storage) const;
    bool LoadViewState(IfContentStorage& storage);

protected:
    void resizeEvent(QResizeEvent*) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IlMfcLogCtrl* list_;
    std::string helpKey_;
};

#pragma once
#include <QComboBox>
#include <string>
#include <vector>

#include "common/winutil/YuExport.h"

// The main window's command combo box (the find box): Enter adds the typed text to the top of
// the list unless it is already listed and reports the command; Escape gives the focus back to
// the active editor when the drop-down list is closed. The editor reads its text and its list
// as the find history.
class WINUTIL_API YuCmdComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit YuCmdComboBox(QWidget* parent = nullptr);

    std::string Text() const;
    std::vector<std::string> History() const;
    // Puts TEXT at the top of the list unless it is listed; then makes it the current text.
    void AddToHistory(const std::string& text);

signals:
    // Enter: the combo box's command, sent to whoever handles it.
    void EnterCommand();
    void EscapeCommand();

protected:
    virtual void OnEnterKey();
    virtual void OnEscapeKey();
    void keyPressEvent(QKeyEvent* event) override;
};

#pragma once
#include <QDialog>
#include <QRect>
#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;

// Asks which code instances of a source line a command means, when the line's code lies in
// several functions: OK takes the line as a whole (every instance), "Use Selected" only the
// selected ones; the check box makes the choice the rule without asking again. Resizable; the
// window's place is kept for the next time in the process.
class DgResolveSourceDlg : public QDialog {
public:
    enum Result { kCancel = 0, kAll = 1, kSelected = 4211 };

    DgResolveSourceDlg(const std::vector<std::string>& functions, const std::string& currentFunction,
                       QWidget* parent = nullptr);
    ~DgResolveSourceDlg() override;

    std::vector<int> Selected() const { return selected_; }
    bool AlwaysPickAll() const;
    QListWidget* List() const { return list_; }
    QPushButton* UseSelected() const { return useSelected_; }
    QPushButton* OkButton() const { return ok_; }

private:
    void SelectionChanged();
    void TakeSelected();

    QListWidget* list_;
    QPushButton* useSelected_;
    QPushButton* ok_;
    QCheckBox* always_;
    std::vector<int> selected_;
};

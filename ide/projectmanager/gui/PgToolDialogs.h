#pragma once
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
struct IaToolItem;

// How the project manager runs its modal dialogs; a host or a test may drive them instead.
int PgRunDialog(QDialog& dialog);
void PgSetDialogRunner(std::function<int(QDialog&)> run);

// Asks for the arguments of a tool that prompts for them before each run.
class IaToolCmdLineDlg : public QDialog {
public:
    IaToolCmdLineDlg(const std::string& prompt, const std::string& arguments, QWidget* parent);
    std::string Arguments() const;
    void SetArguments(const std::string& arguments);

private:
    QLabel* prompt_;
    QLineEdit* arguments_;
};

// Configure Tools: adds, removes and edits the user's tools on copies; only OK replaces the
// manager's list. At most nine tools are made here.
class IaCfgToolDlg : public QDialog {
public:
    // Control ids, also the controls' object names.
    enum Control {
        kList = 2859, kMenuText = 2860, kCommand = 2862, kArguments = 2863, kDirectory = 2864, kNew = 2865,
        kRemove = 2866, kBrowse = 2867, kRedirect = 2868, kPrompt = 2869, kAvailability = 2871,
    };
    static constexpr int kMaxTools = 9;

    IaCfgToolDlg(std::vector<IaToolItem>* tools, QWidget* parent);
    ~IaCfgToolDlg() override;

    void OnNew();
    void OnRemove();
    void OnBrowse();
    void accept() override;
    void reject() override;

    // How the dialog tells (18520 to 18522) and beeps; the workspace's prompt by default.
    std::function<void(const std::string&)> tell;

private:
    struct Fields;
    bool ValidateFields();
    void StoreFields(int entry);
    void LoadFields(int entry);
    void SelectionUpdate();
    void EnableFields(bool enable);
    void Clear();
    IaToolItem* ToolAt(int entry) const;

    QComboBox* availability_;
    QPushButton* remove_;
    QCheckBox* redirect_;
    QCheckBox* prompt_;
    QLineEdit* directory_;
    QPushButton* browse_;
    QLineEdit* arguments_;
    QLineEdit* command_;
    QLineEdit* menuText_;
    QListWidget* list_;
    std::vector<IaToolItem>* tools_;
    int current_ = -1;
    bool updating_ = false;
};

#pragma once
#include <QDialog>
#include <array>

class DgLogListener;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The debug log file dialog: whether the session's debug log is copied into a file, which file,
// and which categories of message. A new file starts empty; a file that exists, or a log that is
// already being written, is confirmed first. The choice stays with the session's listener and is
// stored with the session's settings when the session ends.
class DgLogFileDlg : public QDialog {
public:
    static constexpr const char* kDefaultPath = "$PROJ_DIR$\\LogFile1.log";
    static constexpr const char* kNoCategory = "Select at least one category of messages to log.";         // 19485
    static constexpr const char* kInUse = "A log file is already in use. Replace the existing log file?";  // 19475
    static constexpr const char* kExists = "%1% already exists.\nDo you want to replace it?";              // 19476
    static constexpr const char* kCaption = "Debug Log File";                                              // 19572

    explicit DgLogFileDlg(DgLogListener& listener, QWidget* parent = nullptr);

    QCheckBox* Enable() const { return enable_; }
    QLineEdit* Path() const { return path_; }
    QCheckBox* Category(int index) const { return categories_[static_cast<std::size_t>(index)]; }
    // The categories the boxes stand for: 0 all.
    unsigned Mask() const { return mask_; }
    // OK: false keeps the dialog open.
    bool Confirm();

private:
    void EnableControls();
    void CategoryToggled(int index);
    void ShowCategories();
    void Browse();

    DgLogListener& listener_;
    QCheckBox* enable_;
    QLineEdit* path_;
    QPushButton* browse_;
    std::array<QCheckBox*, 4> categories_{};
    std::array<bool, 4> checked_{};
    unsigned mask_ = 0;
    bool none_ = false;
};

/*
 * Keeps the confirmed folder in one static string that every instance shares. The destructor
 * clears it, so a caller must read GetFolder after the user confirms and before the dialog object
 * goes away.
 */
#include "common/winutil/YuFolderDialog.h"

namespace {

std::string& Chosen()
{
    static std::string folder;
    return folder;
}

}  // namespace

YuFolderDialog::YuFolderDialog(QWidget* parent, const std::string& initialFolder) : QFileDialog(parent)
{
    // The project's own dialog (not the desktop's), so that it behaves the same everywhere,
    // offscreen included.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    setLabelText(QFileDialog::Accept, "Select");
    setWindowTitle("Choose folder");
    if (!initialFolder.empty())
        setDirectory(QString::fromStdString(initialFolder));
    Chosen().clear();
}

YuFolderDialog::~YuFolderDialog() { Chosen().clear(); }

std::string YuFolderDialog::GetFolder() { return Chosen(); }

void YuFolderDialog::accept()
{
    const QStringList selected = selectedFiles();
    Chosen() = (selected.isEmpty() ? directory().absolutePath() : selected.front()).toStdString();
    // Calls the QDialog version directly, so QFileDialog's own handling of the file-name field
    // does not run.
    QDialog::accept();
}

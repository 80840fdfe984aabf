/*
 * Finds the child widgets of Qt's own file dialog by object name, to adjust its buttons and read
 * its file-name field. GetSelectedCount copies the field's text into spec_, and GetSelectedName
 * reads only that copy, so the count must be taken first, and again once the field has changed.
 */
#include "common/winutil/YuFileDialogHelper.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

void ShowButton(QFileDialog* dialog, QDialogButtonBox::StandardButton which, bool show, const char* text)
{
    // A missing box or button makes the call do nothing.
    auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
    QPushButton* button = box != nullptr ? box->button(which) : nullptr;
    if (button == nullptr)
        return;
    if (!show)
        button->hide();
    if (text != nullptr)
        button->setText(QString::fromUtf8(text));
}

}  // namespace

YuFileDialogHelper::YuFileDialogHelper(bool openFileDialog, const std::string& defaultExtension,
                                       const std::string& fileName, const std::string& filter, QWidget* parent)
    : QFileDialog(parent, {}, {}, QString::fromStdString(filter))
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(openFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setDefaultSuffix(QString::fromStdString(defaultExtension));
    if (!fileName.empty())
        selectFile(QString::fromStdString(fileName));
}

void YuFileDialogHelper::ShowOkButton(bool show, const char* text)
{
    // The confirming button is a different standard button in each mode, so the lookup must follow
    // the accept mode.
    ShowButton(this, acceptMode() == AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save, show, text);
}

void YuFileDialogHelper::ShowCancelButton(bool show, const char* text)
{
    ShowButton(this, QDialogButtonBox::Cancel, show, text);
}

QWidget* YuFileDialogHelper::GetFileListWindow() const { return findChild<QWidget*>("listView"); }

int YuFileDialogHelper::GetSelectedCount()
{
    specRead_ = true;
    const auto* edit = findChild<QLineEdit*>("fileNameEdit");
    spec_ = edit != nullptr ? edit->text().toStdString() : std::string();
    return SpecCount(spec_);
}

void YuFileDialogHelper::GetSelectedName(int index, std::string& name) const { name = SpecName(spec_, index); }

void YuFileDialogHelper::EndParentDialog(int result) { done(result); }

void YuFileDialogHelper::FocusFileNameEdit()
{
    if (auto* edit = findChild<QLineEdit*>("fileNameEdit"))
        edit->setFocus();
}

int YuFileDialogHelper::SpecCount(const std::string& spec)
{
    if (spec.empty())
        return 0;
    // Two quotes make one name, and an unpaired last quote is dropped by the division: three
    // quotes count as 1, which agrees with SpecName, where a name needs its closing quote.
    const auto quotes = std::count(spec.begin(), spec.end(), '"');
    return quotes == 0 ? 1 : static_cast<int>(quotes / 2);
}

std::string YuFileDialogHelper::SpecName(const std::string& spec, int index)
{
    if (spec.find('"') == std::string::npos)
        return index == 0 ? spec : std::string();
    std::string::size_type from = 0;
    // Each pass consumes one quoted pair. For "a.txt" "b.txt" and index 1, the first pair spans 0
    // to 6, the search resumes at 7, and the quotes at 8 and 14 enclose b.txt.
    for (int part = 0;; ++part) {
        const auto open = spec.find('"', from);
        const auto close = open == std::string::npos ? open : spec.find('"', open + 1);
        if (close == std::string::npos)
            return {};
        if (part == index)
            return spec.substr(open + 1, close - open - 1);
        from = close + 1;
    }
}

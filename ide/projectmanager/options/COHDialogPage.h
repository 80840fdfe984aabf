#pragma once
#include <functional>
#include <string>
#include <unordered_map>

#include <QWidget>

struct ResDialog;

// A window built from a dialog template: one child widget per control, named by its control
// id (objectName "2105"), placed and sized from the template's dialog units through the
// widget's font, so that the layout follows the font as the templates' own dialogs did.
// Controls of width 0 are hidden (the templates' invisible twins of other controls). Radio
// buttons are not exclusive by themselves: the option that owns them says which one is set.
//
// Every click, every edit field that loses the focus and every selection change of a combo
// box or list box is reported with the control's id to the notify function; programmatic
// changes made with the signals blocked are not.
class COHDialogPage : public QWidget {
    Q_OBJECT
public:
    COHDialogPage(const ResDialog& dialog, QWidget* parent = nullptr);

    const ResDialog& Template() const { return *dialog_; }
    // The control with this id, or null.
    QWidget* Control(int id) const;
    // Called with the id of a control the user used.
    void SetNotify(std::function<void(int)> notify) { notify_ = std::move(notify); }
    // The ids of the controls in the template's order (id 0 left out).
    std::vector<int> ControlIds() const;

    // Pixels of a length in dialog units with this page's font.
    int HorizontalPixels(int units) const;
    int VerticalPixels(int units) const;
    // The template's size.
    QSize sizeHint() const override { return templateSize_; }
    QSize minimumSizeHint() const override { return templateSize_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Report(int id);

    const ResDialog* dialog_;
    std::unordered_map<int, QWidget*> controls_;
    std::function<void(int)> notify_;
    int baseX_ = 6;
    int baseY_ = 13;
    QSize templateSize_;
};

// Control helpers of the value holders; each does nothing for a control the page lacks.
namespace COHControls {
QWidget* Find(QWidget& page, int id);
void SetText(QWidget& page, int id, const std::string& text);
std::string GetText(QWidget& page, int id);
void SetChecked(QWidget& page, int id, bool checked);
bool IsChecked(QWidget& page, int id);
void Enable(QWidget& page, int id, bool enabled);
// Focus and select the whole text of an edit field, its caret in view.
void FocusAndSelect(QWidget& page, int id);
}  // namespace COHControls

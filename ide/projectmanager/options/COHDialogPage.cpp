/*
 * Builds a page of Qt widgets from a dialog template and lets option code reach them by control
 * id. The constructor scales the template's units to the font, makes the widgets, names each after
 * its id and files those with a non-zero id in controls_. User input ends in Report, which hands
 * the id to notify_ if one is set. The COHControls functions look a control up by the same id,
 * also on pages of another class whose children are named this way, and a control that is not
 * found is passed over or read as empty or false.
 */
#include "ide/projectmanager/options/COHDialogPage.h"

#include <cstring>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "common/resources/ResDialog.h"

namespace {

// The templates mark shortcuts with "&" as the dialogs did; Qt does too, so texts go as they
// stand. Multi-line fields keep CR LF line ends in the options and LF in the widget.
QString FromOption(const std::string& text)
{
    QString out = QString::fromStdString(text);
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

std::string ToOption(QString text)
{
    // Pairs are reduced to LF first, so that the second step cannot turn an existing CR LF into CR
    // CR LF: "a\r\nb\n" becomes "a\nb\n" and then "a\r\nb\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toStdString();
}

}  // namespace

// The page keeps the template's address and reads it again in ControlIds, so the template has to
// outlive the page.
COHDialogPage::COHDialogPage(const ResDialog& dialog, QWidget* parent) : QWidget(parent), dialog_(&dialog)
{
    // The dialog base units of the font: the average width of the letters and the height.
    const QFontMetrics metrics(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width, and adding 1 before halving
    // rounds it: 364 pixels give 14, then 15 / 2 = 7. The lower limit of 1 keeps sizes from
    // collapsing to nothing.
    baseX_ = std::max(1, (metrics.horizontalAdvance(letters) / 26 + 1) / 2);
    baseY_ = std::max(1, metrics.height());
    templateSize_ = QSize(HorizontalPixels(dialog.width), VerticalPixels(dialog.height));
    resize(templateSize_);

    // Group boxes first, so that the controls they frame lie above them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const ResDialogControl& control : dialog.controls) {
            // Pass 0 lets only group boxes through and pass 1 only the others; Qt stacks later
            // siblings on top.
            if ((control.kind == ResControlKind::GroupBox) != (pass == 0))
                continue;
            const QString text = QString::fromUtf8(control.text);
            QWidget* widget = nullptr;
            switch (control.kind) {
            case ResControlKind::Label: widget = new QLabel(text, this); break;
            case ResControlKind::Edit: {
                auto* edit = new QLineEdit(this);
                // Fires on Enter or loss of focus, not on each key. The id is copied into the
                // lambda, since `control` is gone when it runs.
                connect(edit, &QLineEdit::editingFinished, this, [this, id = control.id] { Report(id); });
                widget = edit;
                break;
            }
            case ResControlKind::MultiLineEdit: {
                auto* edit = new QPlainTextEdit(this);
                // QPlainTextEdit has no editingFinished signal, so eventFilter reports this field
                // when it loses the focus.
                edit->installEventFilter(this);
                widget = edit;
                break;
            }
            case ResControlKind::CheckBox: widget = new QCheckBox(text, this); break;
            case ResControlKind::RadioButton: {
                auto* radio = new QRadioButton(text, this);
                // All the radio buttons share the page as parent, and Qt would treat them as a
                // single group. With this off the page clears no other button when one is chosen;
                // that is left to the code that handles the report.
                radio->setAutoExclusive(false);
                widget = radio;
                break;
            }
            case ResControlKind::ComboBox: {
                auto* combo = new QComboBox(this);
                // activated comes only from the user's choice, also when the same entry is picked
                // again, so setting the index from code reports nothing.
                connect(combo, &QComboBox::activated, this, [this, id = control.id] { Report(id); });
                widget = combo;
                break;
            }
            case ResControlKind::GroupBox: widget = new QGroupBox(text, this); break;
            case ResControlKind::Button: widget = new QPushButton(text, this); break;
            case ResControlKind::ListBox: {
                auto* list = new QListWidget(this);
                // Unlike the signals used for the other controls, these two also fire when code
                // changes the list, so filling it can reach notify_.
                connect(list, &QListWidget::itemChanged, this, [this, id = control.id] { Report(id); });
                connect(list, &QListWidget::currentRowChanged, this, [this, id = control.id] { Report(id); });
                widget = list;
                break;
            }
            }
            // Covers check boxes, radio buttons and push buttons alike; clicked is not emitted by
            // setChecked.
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                connect(button, &QAbstractButton::clicked, this, [this, id = control.id] { Report(id); });
            // eventFilter and COHControls::Find turn this name back into the id, so it has to stay
            // the plain number.
            widget->setObjectName(QString::number(control.id));
            widget->setGeometry(HorizontalPixels(control.x), VerticalPixels(control.y), HorizontalPixels(control.width),
                                VerticalPixels(control.height));
            // A drop-down list's template height is that of its open list.
            if (control.kind == ResControlKind::ComboBox)
                widget->resize(widget->width(), std::max(widget->sizeHint().height(), VerticalPixels(12)));
            // An entry of width 0 is still created and registered, so code can address it though
            // it is not shown.
            if (control.width == 0)
                widget->hide();
            // Id 0 marks a control nobody can address. emplace keeps the first widget if an id
            // occurs twice.
            if (control.id != 0)
                controls_.emplace(control.id, widget);
        }
    }
    // A label's shortcut goes to the control after it, as in the dialogs the templates come from.
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
        const ResDialogControl& control = dialog.controls[i];
        if (control.kind != ResControlKind::Label || !std::strchr(control.text, '&'))
            continue;
        auto* label = qobject_cast<QLabel*>(Control(control.id));
        // Goes on in template order past further labels and group boxes to the first control that
        // can take input, and stops there.
        for (size_t j = i + 1; label && j < dialog.controls.size(); ++j) {
            const ResControlKind kind = dialog.controls[j].kind;
            if (kind != ResControlKind::Label && kind != ResControlKind::GroupBox) {
                label->setBuddy(Control(dialog.controls[j].id));
                break;
            }
        }
    }
}

QWidget* COHDialogPage::Control(int id) const
{
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Follows the template's order, not that of the creation passes or of controls_.
std::vector<int> COHDialogPage::ControlIds() const
{
    std::vector<int> ids;
    for (const ResDialogControl& control : dialog_->controls) {
        if (control.id != 0)
            ids.push_back(control.id);
    }
    return ids;
}

// Quarters of the average width across and eighths of the height down, with half the divisor added
// to round: at baseX_ 7, 50 units give 352 / 4 = 88; at baseY_ 15, 14 units give 214 / 8 = 26.
int COHDialogPage::HorizontalPixels(int units) const { return (units * baseX_ + 2) / 4; }
int COHDialogPage::VerticalPixels(int units) const { return (units * baseY_ + 4) / 8; }

// Only observes: the event always goes on to the base class, so the field handles its loss of
// focus as usual.
bool COHDialogPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            bool ok = false;
            const int id = widget->objectName().toInt(&ok);
            if (ok)
                Report(id);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void COHDialogPage::Report(int id)
{
    if (notify_ && id != 0)
        notify_(id);
}

namespace COHControls {

QWidget* Find(QWidget& page, int id)
{
    if (id == 0)
        return nullptr;
    if (auto* dialogPage = qobject_cast<COHDialogPage*>(&page))
        return dialogPage->Control(id);
    return page.findChild<QWidget*>(QString::number(id));
}

// Edit fields are written only if the text differs, because setting it again would move the cursor
// and drop the undo history. Kinds not listed, combo boxes among them, are left alone.
void SetText(QWidget& page, int id, const std::string& text)
{
    QWidget* control = Find(page, id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (edit->text().toStdString() != text)
            edit->setText(QString::fromStdString(text));
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(control)) {
        if (ToOption(multi->toPlainText()) != text)
            multi->setPlainText(FromOption(text));
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(QString::fromStdString(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(QString::fromStdString(text));
    }
}

// Multi-line text comes back with CR LF, the form SetText compares with. A missing control and a
// kind not listed, such as a button, both give an empty string.
std::string GetText(QWidget& page, int id)
{
    QWidget* control = Find(page, id);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text().toStdString();
    if (auto* multi = qobject_cast<QPlainTextEdit*>(control))
        return ToOption(multi->toPlainText());
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText().toStdString();
    return {};
}

void SetChecked(QWidget& page, int id, bool checked)
{
    if (auto* button = qobject_cast<QAbstractButton*>(Find(page, id))) {
        // Keeps toggled from reaching whoever is connected to it while code sets the state; the
        // signals come back at the end of the scope.
        const QSignalBlocker block(button);
        button->setChecked(checked);
    }
}

bool IsChecked(QWidget& page, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(Find(page, id));
    return button && button->isChecked();
}

void Enable(QWidget& page, int id, bool enabled)
{
    if (QWidget* control = Find(page, id))
        control->setEnabled(enabled);
}

void FocusAndSelect(QWidget& page, int id)
{
    QWidget* control = Find(page, id);
    if (!control)
        return;
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->selectAll();
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(control)) {
        multi->selectAll();
        // Selecting everything puts the cursor at the end of the text, so the view is moved to
        // show it.
        multi->ensureCursorVisible();
    }
}

}  // namespace COHControls

/*
 * Each holder clones one option and moves its value between that working copy and the page's
 * controls. ToDialog writes the value and the enabled state. OnControl reads a used control back
 * and, after a real change, calls Changed so that the option set hears of it. Validate has the
 * last word before a page is left. COHNewValueHolder picks the holder class from the descriptor or
 * option type, and the casts inside the holders rely on that choice. Message boxes, file dialogs
 * and menus go through the replaceable hooks of COHHooks.
 */
#include "ide/projectmanager/options/COHValueHolder.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "ide/projectmanager/engine/options/COHButtonKinds.h"
#include "ide/projectmanager/engine/options/COHMisraOptions.h"
#include "ide/projectmanager/engine/options/COHOptionKinds.h"
#include "ide/projectmanager/options/COHDialogPage.h"
#include "platform/Paths.h"

namespace {

using COHConf::DynListState;
using COHConf::MultiCheckState;
using COHConf::MultiState;

// "Library Files (*.r18) | *.r18||All Files (*.*)|*.*||" as Qt's filter list.
QString QtFilter(const std::string& filter)
{
    QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    // The parts are taken in pairs, a name and then its patterns. "Library Files (*.r18) |
    // *.r18||" splits into four parts: the first pair gives "Library Files (*.r18)" and the
    // closing bars leave a pair of empty parts.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        // A pair without a name comes from the closing bars and adds no filter entry.
        if (name.isEmpty())
            continue;
        QString patterns = parts[i + 1].trimmed();
        // Qt separates the patterns of one filter by spaces, so "*.c;*.h" becomes "*.c *.h".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The name is cut at its first bracket because the patterns are appended in brackets;
        // otherwise "Library Files (*.r18)" would carry them twice.
        out << (name.contains(QLatin1Char('(')) ? name.section(QLatin1Char('('), 0, 0).trimmed() : name) +
                   QStringLiteral(" (") + patterns + QStringLiteral(")");
    }
    return out.join(QStringLiteral(";;"));
}

COHDialogHooks QtHooks()
{
    COHDialogHooks hooks;
    hooks.message = [](QWidget* parent, const std::string& text) {
        QMessageBox::warning(parent, QString(), QString::fromStdString(text));
    };
    hooks.question = [](QWidget* parent, const std::string& text) {
        return QMessageBox::question(parent, QString(), QString::fromStdString(text)) == QMessageBox::Yes;
    };
    // The default extension is accepted for the hook's signature but not used here; the name is
    // passed on as the Qt dialog returns it.
    hooks.fileDialog = [](QWidget* parent, bool open, const std::string& start, const std::string&,
                          const std::string& filter, std::string& chosen) {
        const QString name =
            open ? QFileDialog::getOpenFileName(parent, QString(), QString::fromStdString(start), QtFilter(filter))
                 : QFileDialog::getSaveFileName(parent, QString(), QString::fromStdString(start), QtFilter(filter));
        // Qt returns an empty name when the user cancels. `chosen` is then left as the caller had
        // it.
        if (name.isEmpty())
            return false;
        chosen = name.toStdString();
        return true;
    };
    hooks.menu = [](QWidget* button, const std::vector<std::pair<unsigned, std::string>>& entries) -> unsigned {
        QMenu menu(button);
        for (const auto& [command, text] : entries)
            menu.addAction(QString::fromStdString(text))->setData(command);
        // The menu opens at the button's lower left corner and exec waits for the answer.
        // Dismissing it gives a null action, reported as 0, so an entry whose command is 0 could
        // not be told from a cancelled menu.
        QAction* chosen = menu.exec(button->mapToGlobal(QPoint(0, button->height())));
        return chosen ? chosen->data().toUInt() : 0;
    };
    return hooks;
}

// What the holders of every kind share: the working copy, the settings option and the
// read-only flag.
template <typename Option>
class HolderBase : public COHOptionValueHolder {
public:
    // The holder takes ownership of the clone. The static cast needs `option` to be of the kind
    // `Option`, which COHNewValueHolder has established; the settings option is checked at run
    // time and becomes null when it is absent or of another kind.
    HolderBase(const Option& option, const COHOption* settingsOption)
        : working_(static_cast<Option*>(option.Clone())), settings_(dynamic_cast<const Option*>(settingsOption))
    {
    }
    COHOption* GetWorkingCopy() override { return working_.get(); }
    void SetReadOnly(int readOnly) override { readOnly_ = readOnly; }
    int AttachControl(int, QWidget&) override { return 1; }
    int Validate(QWidget&, COHOptionMediator&) override { return 1; }

protected:
    const std::vector<int>& Controls() const { return working_->Desc().Controls(); }
    // 0 stands for an option without controls, so callers must cope with an id that finds no
    // widget.
    int First() const { return Controls().empty() ? 0 : Controls().front(); }
    // Read-only is tested first: the behaviour is then not asked at all.
    bool Enabled(COHOptionMediator& set) const { return !readOnly_ && working_->Desc().Behavior().IsEnabled(set); }
    // Skips the first `from` controls, so that a holder can treat its leading controls one by one
    // and the rest alike. A `from` beyond the end does nothing.
    void EnableFrom(QWidget& page, size_t from, bool enabled) const
    {
        for (size_t i = from; i < Controls().size(); ++i)
            COHControls::Enable(page, Controls()[i], enabled);
    }
    // Tells the option set that the working value changed.
    void Changed(COHOptionMediator& set) { set.Notify(working_.get()); }

    // GetWorkingCopy hands out this object as a plain pointer, which is valid only as long as the
    // holder lives.
    std::unique_ptr<Option> working_;
    // Not owned and possibly null; the radio holder reads it to show the settings' choice while
    // read-only.
    const Option* settings_;
    int readOnly_ = 0;
};

// ---- Edit and EditRO ---------------------------------------------------------------------

class EditHolder : public HolderBase<COHEditOption> {
public:
    using HolderBase::HolderBase;

    void ToDialog(QWidget& page, COHOptionMediator& set) override
    {
        // The text passes through Shown, which lets a derived holder display something other than
        // the stored value.
        COHControls::SetText(page, First(), Shown(working_->ValueRef()));
        EnableFrom(page, 0, Enabled(set));
    }
    // Runs while the user may still be typing, so a refused text gives no message: the working
    // value simply stays at the last accepted text.
    void OnControl(int, QWidget& page, COHOptionMediator& set) override { ReadAndCommit(page, set, false); }
    int Validate(QWidget& page, COHOptionMediator& set) override
    {
        // Validating also commits: the field is read once more, so its present text is stored if
        // it is accepted, even when no earlier OnControl did so.
        if (ReadAndCommit(page, set, true))
            return 1;
        COHControls::FocusAndSelect(page, First());
        return 0;
    }

protected:
    virtual std::string Shown(const std::string& value) const { return value; }

    // Stores the field's text when the behaviour accepts it; the message only when asked.
    int ReadAndCommit(QWidget& page, COHOptionMediator& set, bool showMessage)
    {
        // An option whose field is not on this page has nothing to check and must not hold the
        // page back.
        if (!COHControls::Find(page, First()))
            return 1;
        const std::string text = COHControls::GetText(page, First());
        std::string message;
        // The check comes before the store, so a refused text does not reach the working copy or
        // the other options.
        if (!working_->Desc().Behavior().Validate(text, set, message)) {
            if (showMessage && COHHooks().message)
                COHHooks().message(&page, message);
            return 0;
        }
        // Only a real difference is announced. Text that ToDialog wrote itself equals the value
        // and therefore causes no further notification.
        if (text != working_->ValueRef()) {
            working_->ValueRef() = text;
            Changed(set);
        }
        return 1;
    }
    // Takes a text that a button produced, without the behaviour's check.
    void TakeOver(const std::string& text, QWidget& page, COHOptionMediator& set)
    {
        // Choosing the value that is already stored counts as no change: nothing is announced or
        // redrawn.
        if (text == working_->ValueRef())
            return;
        working_->ValueRef() = text;
        Changed(set);
        // The redraw follows the notification, so Enabled is asked after the option set has heard
        // of the new value.
        ToDialog(page, set);
    }
};

// The key<TAB>display form: the field shows the display part; the key is what is checked.
std::string DisplayPart(const std::string& value)
{
    // "k1<TAB>First" shows as "First". A value without a tab is both key and display text and is
    // returned whole.
    const size_t tab = value.find('\t');
    return tab == std::string::npos ? value : value.substr(tab + 1);
}

// Without a tab, find gives npos and substr then returns the whole value.
std::string KeyPart(const std::string& value) { return value.substr(0, value.find('\t')); }

// The field holds only the display part, so its text is never read back: storing it would lose the
// key before the tab. A derived holder changes the value through TakeOver instead.
class EditROHolder : public EditHolder {
public:
    using EditHolder::EditHolder;
    void OnControl(int, QWidget&, COHOptionMediator&) override {}
    int Validate(QWidget& page, COHOptionMediator& set) override
    {
        std::string message;
        // Checks the stored key, not the field's text. A missing field therefore does not skip
        // this check, unlike in ReadAndCommit.
        if (working_->Desc().Behavior().Validate(KeyPart(working_->ValueRef()), set, message))
            return 1;
        if (COHHooks().message)
            COHHooks().message(&page, message);
        COHControls::FocusAndSelect(page, First());
        return 0;
    }

protected:
    std::string Shown(const std::string& value) const override { return DisplayPart(value); }
};

// A stored path: in the project's folder it is written with $PROJ_DIR$, in the form the
// project files keep.
std::string CollapsePath(const std::string& chosen, COHOptionMediator& set)
{
    // A path that starts with a slash is a platform path and is converted first, since the
    // comparison below works on the stored form with backslashes. An empty or other path is taken
    // as it is.
    std::string path = chosen.empty() || chosen.front() != '/' ? chosen : platform::ToStoredPath(chosen);
    std::string project = set.GetProjectPath();
    // The closing backslash makes the comparison stop at a folder boundary. With the project in
    // C:\work, C:\work\a.c becomes $PROJ_DIR$\a.c, while C:\work2\a.c does not match and stays
    // whole.
    if (!project.empty() && project.back() != '\\')
        project += '\\';
    // The size tests leave out an unknown project path, a lone backslash and the project folder
    // itself. The comparison is exact, including upper and lower case.
    if (project.size() > 1 && path.size() > project.size() && path.compare(0, project.size(), project) == 0)
        return "$PROJ_DIR$\\" + path.substr(project.size());
    return path;
}

bool RunFileDialog(QWidget& page, const COHFileDialogParams& params, const std::string& current, std::string& chosen)
{
    // Without an installed hook the result is false, which callers treat like a cancelled dialog.
    return COHHooks().fileDialog && COHHooks().fileDialog(&page, params.openDialog != 0, current,
                                                          params.defaultExtension, params.filter, chosen);
}

class EditBHolder : public EditHolder {
public:
    using EditHolder::EditHolder;
    void OnControl(int id, QWidget& page, COHOptionMediator& set) override
    {
        // The cast holds because COHNewValueHolder creates this holder only for descriptors of
        // this type.
        const auto& descriptor = static_cast<const COHEditBDescriptor&>(working_->Desc());
        // Id 0 is never taken for the browse button, even if the descriptor's own id is 0;
        // whatever is not the button counts as an edit of the field.
        if (id == 0 || id != descriptor.BrowseControlId()) {
            ReadAndCommit(page, set, false);
            return;
        }
        std::string chosen;
        // The dialog starts from the field's text rather than the working value, as the two differ
        // while the field holds a refused text.
        if (RunFileDialog(page, descriptor.Browse(), COHControls::GetText(page, First()), chosen))
            TakeOver(CollapsePath(chosen, set), page, set);
    }
};

class EditButtonHolder : public EditHolder {
public:
    using EditHolder::EditHolder;
    void ToDialog(QWidget& page, COHOptionMediator& set) override
    {
        const auto& descriptor = static_cast<const COHEditButtonDescriptor&>(working_->Desc());
        for (const auto& [button, companion] : descriptor.Buttons()) {
            QWidget* control = COHControls::Find(page, button);
            if (!control)
                continue;
            // A button without a handler is hidden together with its companion control, so a page
            // can lay out more buttons than the option uses.
            const COHEditButtonDescriptor::Entry* entry = descriptor.FindHandler(button);
            control->setVisible(entry != nullptr);
            if (QWidget* other = COHControls::Find(page, companion))
                other->setVisible(entry != nullptr);
            // The icon id only decides whether an icon appears; the picture is a standard one of
            // the widget style.
            if (entry && entry->iconId != 0) {
                if (auto* push = qobject_cast<QPushButton*>(control))
                    push->setIcon(push->style()->standardIcon(QStyle::SP_FileDialogStart));
            }
        }
        EditHolder::ToDialog(page, set);
    }
    void OnControl(int id, QWidget& page, COHOptionMediator& set) override
    {
        const auto& descriptor = static_cast<const COHEditButtonDescriptor&>(working_->Desc());
        const COHEditButtonDescriptor::Entry* entry = descriptor.FindHandler(id);
        // A control without a handler is the field itself or an unused button and gets the plain
        // edit treatment.
        if (!entry || !entry->handler) {
            EditHolder::OnControl(id, page, set);
            return;
        }
        std::string text = COHControls::GetText(page, First());
        // The library's file-dialog handler has no dialog of its own: the page's is used.
        if (auto* files = dynamic_cast<COHFileDialogButtonHandler*>(entry->handler)) {
            std::string chosen;
            if (!RunFileDialog(page, files->Params(), text, chosen))
                return;
            text = CollapsePath(chosen, set);
        } else {
            // Other handlers start from the field's text, and what they leave in `text` is taken
            // over below.
            entry->handler->Handle(text, set);
        }
        TakeOver(text, page, set);
    }
};

class EditMenuHolder : public EditROHolder {
public:
    using EditROHolder::EditROHolder;
    void ToDialog(QWidget& page, COHOptionMediator& set) override
    {
        const auto& descriptor = static_cast<const COHEditMenuDescriptor&>(working_->Desc());
        if (auto* button = qobject_cast<QPushButton*>(COHControls::Find(page, descriptor.MenuControlId()))) {
            if (descriptor.IconFlag() != 0)
                button->setIcon(button->style()->standardIcon(QStyle::SP_ArrowDown));
        }
        EditROHolder::ToDialog(page, set);
    }
    void OnControl(int id, QWidget& page, COHOptionMediator& set) override
    {
        const auto& descriptor = static_cast<const COHEditMenuDescriptor&>(working_->Desc());
        QWidget* button = COHControls::Find(page, descriptor.MenuControlId());
        // All conditions for opening the menu are tested together; any other control of the option
        // is ignored, because the field cannot be edited.
        if (id == 0 || id != descriptor.MenuControlId() || !button || !descriptor.Menu() || !COHHooks().menu)
            return;
        const unsigned command = COHHooks().menu(button, descriptor.Menu()->GetMenu(set));
        if (command == 0)
            return;
        std::string value;
        descriptor.Menu()->ValueForCommand(value, command);
        // The value may have the key<TAB>display form: it is stored whole, and the redraw shows
        // just its display part.
        TakeOver(value, page, set);
    }
};

// ---- Check and Radio ---------------------------------------------------------------------

class CheckHolder : public HolderBase<COHCheckOption> {
public:
    using HolderBase::HolderBase;
    void ToDialog(QWidget& page, COHOptionMediator& set) override
    {
        COHControls::SetChecked(page, First(), working_->ValueRef() != 0);
        EnableFrom(page, 0, Enabled(set));
    }
    // The value flips at every notification; the box flipped itself when it was clicked.
    void OnControl(int, QWidget&, COHOptionMediator& set) override
    {
        // Needs exactly one call per click. A second notification for the same click would turn
        // the value back and leave it opposite to the box. Any non-zero value becomes 0, and 0
        // becomes 1.
        working_->ValueRef() = working_->ValueRef() ? 0 : 1;
        Changed(set);
    }
};

// A position in the control list is also the position in `available` and the value of `current`;
// controls after the last choice are accompanying ones that follow the option's general enabled
// state.
class RadioHolder : public HolderBase<COHRadioOption> {
public:
    using HolderBase::HolderBase;
    void ToDialog(QWidget& page, COHOptionMediator& set) override
    {
        const bool enabled = Enabled(set);
        const MultiState<uint8_t>& value = working_->ValueRef();
        // A read-only page shows the choice of the settings option when there is one, not that of
        // the working copy.
        const unsigned current = readOnly_ && settings_ ? settings_->ValueRef().current : value.current;
        const size_t n = value.available.size();
        for (size_t i = 0; i < n && i < Controls().size(); ++i) {
            COHControls::Enable(page, Controls()[i], enabled && value.available[i] == 1);
            COHControls::SetChecked(page, Controls()[i], i == current);
        }
        // With three choices and five controls, the loop handles controls 0 to 2 and this call
        // handles 3 and 4.
        EnableFrom(page, n, enabled);
    }
    void OnControl(int id, QWidget& page, COHOptionMediator& set) override
    {
        const auto& controls = Controls();
        auto it = std::find(controls.begin(), controls.end(), id);
        if (it == controls.end())
            return;
        const auto position = static_cast<uint8_t>(it - controls.begin());
        // A control beyond the choices is no selection, and clicking the current button again is
        // no change; neither is announced.
        if (position < working_->ValueRef().available.size() && position != working_->ValueRef().current) {
            working_->ValueRef().current = position;
            Changed(set);
        }
        // A click on the selected button unchecked nothing: the buttons show the value again.
        for (size_t i = 0; i < working_->ValueRef().available.size() && i < controls.size(); ++i)
            COHControls::SetChecked(page, controls[i], i == working_->ValueRef().current);
    }
};

// ---- List, DynList, CheckList ------------------------------------------------------------

class ListHolder : public HolderBase<COHListOption> {
public:
    ListHolder(const COHListOption& option, const COHOption* settingsOption) : HolderBase(option, settingsOption)
    {
        // A state no option has, so that the first ToDialog fills the box.
        shown_ = working_->ValueRef();
        // With no availability flags there is nothing to flip, so a separate flag forces the first
        // fill.
        if (shown_.available.empty())
            unset_ = true;
        else
            shown_.available[0] ^= 1;
    }
    void ToDialog(QWidget& page, COHOptionMediator& set) override
    {
        // Done before the early return below, since the enabled state can change while the value
        // stays the same.
        EnableFrom(page, 0, Enabled(set));
        auto* combo = qobject_cast<QComboBox*>(COHControls::Find(page, First()));
        const MultiState<unsigned>& value = working_->ValueRef();
        if (!combo || (!unset_ && value == shown_ && combo->count() > 0))
            return;
        // Clearing and filling move the current index; the blocker keeps those steps from looking
        // like a user's choice.
        const QSignalBlocker block(combo);
        if (unset_ || value.available != shown_.available || combo->count() == 0) {
            combo->clear();
            const COHListDescriptor& descriptor = working_->Desc();
            // Unavailable items get no row, so each row carries its descriptor index as data.
            // Flags 1, 0, 1 give rows 0 and 1 with data 0 and 2, and the value 2 is then found at
            // row 1.
            for (size_t i = 0; i < descriptor.Items().size(); ++i) {
                if (i < value.available.size() && value.available[i])
                    combo->addItem(QString::fromStdString(descriptor.ItemLabel(i)), int(i));
            }
        }
        // findData gives -1 when the current item is not available, which leaves the box without a
        // selection.
        combo->setCurrentIndex(combo->findData(int(value.current)));
        shown_ = value;
        unset_ = false;
    }
    void OnControl(int, QWidget& page, COHOptionMediator& set) override
    {
        auto* combo = qobject_cast<QComboBox*>(COHControls::Find(page, First()));
        if (!combo || combo->currentIndex() < 0)
            return;
        const auto selected = combo->currentData().toUInt();
        if (selected == working_->ValueRef().current)
            return;
        working_->ValueRef().current = selected;
        // Recorded before the notification, so that a ToDialog caused by it finds the box up to
        // date and does not refill it.
        shown_ = working_->ValueRef();
        Changed(set);
    }

private:
    MultiState<unsigned> shown_;
    bool unset_ = false;
};

// The value is an entry's string, not its position, so it is looked up among the descriptor's
// entries whenever the box is filled.
class DynListHolder : public HolderBase<COHDynListOption> {
public:
    using HolderBase::HolderBase;
    void ToDialog(QWidget& page, COHOptionMediator& set) override
    {
        EnableFrom(page, 0, Enabled(set));
        auto* combo = qobject_cast<QComboBox*>(COHControls::Find(page, First()));
        const std::string& value = working_->ValueRef().value;
        // `force_` starts as true because an empty value would otherwise equal the empty `shown_`
        // and the box would stay unfilled.
        if (!combo || (!force_ && value == shown_))
            return;
        const QSignalBlocker block(combo);
        combo->clear();
        const auto& entries = working_->Desc().Entries();
        int selected = -1;
        for (size_t i = 0; i < entries.size(); ++i) {
            combo->addItem(QString::fromStdString(entries[i].name), int(i));
            // If several entries have the same value, the first one is selected; if none has it,
            // the index stays -1 and nothing is selected.
            if (selected < 0 && entries[i].value == value)
                selected = int(i);
        }
        combo->setCurrentIndex(selected);
        shown_ = value;
        force_ = false;
    }
    void OnControl(int, QWidget& page, COHOptionMediator& set) override
    {
        auto* combo = qobject_cast<QComboBox*>(COHControls::Find(page, First()));
        if (!combo)
            return;
        const auto& entries = working_->Desc().Entries();
        std::string value;
        if (!entries.empty()) {
            // No selection reads as entry 0, and so does an index outside the entries. With no
            // entries at all the value becomes the empty string.
            const int data = combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
            value = entries[data >= 0 && size_t(data) < entries.size() ? size_t(data) : 0].value;
        }
        if (value == working_->ValueRef().value)
            return;
        working_->ValueRef().value = value;
        shown_ = value;
        Changed(set);
    }

private:
    std::string shown_;
    bool force_ = true;
};

class CheckListHolder : public HolderBase<COHCheckListOption> {
public:
    CheckListHolder(const COHCheckListOption& option, const COHOption* settingsOption)
        : HolderBase(option, settingsOption)
    {
        shown_ = working_->ValueRef();
        // As in ListHolder, an empty state cannot be altered to differ from the value, so `unset_`
        // forces the first fill.
        if (shown_.available.empty())
            unset_ = true;
        else
            shown_.available[0] ^= 1;
    }
    // The page's list box becomes a check list the first time its control is attached.
    int AttachControl(int id, QWidget& page) override
    {
        if (attached_ || id != First())
            return 1;
        auto* list = qobject_cast<QListWidget*>(COHControls::Find(page, id));
        // A widget of another type is reported as a failure and `attached_` stays false, so a
        // later call tries again.
        if (!list)
            return 0;
        attached_ = true;
        return 1;
    }
    void ToDialog(QWidget& page, COHOptionMediator& set) override
    {
        EnableFrom(page, 0, Enabled(set));
        auto* list = qobject_cast<QListWidget*>(COHControls::Find(page, First()));
        const MultiCheckState<unsigned>& value = working_->ValueRef();
        if (!list || (!unset_ && value.checked == shown_.checked && value.available == shown_.available &&
                      list->count() == int(value.Size())))
            return;
        const QSignalBlocker block(list);
        // Rows are rebuilt only when their number differs; otherwise just the flags and ticks
        // below are refreshed.
        if (list->count() != int(value.Size())) {
            list->clear();
            const std::vector<const COHCheckListItem*> items = working_->Desc().PresentItems();
            int widest = 0;
            const QFontMetrics metrics(list->font());
            for (size_t i = 0; i < value.Size() && i < items.size(); ++i) {
                // The pointers refer into the descriptor's own item array, so the subtraction
                // gives the index that ItemLabel needs. If items 0 and 2 are present, row 1 gets
                // label 2, while the value is still addressed by row.
                const auto index = size_t(items[i] - working_->Desc().Items().data());
                const QString text = QString::fromStdString(working_->Desc().ItemLabel(index));
                auto* item = new QListWidgetItem(text, list);
                item->setData(Qt::UserRole, int(i));
                widest = std::max(widest, metrics.horizontalAdvance(text));
            }
            list->setMinimumWidth(0);
            list->setProperty("horizontalExtent", widest + 40);
        }
        for (int i = 0; i < list->count() && size_t(i) < value.Size(); ++i) {
            QListWidgetItem* item = list->item(i);
            Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
            // An unavailable row stays visible but cannot be ticked by the user.
            if (value.available[size_t(i)])
                flags |= Qt::ItemIsEnabled;
            item->setFlags(flags);
            // Shows the effective state, which need not be the stored tick; OnControl therefore
            // must not read unavailable rows back.
            item->setCheckState(value.Effective(size_t(i)) ? Qt::Checked : Qt::Unchecked);
        }
        shown_ = value;
        unset_ = false;
    }
    void OnControl(int, QWidget& page, COHOptionMediator& set) override
    {
        auto* list = qobject_cast<QListWidget*>(COHControls::Find(page, First()));
        if (!list)
            return;
        MultiCheckState<unsigned>& value = working_->ValueRef();
        bool changed = false;
        for (int i = 0; i < list->count() && size_t(i) < value.Size(); ++i) {
            const uint8_t state = list->item(i)->checkState() == Qt::Checked ? 1 : 0;
            // Unavailable rows are skipped, so their stored ticks survive for the time they become
            // available again.
            if (value.available[size_t(i)] && state != value.checked[size_t(i)]) {
                value.checked[size_t(i)] = state;
                changed = true;
            }
        }
        if (!changed)
            return;
        shown_ = value;
        // One announcement covers all rows changed in this pass.
        Changed(set);
    }

private:
    MultiCheckState<unsigned> shown_;
    bool unset_ = false;
    bool attached_ = false;
};

// A MISRA C rule list: its None, Required, All and Restore buttons set the rules of the active
// edition; any other control is a check-list click.
class MisraCheckListHolder : public CheckListHolder {
public:
    using CheckListHolder::CheckListHolder;
    void OnControl(int id, QWidget& page, COHOptionMediator& set) override
    {
        const auto& controls = Controls();
        // The position among the option's controls identifies the button; an id that is not found
        // gives the number of controls.
        const auto at = size_t(std::find(controls.begin(), controls.end(), id) - controls.begin());
        const COHConf::MisraCheckList* list = Declarator();
        if (list && at >= size_t(misra::Button::None) && at <= size_t(misra::Button::Restore) &&
            misra::OnButton(*list, misra::Button(at), set)) {
            // A handled button changed rules without touching the list box, so the rows are
            // redrawn from the working value.
            ToDialog(page, set);
            return;
        }
        CheckListHolder::OnControl(id, page, set);
    }

private:
    // The rule list's declaration, whose buttons the option library knows.
    const COHConf::MisraCheckList* Declarator() const
    {
        for (const COHConf::MisraCheckList* list :
             {&misra::GeneralMisraRules04, &misra::GeneralMisraRules98, &misra::CompilerMisraRules04,
              &misra::CompilerMisraRules98, &misra::GeneralMisraRules, &misra::CompilerMisraRules}) {
            // The declaration is recognised by descriptor identity; a list with none of these
            // descriptors gets null, and its controls are all treated as clicks.
            if (list->Descriptor() == working_->GetDescriptor())
                return list;
        }
        return nullptr;
    }
};

template <typename Holder, typename Option>
std::unique_ptr<COHOptionValueHolder> Make(const COHOption& option, const COHOption* settingsOption)
{
    // The cast is unchecked: each call must follow a test that proves the option's type.
    return std::make_unique<Holder>(static_cast<const Option&>(option), settingsOption);
}

}  // namespace

std::unique_ptr<COHOptionValueHolder> COHNewValueHolder(const COHOption& option, const COHOption* settingsOption)
{
    // The kind is the option's descriptor's (the option classes of the button kinds share
    // their base's), most derived first.
    const COHOptionDescriptor* descriptor = option.GetDescriptor();
    if (dynamic_cast<const COHEditMenuDescriptor*>(descriptor))
        return Make<EditMenuHolder, COHEditOption>(option, settingsOption);
    if (dynamic_cast<const COHEditButtonDescriptor*>(descriptor))
        return Make<EditButtonHolder, COHEditOption>(option, settingsOption);
    if (dynamic_cast<const COHEditBDescriptor*>(descriptor))
        return Make<EditBHolder, COHEditOption>(option, settingsOption);
    if (dynamic_cast<const COHEditRODescriptor*>(descriptor))
        return Make<EditROHolder, COHEditOption>(option, settingsOption);
    // From here the option's own class decides; the button kinds had to be sorted out before,
    // since their options would also pass this test.
    if (dynamic_cast<const COHEditOption*>(&option))
        return Make<EditHolder, COHEditOption>(option, settingsOption);
    if (dynamic_cast<const COHCheckOption*>(&option))
        return Make<CheckHolder, COHCheckOption>(option, settingsOption);
    if (dynamic_cast<const COHRadioOption*>(&option))
        return Make<RadioHolder, COHRadioOption>(option, settingsOption);
    if (dynamic_cast<const COHListOption*>(&option))
        return Make<ListHolder, COHListOption>(option, settingsOption);
    if (dynamic_cast<const COHDynListOption*>(&option))
        return Make<DynListHolder, COHDynListOption>(option, settingsOption);
    // Must precede the plain check list, whose test these options pass too; they would then lose
    // their buttons.
    if (dynamic_cast<const COHMisraCheckListDescriptor*>(descriptor))
        return Make<MisraCheckListHolder, COHCheckListOption>(option, settingsOption);
    if (dynamic_cast<const COHCheckListOption*>(&option))
        return Make<CheckListHolder, COHCheckListOption>(option, settingsOption);
    return nullptr;
}

COHDialogHooks& COHHooks()
{
    // Built at the first call and shared by all holders. Callers get a reference, so a single hook
    // can be replaced in place.
    static COHDialogHooks hooks = QtHooks();
    return hooks;
}

void COHResetHooks() { COHHooks() = QtHooks(); }

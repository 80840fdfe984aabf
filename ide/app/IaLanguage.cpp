/*
 * Offers the user interface language in three places: a selection dialog, an options page and a
 * flag pane in the status bar. None of them switches the running program; they store a language
 * code for the next session with IfSetNextSessionLanguage(). The dialog and the page choose from a
 * list given by the caller, while the pane has its own fixed choices and draws the flag of the
 * code stored at the moment of painting.
 */
#include "ide/app/IaLanguage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Gives -1 for a code that is not in the list; callers turn that into the first entry.
int IndexOf(const std::vector<IfLangStrings>& languages, const std::string& code)
{
    for (size_t i = 0; i < languages.size(); ++i)
        if (languages[i].code == code)
            return static_cast<int>(i);
    return -1;
}

QComboBox* LanguageCombo(QWidget* parent, unsigned id, const std::vector<IfLangStrings>& languages)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::number(id));
    // Items are added in list order, so the index in the box is also the index in the vector.
    // accept() and OnOK() rely on this to get from the selection to the code.
    for (const IfLangStrings& language : languages)
        combo->addItem(QString::fromStdString(language.name));
    return combo;
}

// The flag of the language pane, 16 x 16.
QPixmap Flag(const IaStatusBar::Choice& choice)
{
    QPixmap flag(16, 16);
    flag.fill(Qt::white);
    QPainter p(&flag);
    if (std::string(choice.code) == "JPN") {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(188, 0, 45));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(4, 4, 8, 8));
    } else {
        // Stripes start at 0, 4, 8 and 12 and are two pixels high, with the white background
        // showing between them. This branch draws for every code other than JPN.
        for (int stripe = 0; stripe < 16; stripe += 4)
            p.fillRect(0, stripe, 16, 2, QColor(178, 34, 52));
        p.fillRect(0, 0, 8, 8, QColor(60, 59, 110));
    }
    p.setPen(Qt::gray);
    p.setBrush(Qt::NoBrush);
    // drawRect() with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // so without the adjustment the right and bottom lines would fall outside the pixmap.
    p.drawRect(flag.rect().adjusted(0, 0, -1, -1));
    return flag;
}

// Shows the flag of the next session's language and opens a menu of choices on a left click. It
// keeps no state of its own: each paint asks Shown(), so whoever changes the language must have
// the pane repainted.
class FlagPane : public QWidget {
public:
    explicit FlagPane(IaStatusBar& bar) : QWidget(&bar), bar_(bar)
    {
        setObjectName("LanguagePane");
        setFixedWidth(28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPixmap flag = Flag(IaStatusBar::Shown());
        p.drawPixmap((width() - flag.width() + 1) / 2, 0, flag);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        QMenu menu(this);
        menu.setObjectName("LanguageMenu");
        for (const IaStatusBar::Choice& choice : IaStatusBar::LanguageChoices())
            menu.addAction(QIcon(Flag(choice)), QString::fromUtf8(choice.menuText));
        QAction* chosen = menu.exec(mapToGlobal(QPoint(0, 0)));
        // Item numbers start at 1, leaving 0 for a menu closed without a choice, which Choose()
        // ignores. The first action has index 0 and gives item 1.
        const int item = chosen ? static_cast<int>(menu.actions().indexOf(chosen)) + 1 : 0;
        bar_.Choose(item);
    }

private:
    IaStatusBar& bar_;
};

}  // namespace

// ---- selection dialog

IaSelectLangDlg::IaSelectLangDlg(std::vector<IfLangStrings> languages, QWidget* parent)
    : QDialog(parent), languages_(std::move(languages))
{
    setObjectName("293");
    setWindowTitle("Language");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Select the language for the Norvik Zentrio IDE", this));
    combo_ = LanguageCombo(this, 292, languages_);
    layout->addWidget(combo_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

// Opens the dialog only when there is something to choose. A single language is stored at once,
// yet the result is Rejected, so a caller cannot take Rejected to mean that nothing was stored.
int IaSelectLangDlg::exec()
{
    if (languages_.empty())
        return QDialog::Rejected;
    if (languages_.size() == 1) {
        IfSetNextSessionLanguage(languages_.front().code);
        return QDialog::Rejected;
    }
    const int english = IndexOf(languages_, "ENU");
    combo_->setCurrentIndex(english >= 0 ? english : 0);
    // Stored before the dialog opens, so that closing it without OK still leaves a language set.
    // accept() replaces it with the selected one.
    IfSetNextSessionLanguage(languages_.front().code);
    return QDialog::exec();
}

void IaSelectLangDlg::accept()
{
    const int index = combo_->currentIndex();
    if (index >= 0 && index < static_cast<int>(languages_.size()))
        IfSetNextSessionLanguage(languages_[static_cast<size_t>(index)].code);
    QDialog::accept();
}

// ---- page

IaLanguagePage::IaLanguagePage(std::vector<IfLangStrings> languages)
    : IaHelpPage("Language", "IDE_PAGE_LANGUAGE"), languages_(std::move(languages)),
      remembered_(IfGetNextSessionLanguage())
{
    setObjectName("292");
    // Gives the box at least one entry, so there is something to select and to store.
    if (languages_.empty())
        languages_.push_back({"ENU", "English"});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("&Language of the user interface (from the next start on):", this));
    combo_ = LanguageCombo(this, 291, languages_);
    layout->addWidget(combo_);
    layout->addStretch(1);
    // A remembered code that is not in the list shows as the first entry. OnOK() then sees a
    // difference and stores that entry's code.
    combo_->setCurrentIndex(std::max(0, IndexOf(languages_, remembered_)));
}

void IaLanguagePage::OnOK()
{
    const int index = combo_->currentIndex();
    if (index < 0 || index >= static_cast<int>(languages_.size()))
        return;
    const std::string& code = languages_[static_cast<size_t>(index)].code;
    if (code != remembered_)
        IfSetNextSessionLanguage(code);
}

// ---- status bar

const std::vector<IaStatusBar::Choice>& IaStatusBar::LanguageChoices()
{
    // The order matters: the menu is filled from this list, and Choose() uses the item number less
    // one as the index.
    static const std::vector<Choice> choices = {{"ENU", "Next session in English"},
                                                {"JPN", "次回起動から日本語に切替え"}};
    return choices;
}

const IaStatusBar::Choice& IaStatusBar::Shown()
{
    const std::string next = IfGetNextSessionLanguage();
    for (const Choice& choice : LanguageChoices())
        if (next == choice.code)
            return choice;
    // Reached when the stored code is none of the choices; the pane then shows the first one. The
    // reference stays valid because the list is static.
    return LanguageChoices().front();
}

IaStatusBar::IaStatusBar(int installedLanguages, QWidget* parent) : QStatusBar(parent)
{
    setObjectName("MessageBar");
    // With a single language there is nothing to switch to, so no pane is made.
    if (installedLanguages > 1) {
        pane_ = new FlagPane(*this);
        addPermanentWidget(pane_);
    }
}

void IaStatusBar::Choose(int item)
{
    // Turns away 0, the dismissed menu, and numbers past the end of the list. Item 2 passes and
    // picks index 1.
    if (item < 1 || item > static_cast<int>(LanguageChoices().size()))
        return;
    IfSetNextSessionLanguage(LanguageChoices()[static_cast<size_t>(item - 1)].code);
    update();
    // The pane draws the stored code, so it has to be painted again for its flag to follow the
    // choice.
    if (pane_)
        pane_->update();
}

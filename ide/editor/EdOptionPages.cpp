/*
 * Builds the editor's option pages for setup, files, and colours and fonts, and the menu that
 * picks a colour. The pages fill their controls from the global settings when constructed and
 * write back in OnOK; until then edits stay in the controls or in page members such as brace_ and
 * copy_, so a dismissed page changes nothing. Controls carry a number as object name and are
 * fetched by it through Control, so the number at creation and at each use must agree. OnOK
 * finishes by notifying the rest of the editor, after the new values are in place.
 */
#include "ide/editor/EdOptionPages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "ide/editor/EdDialogs.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/core/EdEditorSettings.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/IfFileDialog.h"

namespace {

QString Id(unsigned id) { return QString::number(id); }

// Returns the widget in its own type, so that creating, numbering and adding it to a layout fit in
// one expression.
template <class W>
W* Named(W* widget, unsigned id)
{
    widget->setObjectName(Id(id));
    return widget;
}

QCheckBox* Check(QWidget* parent, unsigned id, const char* text, bool on)
{
    auto* check = Named(new QCheckBox(text, parent), id);
    check->setChecked(on);
    return check;
}

QSpinBox* Number(QWidget* parent, unsigned id, int low, int high, int value)
{
    auto* box = Named(new QSpinBox(parent), id);
    // The range must come before the value: a new QSpinBox stops at 99 and would cut a margin
    // column of 120. The clamp brings a stored value that lies outside the range to its nearest
    // end.
    box->setRange(low, high);
    box->setValue(std::clamp(value, low, high));
    return box;
}

// Colours are held with red in the lowest byte, so 0x0000FF is pure red and 0x800000 a dark blue.
QColor FromBgr(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The inverse of FromBgr; the alpha channel is dropped.
uint32_t ToBgr(QColor c) { return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16; }

// Read from the palette at each call, so a change of the system's colours is seen the next time.
uint32_t SystemText() { return ToBgr(QApplication::palette().color(QPalette::Text)); }
uint32_t SystemWindow() { return ToBgr(QApplication::palette().color(QPalette::Base)); }

// The system's default palette at the indexes the colour menu shows.
constexpr uint32_t kPalette[20] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
                                   0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                   0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
// Maps the menu's order to palette indexes: the dark grey at 12 moves before the light grey at 7,
// and 8 to 11 aren't offered.
constexpr int kMenuIndexes[16] = {0, 1, 2, 3, 4, 5, 6, 12, 7, 13, 14, 15, 16, 17, 18, 19};
// The ids 33284 to 33299 cover the sixteen entries of kMenuIndexes and the automatic entry follows
// directly. They also serve as string ids for the menu texts, so the run can't be moved on its
// own.
constexpr unsigned kFirstEntry = 33284, kAutomaticEntry = 33300;

}  // namespace

// ---- setup

EdEditorSetupPage::EdEditorSetupPage() : EdOptionPage("Editor")
{
    const EdEditorSettings& s = EdGetEditorSettings();
    // These three indents have no control on the page. They wait in members, where ConfigureIndent
    // changes them, until OnOK.
    brace_ = s.Get(EdEditorSettings::BraceIndent);
    body_ = s.Get(EdEditorSettings::BodyIndent);
    label_ = s.Get(EdEditorSettings::LabelIndent);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("&Indent size:", this), 0, 0);
    layout->addWidget(Number(this, 1567, 1, 100, s.Get(EdEditorSettings::IndentSize)), 0, 1);
    layout->addWidget(new QLabel("&Tab size:", this), 1, 0);
    layout->addWidget(Number(this, 1566, 1, 100, s.Get(EdEditorSettings::TabSize)), 1, 1);
    auto* tabs = Named(new QRadioButton("Insert t&abs", this), 1568);
    auto* spaces = Named(new QRadioButton("Insert s&paces", this), 1569);
    (s.On(EdEditorSettings::RealTabs) ? tabs : spaces)->setChecked(true);
    layout->addWidget(tabs, 2, 0);
    layout->addWidget(spaces, 2, 1);
    layout->addWidget(Check(this, 1570, "A&uto indent", s.On(EdEditorSettings::AutoIndent)), 3, 0);
    auto* configure = Named(new QPushButton("&Configure...", this), 1598);
    layout->addWidget(configure, 3, 1);
    layout->addWidget(Check(this, 1565, "&Syntax highlighting", s.On(EdEditorSettings::SyntaxHLight)), 4, 0);
    layout->addWidget(Check(this, 1571, "Show &line numbers", s.On(EdEditorSettings::ShowLineNumbers)), 5, 0);
    layout->addWidget(Check(this, 1573, "Show &bookmarks", s.On(EdEditorSettings::ShowBookmarks)), 6, 0);
    layout->addWidget(Check(this, 1572, "Scan for &changed files", s.On(EdEditorSettings::ScanForChangedFiles)), 7, 0);
    layout->addWidget(Check(this, 1574, "&Virtual space", s.On(EdEditorSettings::VirtualSpace)), 8, 0);
    layout->addWidget(Check(this, 1588, "&Remove trailing blanks", s.On(EdEditorSettings::TrimTrailingBlanks)), 9, 0);
    auto* breaks = Named(new QComboBox(this), 1587);
    breaks->addItems({"CR LF", "LF", "As read"});
    // The stored value is the position in this list, 0 for CR LF, 1 for LF and 2 for as read, and
    // OnOK writes the position back. Reordering the items would change the meaning of saved
    // settings.
    breaks->setCurrentIndex(std::clamp(s.Get(EdEditorSettings::LineBreakUsage), 0, 2));
    layout->addWidget(new QLabel("Line breaks when &saving:", this), 10, 0);
    layout->addWidget(breaks, 10, 1);
    layout->addWidget(Check(this, 1705, "Show right &margin", s.On(EdEditorSettings::ShowRightMargin)), 11, 0);
    auto* printer = Named(new QRadioButton("At the &printer's margin", this), 1706);
    auto* column = Named(new QRadioButton("At c&olumn:", this), 1707);
    (s.On(EdEditorSettings::UsePrinterMargin) ? printer : column)->setChecked(true);
    layout->addWidget(printer, 12, 0);
    layout->addWidget(column, 13, 0);
    layout->addWidget(Number(this, 1708, 1, 1000, s.Get(EdEditorSettings::RightMarginPos)), 13, 1);
    // Connected only now that the controls exist and have their initial states: UpdateEnabling
    // looks up several of them, so a signal sent during construction would come too early. The
    // direct call below sets the first state.
    for (unsigned id : {1570u, 1705u, 1706u, 1707u})
        connect(Control<QAbstractButton>(id), &QAbstractButton::toggled, this, [this] { UpdateEnabling(); });
    connect(configure, &QPushButton::clicked, this, [this] { ConfigureIndent(); });
    UpdateEnabling();
}

void EdEditorSetupPage::UpdateEnabling()
{
    const bool margin = Control<QCheckBox>(1705)->isChecked();
    Control<QWidget>(1598)->setEnabled(Control<QCheckBox>(1570)->isChecked());
    Control<QWidget>(1706)->setEnabled(margin);
    Control<QWidget>(1707)->setEnabled(margin);
    // The column field needs both the margin switched on and the column choice selected.
    Control<QWidget>(1708)->setEnabled(margin && Control<QRadioButton>(1707)->isChecked());
}

void EdEditorSetupPage::ConfigureIndent()
{
    EdConfigureIndentDlg dialog(brace_, body_, label_, this);
    if (EdDialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    // Accepting the dialog changes only the page's members; the settings follow in OnOK.
    brace_ = dialog.Brace();
    body_ = dialog.Body();
    label_ = dialog.Label();
}

void EdEditorSetupPage::OnOK()
{
    EdEditorSettings& s = EdGetEditorSettings();
    // Works through the common button base, so it serves check boxes and radio buttons alike.
    // Disabled controls are read as well, so a margin column survives while the margin is off.
    auto on = [this](unsigned id) { return Control<QAbstractButton>(id)->isChecked() ? 1 : 0; };
    s.Set(EdEditorSettings::IndentSize, Control<QSpinBox>(1567)->value());
    s.Set(EdEditorSettings::TabSize, Control<QSpinBox>(1566)->value());
    s.Set(EdEditorSettings::RealTabs, on(1568));
    s.Set(EdEditorSettings::AutoIndent, on(1570));
    s.Set(EdEditorSettings::BraceIndent, brace_);
    s.Set(EdEditorSettings::BodyIndent, body_);
    s.Set(EdEditorSettings::LabelIndent, label_);
    s.Set(EdEditorSettings::SyntaxHLight, on(1565));
    s.Set(EdEditorSettings::ShowLineNumbers, on(1571));
    s.Set(EdEditorSettings::ShowBookmarks, on(1573));
    s.Set(EdEditorSettings::ScanForChangedFiles, on(1572));
    s.Set(EdEditorSettings::VirtualSpace, on(1574));
    s.Set(EdEditorSettings::TrimTrailingBlanks, on(1588));
    s.Set(EdEditorSettings::LineBreakUsage, Control<QComboBox>(1587)->currentIndex());
    s.Set(EdEditorSettings::ShowRightMargin, on(1705));
    s.Set(EdEditorSettings::UsePrinterMargin, on(1706));
    s.Set(EdEditorSettings::RightMarginPos, Control<QSpinBox>(1708)->value());
    // Comes after the last Set, so whoever is notified sees the complete new settings. This method
    // doesn't store them itself; IfShutDownGuiModule writes them to the global storage.
    EdEditorSettings::NotifyChanged();
}

// ---- files

EdFileSetupPage::EdFileSetupPage() : EdOptionPage("Editor::Setup Files")
{
    const EdEditorSettings& s = EdGetEditorSettings();
    auto* layout = new QGridLayout(this);
    layout->addWidget(Check(this, 1586, "Use &custom keyword file", s.On(EdEditorSettings::UseUserKeyWordFile)), 0, 0, 1, 2);
    layout->addWidget(Named(new QLineEdit(QString::fromStdString(s.Get(EdEditorSettings::UserKeyWordFile)), this), 1583), 1, 0);
    auto* browseKeywords = Named(new QPushButton("...", this), 1584);
    layout->addWidget(browseKeywords, 1, 1);
    layout->addWidget(Check(this, 1591, "Use &code templates", s.On(EdEditorSettings::UseCodeTemplates)), 2, 0, 1, 2);
    layout->addWidget(Named(new QLineEdit(QString::fromStdString(s.Get(EdEditorSettings::CodeTemplateFile)), this), 1589), 3, 0);
    auto* browseTemplates = Named(new QPushButton("...", this), 1590);
    layout->addWidget(browseTemplates, 3, 1);
    // Toggling either box only enables or disables its path controls; the path's text is kept.
    for (unsigned id : {1586u, 1591u})
        connect(Control<QCheckBox>(id), &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(browseKeywords, &QPushButton::clicked, this, [this] { Browse(1583); });
    connect(browseTemplates, &QPushButton::clicked, this, [this] { Browse(1589); });
    UpdateEnabling();
}

void EdFileSetupPage::UpdateEnabling()
{
    // Each box governs its own path field and browse button.
    const bool keywords = Control<QCheckBox>(1586)->isChecked(), templates = Control<QCheckBox>(1591)->isChecked();
    Control<QWidget>(1583)->setEnabled(keywords);
    Control<QWidget>(1584)->setEnabled(keywords);
    Control<QWidget>(1589)->setEnabled(templates);
    Control<QWidget>(1590)->setEnabled(templates);
}

void EdFileSetupPage::Browse(unsigned field)
{
    auto* edit = Control<QLineEdit>(field);
    // The field's number decides the filter: 1583 is the keyword file, anything else counts as the
    // template file.
    const unsigned filter = field == 1583 ? EdRes::kStrKeywordFilter : EdRes::kStrTemplateFilter;
    // Both strings are named locals because the dialog is given pointers into them and runs only
    // in a later statement; temporaries would be gone by then.
    const std::string start = edit->text().toStdString(), filterText = ResString(filter);
    IfFileDialog dialog("Editor", true, "txt", start.c_str(), 0, filterText.c_str(), this);
    // Any result other than 1 leaves the field as it was.
    if (dialog.DoModal() != 1)
        return;
    std::string path;
    dialog.GetCollapsedPath(path);
    edit->setText(QString::fromStdString(path));
}

// Checks the paths whose option is switched on and stops at the first one that fails, with a
// message and the focus in its field. A path whose box is off may be empty or name a missing file.
bool EdFileSetupPage::Validate()
{
    struct Rule {
        unsigned check, field, unnamed, missing;
    };
    // Each row holds the check box, its path field, the message for an empty field and the message
    // for a file that doesn't exist.
    const Rule rules[] = {{1586, 1583, EdRes::kStrNoKeywordFile, EdRes::kStrKeywordFileMissing},
                          {1591, 1589, EdRes::kStrNoTemplateFile, EdRes::kStrTemplateFileMissing}};
    for (const Rule& rule : rules) {
        if (!Control<QCheckBox>(rule.check)->isChecked())
            continue;
        auto* edit = Control<QLineEdit>(rule.field);
        const std::string path = edit->text().toStdString();
        // An empty path is caught first, so it gets its own message rather than the one for a
        // missing file. F_OK asks only for existence, not for read access. Zero stands for no
        // complaint.
        const unsigned message = path.empty() ? rule.unnamed : ::access(path.c_str(), F_OK) != 0 ? rule.missing : 0;
        if (message) {
            EdPrompt::Ask(ResString(message), 0x30);
            edit->setFocus();
            return false;
        }
    }
    return true;
}

void EdFileSetupPage::OnOK()
{
    EdEditorSettings& s = EdGetEditorSettings();
    // The paths are written without a check here; testing them is Validate's part. They are stored
    // even when their box is off, so switching the option on again brings the old path back.
    s.Set(EdEditorSettings::UseUserKeyWordFile, Control<QCheckBox>(1586)->isChecked() ? 1 : 0);
    s.Set(EdEditorSettings::UserKeyWordFile, Control<QLineEdit>(1583)->text().toStdString());
    s.Set(EdEditorSettings::UseCodeTemplates, Control<QCheckBox>(1591)->isChecked() ? 1 : 0);
    s.Set(EdEditorSettings::CodeTemplateFile, Control<QLineEdit>(1589)->text().toStdString());
    EdEditorSettings::NotifyChanged();
}

// ---- colours and fonts

EdColorsFontsPage::EdColorsFontsPage() : EdOptionPage("Editor::Colors and Fonts"), copy_(EdGetFontInfo())
{
    // Brings the copy's system-dependent colours up to date before the sample is first drawn.
    copy_.RefreshSystemColours(SystemText(), SystemWindow());
    auto* layout = new QGridLayout(this);
    auto* styles = Named(new QListWidget(this), 1559);
    // Row, style number and string id run in step from zero. SelectStyle takes the row for the
    // style, so the list must not be sorted.
    for (int n = 0; n < EdEditorFontInfo::kStyles; ++n) {
        auto* item = new QListWidgetItem(QString::fromStdString(ResString(EdRes::kStrStyleFirst + n)), styles);
        item->setData(Qt::UserRole, n);
    }
    auto* look = Named(new QComboBox(this), 1560);
    look->addItems({"Normal", "Bold", "Italic"});
    auto* textColour = Named(new QPushButton("&Text color", this), 1563);
    auto* background = Named(new QPushButton("&Background", this), 1710);
    auto* font = Named(new QPushButton("&Font...", this), 1562);
    auto* sample = Named(new QLabel(this), 1561);
    sample->setMinimumSize(200, 40);
    // The label has no text of its own; eventFilter paints the sample in its place.
    sample->installEventFilter(this);
    layout->addWidget(styles, 0, 0, 4, 1);
    layout->addWidget(look, 0, 1);
    layout->addWidget(textColour, 1, 1);
    layout->addWidget(background, 2, 1);
    layout->addWidget(font, 3, 1);
    layout->addWidget(Named(new QLabel(this), 1564), 4, 0, 1, 2);
    layout->addWidget(sample, 5, 0, 1, 2);
    // These act on a single style and stay disabled until SelectStyle has one. Background and font
    // apply to all styles and are available at once.
    for (unsigned id : {1563u, 1560u, 1561u})
        Control<QWidget>(id)->setEnabled(false);
    connect(styles, &QListWidget::currentRowChanged, this, [this](int row) { SelectStyle(row); });
    // The activated signal comes only from the user's choice, so SelectStyle can set the box
    // without SetLook writing the value back into the style.
    connect(look, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { SetLook(index); });
    connect(textColour, &QPushButton::clicked, this, [this, textColour] {
        if (style_ < 0)
            return;
        const EdTextStyle& s = copy_.Style(style_);
        EdColorMenu menu(s.colour, s.automatic, false, this);
        // exec returns null when the menu is dismissed, and the colour then stays as it is.
        if (QAction* chosen = menu.exec(textColour->mapToGlobal(QPoint(0, textColour->height()))))
            ChooseColour(chosen->data().toUInt(), false);
    });
    connect(background, &QPushButton::clicked, this, [this, background] {
        EdColorMenu menu(copy_.Background(), copy_.AutoBackground(), true, this);
        if (QAction* chosen = menu.exec(background->mapToGlobal(QPoint(0, background->height()))))
            ChooseColour(chosen->data().toUInt(), true);
    });
    connect(font, &QPushButton::clicked, this, [this] {
        const EdLogFont& base = copy_.BaseFont();
        QFont start(QString::fromStdString(base.face));
        // The height may be negative, while Qt wants a positive pixel size.
        start.setPixelSize(std::abs(base.height));
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, start, this, "Font", QFontDialog::MonospacedFonts);
        if (!ok)
            return;
        EdLogFont font = base;
        font.face = chosen.family().toStdString().substr(0, 31);
        // Heights chosen here are kept negative, as FontText expects when it turns the sign round.
        // A font given in points reports a pixel size of -1, and its measured height is used
        // instead.
        font.height = -(chosen.pixelSize() > 0 ? chosen.pixelSize() : QFontMetrics(chosen).height());
        SetBaseFont(font);
    });
    ShowFont();
}

std::string EdColorsFontsPage::FontText() const
{
    // The height in points at the screen's vertical resolution, rounded as a multiply-divide.
    const int dpi = QApplication::primaryScreen() ? static_cast<int>(QApplication::primaryScreen()->logicalDotsPerInchY()) : 96;
    // Adding half the divisor rounds to the nearest point: a height of -13 at 96 dpi gives (936 +
    // 48) / 96 = 10, where the exact value is 9.75.
    const long points = (static_cast<long>(-copy_.BaseFont().height) * 72 + dpi / 2) / dpi;
    return ResFormatStr(ResFormat(EdRes::kStrFontText) % copy_.BaseFont().face % points);
}

void EdColorsFontsPage::ShowFont()
{
    Control<QLabel>(1564)->setText(QString::fromStdString(FontText()));
    Control<QWidget>(1561)->update();
}

void EdColorsFontsPage::SelectStyle(int index)
{
    // The list reports row -1 when it has no current row; the style chosen before then stays in
    // force.
    if (index < 0 || index >= EdEditorFontInfo::kStyles)
        return;
    style_ = index;
    for (unsigned id : {1563u, 1560u, 1561u})
        Control<QWidget>(id)->setEnabled(true);
    const EdTextStyle& s = copy_.Style(index);
    // The box holds one look at a time and italic wins: a style of weight 700 that is also italic
    // shows as Italic, and a weight other than 700 without italic as Normal.
    Control<QComboBox>(1560)->setCurrentIndex(s.italic ? 2 : s.weight == 700 ? 1 : 0);
    Control<QWidget>(1561)->update();
}

void EdColorsFontsPage::SetLook(int look)
{
    if (style_ < 0)
        return;
    // Look 0 gives weight 400 upright, 1 gives 700 upright and 2 gives 400 italic, so choosing a
    // look clears the other attribute.
    copy_.SetLook(style_, look == 1 ? 700 : 400, look == 2 ? 255 : 0);
    Control<QWidget>(1561)->update();
}

void EdColorsFontsPage::ChooseColour(unsigned entry, bool background)
{
    // The flag is kept beside the resolved colour, so the copy knows that the choice was the
    // system's colour and not a fixed one that happens to be equal.
    const bool automatic = entry == kAutomaticEntry;
    const uint32_t colour = EdColorMenu::EntryColour(entry, background);
    if (background)
        copy_.SetBackground(colour, automatic);
    else if (style_ >= 0)
        copy_.SetColour(style_, colour, automatic);
    Control<QWidget>(1561)->update();
}

void EdColorsFontsPage::SetBaseFont(const EdLogFont& font)
{
    copy_.SetBaseFont(font);
    ShowFont();
}

bool EdColorsFontsPage::eventFilter(QObject* watched, QEvent* event)
{
    // Takes over the painting of the sample alone; returning true keeps the label from painting
    // over it. The background is filled even when no style is selected, so a new background shows
    // at once.
    if (event->type() == QEvent::Paint && watched == Control<QObject>(1561)) {
        auto* sample = Control<QWidget>(1561);
        QPainter painter(sample);
        painter.fillRect(sample->rect(), FromBgr(copy_.Background()));
        if (style_ >= 0) {
            const EdTextStyle& s = copy_.Style(style_);
            QFont font(QString::fromStdString(copy_.BaseFont().face));
            font.setPixelSize(std::abs(copy_.BaseFont().height));
            font.setBold(s.weight >= 700);
            font.setItalic(s.italic != 0);
            painter.setFont(font);
            painter.setPen(FromBgr(s.colour));
            painter.drawText(sample->rect(), Qt::AlignCenter, QString::fromStdString(ResString(EdRes::kStrSample)));
        }
        return true;
    }
    // Refreshes the copy when the palette changes while the page is open. The event isn't
    // swallowed but goes on to the base class.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        copy_.RefreshSystemColours(SystemText(), SystemWindow());
    return EdOptionPage::eventFilter(watched, event);
}

void EdColorsFontsPage::OnOK()
{
    // The order matters: the shared font information is replaced and stored first, so those
    // notified afterwards read the new fonts. Unlike the other pages, this one writes to the
    // storage at once.
    EdGetFontInfo() = copy_;
    EdGetFontInfo().Store(IfPersistentStorage::GetGlobalOptionStorage());
    EdEditorFontInfo::SettingsChangedEvent::Notify({});
}

// ---- colour menu

uint32_t EdColorMenu::EntryColour(unsigned id, bool background)
{
    if (id == kAutomaticEntry)
        return background ? SystemWindow() : SystemText();
    // An id outside the menu's run falls back to the system's text colour, also when a background
    // was asked for. The test also keeps the table index below within its sixteen entries.
    if (id < kFirstEntry || id >= kAutomaticEntry)
        return SystemText();
    // Id 33291 is the eighth entry, position 7, which maps to palette index 12 and so to 0x808080.
    return kPalette[kMenuIndexes[id - kFirstEntry]];
}

EdColorMenu::EdColorMenu(uint32_t current, bool automatic, bool background, QWidget* parent) : QMenu(parent)
{
    bool checked = false;
    for (unsigned id = kFirstEntry; id <= kAutomaticEntry; ++id) {
        const uint32_t colour = EntryColour(id, background);
        // At most one entry is marked. An automatic colour marks only the last entry, even if a
        // fixed one has the same value, and a current colour outside the palette marks none.
        const bool mark = id == kAutomaticEntry ? automatic : !automatic && !checked && colour == current;
        checked = checked || mark;
        QPixmap swatch(40, 12);
        swatch.fill(FromBgr(colour));
        QString text = QString::fromStdString(ResString(id));
        if (mark)
            text += " *";
        QAction* action = addAction(QIcon(swatch), text);
        // The id travels with the action: the page reads it back from the chosen action's data and
        // passes it to ChooseColour.
        action->setData(id);
        action->setObjectName(Id(id));
        action->setCheckable(true);
        action->setChecked(mark);
    }
}

/*
 * Holds three pages of the options dialogs: custom build step, build actions and debugger
 * plug-ins. Each page is laid out from a constant table of controls, and the code reaches a
 * control by the number in that table, so a number changed in one place must be changed in the
 * other. The first two pages pass text between their fields and the caller through setter and
 * getter pairs. The plug-in page keeps a copy of the configuration's plug-ins from Init, shows the
 * selected one, and writes the load states back in Store.
 */
#include "ide/projectmanager/options/PgOptionPages.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include "common/resources/ResDialog.h"
#include "ide/projectmanager/options/COHValueHolder.h"
#include "platform/Paths.h"

namespace {

using K = ResControlKind;

// Each row gives number, kind, text, then position and size. A field starts at 7 and is 266 wide,
// ending at 273, which leaves the same margin of 7 on a page 280 wide.
constexpr ResDialogControl kCustom[] = {
    {2880, K::Label, "&Filename extensions:", 7, 7, 266, 8},
    {2839, K::Edit, "", 7, 17, 266, 12},
    {2881, K::Label, "&Command line:", 7, 34, 266, 8},
    {2840, K::Edit, "", 7, 44, 266, 12},
    {2882, K::Label, "&Output files (one per line):", 7, 61, 266, 8},
    {2841, K::MultiLineEdit, "", 7, 71, 266, 40},
    {2883, K::Label, "&Additional input files (one per line):", 7, 116, 266, 8},
    {2842, K::MultiLineEdit, "", 7, 126, 266, 40},
};

// The fields are narrower here to make room for the buttons: 7 + 246 ends at 253, and the button
// runs from 257 to 273. Each button number is tied to its field in the page's constructor.
constexpr ResDialogControl kBuildAction[] = {
    {2932, K::Label, "&Pre-build command line:", 7, 7, 266, 8},
    {2930, K::Edit, "", 7, 17, 246, 12},
    {2936, K::Button, "...", 257, 17, 16, 12},
    {2933, K::Label, "P&ost-build command line:", 7, 38, 266, 8},
    {2931, K::Edit, "", 7, 48, 246, 12},
    {2937, K::Button, "...", 257, 48, 16, 12},
};

// The four labels with empty text are filled by ShowDetails when a plug-in is selected; the others
// are fixed captions.
constexpr ResDialogControl kPlugins[] = {
    {2895, K::Label, "&Select plug-in modules to load:", 7, 7, 266, 8},
    {2890, K::ListBox, "", 7, 17, 266, 70},
    {2896, K::Label, "Description:", 7, 92, 50, 8},
    {2892, K::Label, "", 60, 92, 213, 24},
    {2897, K::Label, "Originator:", 7, 120, 50, 8},
    {2893, K::Label, "", 60, 120, 213, 8},
    {2898, K::Label, "File:", 7, 132, 50, 8},
    {2891, K::Label, "", 60, 132, 213, 8},
    {2899, K::Label, "Location:", 7, 144, 50, 8},
    {2894, K::Label, "", 60, 144, 213, 16},
};

constexpr ResDialog kCustomPage{"1296", "Custom Build", 280, 170, kCustom};
constexpr ResDialog kBuildActionPage{"1373", "Build Actions", 280, 170, kBuildAction};
constexpr ResDialog kPluginsPage{"1330", "Plugins", 280, 170, kPlugins};

// Joins the lines with "\r\n" and no trailing break. The separator depends on text being
// non-empty, so empty entries at the front leave no blank line: "" and "a" give "a".
std::string JoinLines(const std::list<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty())
            text += "\r\n";
        text += line;
    }
    return text;
}

// Every non-empty line of the field, in order: a blank line between two file names does not
// hide the names after it.
std::list<std::string> ReadLines(QWidget& page, int id)
{
    std::list<std::string> lines;
    const std::string text = COHControls::GetText(page, id);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        // Steps over one break character. In "a\r\nb" the first piece is "a"; the search then
        // stops at "\n" at once, giving an empty piece that is skipped, and "b" follows. An empty
        // field gives an empty list.
        start = end + 1;
    }
    return lines;
}

// The text with each $NAME$ the configuration knows replaced by its value.
std::string Expanded(const PmConfiguration& configuration, const std::string& text)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('$', at);
        // With no opening sign the search must not go on, since npos + 1 wraps to 0 and would
        // start again at the front.
        const size_t close = open == std::string::npos ? open : text.find('$', open + 1);
        if (close == std::string::npos) {
            out += text.substr(at);
            break;
        }
        std::string value;
        // The name is passed with both its dollar signs. The value goes to the output and is not
        // searched for further names.
        if (configuration.ExpandVar(text.substr(open, close - open + 1), &value)) {
            out += text.substr(at, open - at) + value;
            at = close + 1;
        } else {
            // An unknown name is copied without its closing sign, which may open the next name. If
            // A is unknown and B known, "$A$B$" first yields "$A", then "$B$" is expanded. close
            // lies beyond at, so the loop moves on.
            out += text.substr(at, close - at);
            at = close;
        }
    }
    return out;
}

}  // namespace

const ResDialog& PgCustomPageTemplate() { return kCustomPage; }
const ResDialog& PgBuildActionPageTemplate() { return kBuildActionPage; }
const ResDialog& PgPluginsPageTemplate() { return kPluginsPage; }

// ---- Custom build ------------------------------------------------------------------------------

PgCustomPropertyPage::PgCustomPropertyPage(QWidget* parent) : COHDialogPage(kCustomPage, parent) { SetEnabled(false); }

// Runs from the constructor and whenever the sheet's override box changes. It switches the four
// fields and leaves their text as it is.
void PgCustomPropertyPage::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    for (int id : {2839, 2840, 2841, 2842})
        COHControls::Enable(*this, id, enabled);
}

void PgCustomPropertyPage::SetValues(const std::string& extensions, const std::string& commandLine,
                                     const std::list<std::string>& outputs, const std::list<std::string>& inputs)
{
    COHControls::SetText(*this, 2839, extensions);
    COHControls::SetText(*this, 2840, commandLine);
    COHControls::SetText(*this, 2841, JoinLines(outputs));
    COHControls::SetText(*this, 2842, JoinLines(inputs));
}

// Empty entries given to SetValues do not come back, because the two lists are read as non-empty
// lines.
void PgCustomPropertyPage::GetValues(std::string& extensions, std::string& commandLine, std::list<std::string>& outputs,
                                     std::list<std::string>& inputs)
{
    extensions = COHControls::GetText(*this, 2839);
    commandLine = COHControls::GetText(*this, 2840);
    outputs = ReadLines(*this, 2841);
    inputs = ReadLines(*this, 2842);
}

// ---- Build actions -----------------------------------------------------------------------------

PgBuildActionPropertyPage::PgBuildActionPropertyPage(QWidget* parent) : COHDialogPage(kBuildActionPage, parent)
{
    SetEnabled(false);
    // Maps each browse button to the field it fills: 2936 to 2930 and 2937 to 2931. Other controls
    // are ignored.
    SetNotify([this](int id) {
        if (id == 2936)
            Browse(2930);
        else if (id == 2937)
            Browse(2931);
    });
}

void PgBuildActionPropertyPage::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    COHControls::Enable(*this, 2930, enabled);
    COHControls::Enable(*this, 2931, enabled);
}

void PgBuildActionPropertyPage::SetCommandLines(const std::string& preBuild, const std::string& postBuild)
{
    COHControls::SetText(*this, 2930, preBuild);
    COHControls::SetText(*this, 2931, postBuild);
}

void PgBuildActionPropertyPage::GetCommandLines(std::string& preBuild, std::string& postBuild)
{
    preBuild = COHControls::GetText(*this, 2930);
    postBuild = COHControls::GetText(*this, 2931);
}

// Puts a program picked by the user into the given field, replacing its text. The field stays as
// it was when there is no dialog hook or the hook returns false.
void PgBuildActionPropertyPage::Browse(int edit)
{
    std::string chosen;
    if (!COHHooks().fileDialog ||
        !COHHooks().fileDialog(this, true, COHControls::GetText(*this, edit), "",
                               "Programs (*.exe;*.bat;*.sh) | *.exe;*.bat;*.sh|All Files (*.*)|*.*||", chosen))
        return;
    std::string path = !chosen.empty() && chosen.front() == '/' ? platform::ToStoredPath(chosen) : chosen;
    std::string folder = projectFolder_;
    // The closing backslash makes the comparison end at a folder boundary, so the folder "C:\app"
    // does not match "C:\app2\x.exe".
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    // With the folder "C:\app", the path "C:\app\tools\x.exe" becomes "$PROJ_DIR$\tools\x.exe".
    // The size tests rule out an empty folder, a lone backslash and a path with nothing after the
    // folder. The match is case-sensitive.
    if (folder.size() > 1 && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0)
        path = "$PROJ_DIR$\\" + path.substr(folder.size());
    COHControls::SetText(*this, edit, path);
}

// ---- Plug-ins ----------------------------------------------------------------------------------

PgProbixPluginsPropertyPage::PgProbixPluginsPropertyPage(QWidget* parent) : COHDialogPage(kPluginsPage, parent)
{
    if (auto* list = qobject_cast<QListWidget*>(Control(2890)))
        connect(list, &QListWidget::currentRowChanged, this, &PgProbixPluginsPropertyPage::ShowDetails);
}

// Copies the plug-ins and expands their paths, so that locations_[i] belongs to plugins_[i].
// Calling it again rebuilds both vectors and the list.
void PgProbixPluginsPropertyPage::Init(const PmConfiguration& configuration)
{
    plugins_ = configuration.GetDebuggerPlugins();
    locations_.clear();
    for (const PmConfiguration::Plugin& plugin : plugins_)
        locations_.push_back(Expanded(configuration, plugin.dllFile));
    auto* list = qobject_cast<QListWidget*>(Control(2890));
    // Clearing and filling the list would otherwise call ShowDetails on the way; it is called once
    // by hand at the end.
    const QSignalBlocker block(list);
    list->clear();
    for (size_t i = 0; i < plugins_.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(plugins_[i].name), list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(plugins_[i].loadState ? Qt::Checked : Qt::Unchecked);
        // Ties the item to its plug-in by index, which ShowDetails and Store check against the
        // range before use.
        item->setData(Qt::UserRole, int(i));
    }
    if (!plugins_.empty()) {
        list->setCurrentRow(0);
        ShowDetails();
    }
}

void PgProbixPluginsPropertyPage::ShowDetails()
{
    auto* list = qobject_cast<QListWidget*>(Control(2890));
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    if (!item)
        return;
    const int index = item->data(Qt::UserRole).toInt();
    if (index < 0 || size_t(index) >= plugins_.size())
        return;
    const PmConfiguration::Plugin& plugin = plugins_[size_t(index)];
    COHControls::SetText(*this, 2892, plugin.description);
    COHControls::SetText(*this, 2893, plugin.originator);
    // The file as the configuration names it; the next field shows the same path with its
    // variables replaced.
    COHControls::SetText(*this, 2891, plugin.dllFile);
    COHControls::SetText(*this, 2894, locations_[size_t(index)]);
}

// First takes the check marks into plugins_, then passes every state to the configuration, which
// finds the plug-in by its file.
bool PgProbixPluginsPropertyPage::Store(const PmConfiguration& configuration)
{
    auto* list = qobject_cast<QListWidget*>(Control(2890));
    if (!list)
        return false;
    for (int i = 0; i < list->count(); ++i) {
        const int index = list->item(i)->data(Qt::UserRole).toInt();
        if (index >= 0 && size_t(index) < plugins_.size())
            plugins_[size_t(index)].loadState = list->item(i)->checkState() == Qt::Checked;
    }
    bool changed = false;
    for (const PmConfiguration::Plugin& plugin : plugins_)
        changed = configuration.SetDebuggerPluginLoadState(plugin.dllFile, plugin.loadState) || changed;
    return changed;
}

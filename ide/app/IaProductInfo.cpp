/*
 * Lists the installed program files with their version, date and size in a dialog, and shows a
 * timed splash picture at start. For the listing, the dialog's first show event collects the
 * paths, reads each file's texts, formats them as a block and appends the block to the edit field.
 * The splash part hangs on two function-level statics, the enabling switch and the pointer to the
 * current window: the switch has to be set before ShowSplash does anything, and the pointer keeps
 * a second window from opening. An application-wide event filter and a timer both end in Dismiss.
 */
#include "ide/app/IaProductInfo.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/resources/ResString.h"
#include "common/shellkit/IfInstallation.h"
#include "ide/app/IaFileVersion.h"
#include "ide/app/IaResources.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfMDIFrameWnd.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCrLf = "\r\n";

enum class Kind { Program, Library, Descriptor };

// Decides by file name, and for programs also by permission. A failed status query counts as no
// match instead of throwing.
bool IsKind(const fs::directory_entry& entry, Kind kind)
{
    std::error_code error;
    // Links are not followed: a link loop or a link out of the tree lists nothing.
    if (!entry.is_regular_file(error) || entry.is_symlink(error))
        return false;
    const std::string name = entry.path().filename().string();
    const auto ends = [&](const char* suffix) {
        const std::string s = suffix;
        // The name must be longer than the suffix, so a file called just ".so" is not a library.
        // The suffix must also come last: "libx.so" matches, "libx.so.1" does not.
        return name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    switch (kind) {
    case Kind::Library: return ends(".so");
    case Kind::Descriptor: return ends(".cdr");
    case Kind::Program: {
        // A program is a file its owner may execute and whose name has no dot at all, which keeps
        // scripts such as "setup.sh" and the libraries out of this kind.
        const auto perms = entry.status(error).permissions();
        return !error && (perms & fs::perms::owner_exec) != fs::perms::none && name.find('.') == std::string::npos;
    }
    }
    return false;
}

// The entries of a folder in name order, so that the listing is the same on every run.
std::vector<fs::directory_entry> Entries(const fs::path& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    // The error_code forms keep an unreadable folder from throwing: it gives an empty list, and an
    // error on the way ends the list with what was read so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

// Adds a folder's own matches before going down into its subfolders. The root has depth 0, so
// folders down to depth 64 are read and deeper ones are left out without a message.
void FindFilesRecursive(const fs::path& folder, Kind kind, std::vector<std::string>& out, int depth = 0)
{
    constexpr int kMaxDepth = 64;
    if (depth > kMaxDepth)
        return;
    const std::vector<fs::directory_entry> entries = Entries(folder);
    for (const auto& entry : entries)
        if (IsKind(entry, kind))
            out.push_back(entry.path().string());
    std::error_code error;
    for (const auto& entry : entries)
        if (entry.is_directory(error) && !entry.is_symlink(error))
            FindFilesRecursive(entry.path(), kind, out, depth + 1);
}

// Returns a reference, so callers both read and set the pointer through it. The splash constructor
// sets it; Dismiss and the destructor clear it. It does not own the window.
IaSplashWnd*& CurrentSplash()
{
    static IaSplashWnd* current = nullptr;
    return current;
}

// Starts at 0, so ShowSplash does nothing until SetSplashEnabled has been given a nonzero value.
int& SplashSwitch()
{
    static int on = 0;
    return on;
}

// Takes the first key or mouse press while a splash window is up.
class SplashFilter : public QObject {
protected:
    // Returning true stops the event here, so the press that closes the splash does not also act
    // on the widget below it.
    bool eventFilter(QObject*, QEvent* event) override { return IaSplashWnd::SplashFilterMessage(event); }
};

}  // namespace

// Walks the whole tree once per kind, which puts all programs before all libraries and those
// before the descriptors. The first occurrence of a path is kept, so removing duplicates leaves
// this order as it is.
std::vector<std::string> IaProductInfo::CollectProgramFiles(const std::string& root)
{
    std::vector<std::string> files;
    for (Kind kind : {Kind::Program, Kind::Library, Kind::Descriptor})
        FindFilesRecursive(root, kind, files);
    std::vector<std::string> unique;
    for (const std::string& file : files)
        if (std::find(unique.begin(), unique.end(), file) == unique.end())
            unique.push_back(file);
    return unique;
}

IaProductInfo::FileTexts IaProductInfo::ReadFileTexts(const std::string& path)
{
    FileTexts texts;
    // The build note is the file's version: as its text and as its number.
    texts.version = IaFileVersion(path);
    texts.numericVersion = texts.version;
    struct stat status {};
    // When the status cannot be read, size and date stay empty and FileBlock leaves their line
    // out.
    if (::stat(path.c_str(), &status) == 0) {
        texts.size = std::to_string(static_cast<long>(status.st_size));
        const QDateTime modified = QDateTime::fromSecsSinceEpoch(status.st_mtime);
        texts.date = modified.isValid() ? QLocale().toString(modified, QLocale::ShortFormat).toStdString() : "Invalid DateTime";
    }
    return texts;
}

// Empty texts drop out together with their punctuation; the path line is written in every case.
// With only a size of 2048 known, the block is the path, then "2048 bytes", then the empty line.
// With a date as well, the last text line becomes the date, a comma and "2048 bytes".
std::string IaProductInfo::FileBlock(const std::string& path, const FileTexts& texts)
{
    std::string block;
    if (!texts.description.empty())
        block += texts.description + kCrLf;
    if (!texts.version.empty())
        block += texts.version + (texts.numericVersion.empty() ? "" : " (" + texts.numericVersion + ")") + kCrLf;
    else if (!texts.numericVersion.empty())
        block += "(" + texts.numericVersion + ")" + kCrLf;
    block += path + kCrLf;
    if (!texts.date.empty())
        block += texts.date + (texts.size.empty() ? "" : ", " + texts.size + " bytes") + kCrLf;
    else if (!texts.size.empty())
        block += texts.size + " bytes" + kCrLf;
    return block + kCrLf;
}

// ---- dialog

IaProductInfoDlg::IaProductInfoDlg(QWidget* parent, std::string root) : QDialog(parent), root_(std::move(root))
{
    setObjectName("265");
    setWindowTitle("Product Information");
    auto* layout = new QVBoxLayout(this);
    auto* notice = new QLabel(this);
    notice->setObjectName("286");
    notice->setWordWrap(true);
    notice->setText("Norvik Zentrio IDE for SAM8. This program is protected by copyright law. The installed components are listed below.");
    layout->addWidget(notice);
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName("271");
    edit_->setReadOnly(true);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(edit_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(560, 420);
}

void IaProductInfoDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once. The flag keeps a later show from appending the whole
    // list to text_ a second time.
    if (filled_)
        return;
    filled_ = true;
    FillProductInfo();
    edit_->setFocus();
    edit_->moveCursor(QTextCursor::Start);
}

void IaProductInfoDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("IDE_PRODUCT_INFO");
        return;
    }
    QDialog::keyPressEvent(event);
}

void IaProductInfoDlg::FillProductInfo()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStatusBar* bar = IfMDIFrameWnd::Instance() ? IfMDIFrameWnd::Instance()->statusBar() : nullptr;
    try {
        std::string root = root_;
        // Without a given root the tree starts two levels above the common path: /a/b/c gives /a.
        if (root.empty()) {
            IfGetCommonPath(root);
            root = fs::path(root).parent_path().parent_path().string();
        }
        if (bar)
            bar->showMessage(QString::fromStdString(ResString(IaRes::kStrCollecting)));
        for (const std::string& path : IaProductInfo::CollectProgramFiles(root)) {
            if (path.empty())
                continue;
            text_ += QString::fromStdString(IaProductInfo::FileBlock(path, IaProductInfo::ReadFileTexts(path)));
            // The field is set again after each file, so it holds the blocks gathered so far at
            // every step of the loop.
            edit_->setPlainText(text_);
        }
        if (bar)
            bar->showMessage(QString::fromStdString(ResString(IaRes::kStrCollected)));
    } catch (const std::exception&) {
        // The blocks already gathered stay, with the failure text after them. The exception ends
        // here, so the wait cursor set above is still restored below.
        text_ += QString::fromStdString(ResString(IaRes::kStrCollectFailed)) + kCrLf;
        edit_->setPlainText(text_);
    }
    QApplication::restoreOverrideCursor();
}

// ---- splash

void IaSplashWnd::SetSplashEnabled(int on) { SplashSwitch() = on; }
IaSplashWnd* IaSplashWnd::Current() { return CurrentSplash(); }
// The limit is above 8 bits per pixel: a depth of 24 gives 263, a depth of 8 gives 264.
int IaSplashWnd::BitmapFor(int screenDepth) { return screenDepth > 8 ? 263 : 264; }

void IaSplashWnd::ShowSplash(QWidget* parent)
{
    if (!SplashSwitch() || CurrentSplash())
        return;
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    auto* splash = new IaSplashWnd(parent, BitmapFor(screen ? screen->depth() : 32));
    splash->show();
    // Paints at once instead of waiting for the event loop, which may not run for a while during
    // the start.
    splash->repaint();
}

bool IaSplashWnd::SplashFilterMessage(QEvent* event)
{
    IaSplashWnd* splash = CurrentSplash();
    if (!splash)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        splash->Dismiss();
        return true;
    default: return false;
    }
}

IaSplashWnd::IaSplashWnd(QWidget* parent, int bitmap)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), bitmap_(bitmap), picture_(420, 220)
{
    setObjectName("Splash");
    // close() also gives the window up for deletion, which is why ShowSplash creates it with new
    // and keeps no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    // The main window keeps the focus: the splash only takes the first press.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::ArrowCursor);
    CurrentSplash() = this;
    // The pictures: in colour, or in grey for screens of few colours.
    const bool colour = bitmap == 263;
    picture_.fill(colour ? QColor(24, 64, 112) : QColor(96, 96, 96));
    QPainter p(&picture_);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.drawText(picture_.rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, "Norvik Zentrio IDE");
    font.setPixelSize(14);
    font.setBold(false);
    p.setFont(font);
    p.drawText(picture_.rect().adjusted(0, 60, 0, 0), Qt::AlignCenter, "for the SAM8 family");
    p.end();
    setFixedSize(picture_.size());
    // move() takes the top left corner, so half the picture is subtracted from the parent's
    // centre. For a centre of (500, 400) and the 420 by 220 picture, whose centre is (209, 109),
    // the corner is (291, 291).
    if (parent)
        move(parent->geometry().center() - rect().center());
    // One static filter serves every splash and stays installed after the window has gone. It then
    // lets events through, because there is no current splash.
    static SplashFilter filter;
    qApp->installEventFilter(&filter);
    // With this as the timer's context, the call is dropped if the window is destroyed before the
    // 1250 ms are over.
    QTimer::singleShot(1250, this, [this] { Dismiss(); });
}

// Covers a window destroyed without Dismiss, for example together with its parent. The comparison
// keeps it from clearing a newer splash's pointer.
IaSplashWnd::~IaSplashWnd()
{
    if (CurrentSplash() == this)
        CurrentSplash() = nullptr;
}

// The pointer is cleared before close(), so events handled from then on are no longer taken by the
// filter. The parent is fetched beforehand as well, so nothing after close() uses this object,
// which is then due for deletion.
void IaSplashWnd::Dismiss()
{
    if (CurrentSplash() == this)
        CurrentSplash() = nullptr;
    QWidget* owner = parentWidget();
    close();
    if (owner) {
        // The main window is the active one again, as it was before the splash came up.
        owner->window()->activateWindow();
        owner->window()->update();
    }
}

void IaSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
}

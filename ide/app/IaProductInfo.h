#pragma once
#include <string>
#include <vector>

#include <QDialog>
#include <QPixmap>
#include <QWidget>

class QPlainTextEdit;

// What the product information lists: every program file of the installation (programs,
// then shared libraries and code descriptors, each kind over the whole tree, depth first,
// folders and files in name order), each path once, with its version, path, date and size.
namespace IaProductInfo {

struct FileTexts {
    std::string description, version, numericVersion, date, size;
};

std::vector<std::string> CollectProgramFiles(const std::string& root);
// The version the file carries (its build note) and the status of the file.
FileTexts ReadFileTexts(const std::string& path);
// The lines of one file, each ended with CR LF, then an empty line.
std::string FileBlock(const std::string& path, const FileTexts& texts);

}  // namespace IaProductInfo

// The About command's dialog (resource 265): the legal notice and the installed files.
class IaProductInfoDlg : public QDialog {
public:
    explicit IaProductInfoDlg(QWidget* parent = nullptr, std::string root = {});
    const QString& Text() const { return text_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillProductInfo();

    std::string root_;
    QString text_;
    QPlainTextEdit* edit_;
    bool filled_ = false;
};

// The picture the IDE shows while it starts, for 1.25 s or until the first key or mouse press
// anywhere in the IDE (which it takes). One at a time; a normal start enables it.
class IaSplashWnd : public QWidget {
public:
    static void SetSplashEnabled(int on);
    static void ShowSplash(QWidget* parent);
    // Closes the splash window for a key or mouse press: true when the event was taken.
    static bool SplashFilterMessage(QEvent* event);
    static IaSplashWnd* Current();
    // The picture's resource: 263 on screens of more than 256 colours, else 264.
    static int BitmapFor(int screenDepth);
    int Bitmap() const { return bitmap_; }
    void Dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IaSplashWnd(QWidget* parent, int bitmap);
    ~IaSplashWnd() override;

    int bitmap_;
    QPixmap picture_;
};

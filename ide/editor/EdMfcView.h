#pragma once
#include <QAbstractScrollArea>
#include <QFont>
#include <memory>
#include <string>
#include <vector>

#include "ide/editor/EdMfcDocument.h"
#include "ide/editor/core/EdAbstractView.h"

class QTimer;

// The window that shows one editor document: it paints the lines itself (margins with
// bookmarks and line numbers, colours from the analyser's tokens, selection, caret) and turns
// keys, mouse actions and commands into operations of its editing logic. Several views may
// show one document (a split window); each has its own editing logic over the shared buffer.
class EdMfcView : public QAbstractScrollArea, public EdConcreteViewInterface, private EdAbstractViewW::ViewEventHandler::Handler,
                  private EdMfcDocument::DocEvent::Handler {
    Q_OBJECT
public:
    explicit EdMfcView(EdMfcDocument& document, QWidget* parent = nullptr);
    ~EdMfcView() override;

    EdMfcDocument& Document() { return document_; }
    EdAbstractViewW& Logic() { return *logic_; }

    // Commands of the editor's menus.
    void Undo();
    void Redo();
    bool Copy();
    bool Cut();
    bool Paste();
    void SelectAll();
    bool ToggleBookmark();
    bool NextBookmark();
    bool CommentBlock(bool comment);
    bool FindNext(const std::string& text, bool forward);
    bool ReplaceAll(const std::string& find, const std::string& replace);
    bool GoToLine(unsigned line);
    // Prints the whole text to a PDF file, with the file name on top and page numbers below.
    bool PrintToPdf(const std::string& path);

    // Scrolling and layout.
    void ScrollTo(long long column, long long line);
    int FirstLine() const { return firstLine_; }
    int MarginsWidth() const;
    int LineHeight() const { return lineHeight_; }
    int CharWidth() const { return charWidth_; }
    // Runs the pending background colouring to its end (tests and printing).
    void FinishColouring();

    // EdConcreteViewInterface
    std::string GetPathName() const override { return document_.PathName(); }
    bool HasFocus() const override { return hasFocus(); }
    void SetFocus() override { setFocus(); }
    bool IsActiveView() const override { return hasFocus(); }
    void ActivateFrame() override { activateWindow(); }
    void* GetFrameWindow() const override { return window(); }
    bool EnsureCaretVisible(bool centre) override;
    void ResetToolTip() override {}
    void Show(bool show) override { setVisible(show); }

    // The editor view that had the focus last, while it exists.
    static EdMfcView* ActiveView();
    // Overwrite mode, shared by every view and toggled by Insert.
    static bool OverwriteMode();

    // The clipboard history shared by every view of the module, oldest first (at most 10).
    static const std::vector<std::string>& ClipboardHistory();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void HandleEvent(const EdAbstractViewW::ViewEvent& event, EdAbstractViewW*) override;
    void HandleEvent(const EdDocEvent& event) override;
    void Measure();
    void UpdateScrollBars();
    EdDisplayPos PointToPosition(QPoint point) const;
    int VisibleLines() const;
    int VisibleColumns() const;
    void Beep() const;
    void PaintLines(QPainter& painter, int firstRow, int lastRow, int left, bool colour);
    void ColourSlice();
    void AfterEdit(bool ok);

    EdMfcDocument& document_;
    std::unique_ptr<EdAbstractViewW> logic_;
    QFont font_;
    int charWidth_ = 8;
    int lineHeight_ = 16;
    int ascent_ = 12;
    int firstLine_ = 0;
    long long firstColumn_ = 0;
    bool caretShown_ = true;
    // A whole-line selection made in the margins: the line where it started, and whether the
    // caret lies below it.
    int marginAnchor_ = -1;
    bool caretBelowAnchor_ = true;
    QTimer* colouring_;
    QTimer* scrollBars_;  // the bars follow edits when the window is idle
};

#pragma once
#include <QAbstractScrollArea>
#include <QFont>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ide/editor/EdBarComp.h"
#include "ide/editor/EdDialogs.h"
#include "ide/editor/EdMfcDocument.h"
#include "ide/editor/core/EdAbstractView.h"
#include "ide/editor/core/EdEditorFontInfo.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "platform/xmlkit/PxXmlNode.h"

class EdViewInterfaceObj;
class QMenu;
class QMimeData;
class QPrinter;
class QTimer;
class YuCmdComboBox;

// The window that shows one editor document: it paints the lines itself (margins with
// bookmarks and line numbers, colours from the analyser's tokens, selection, caret) and turns
// keys, mouse actions and commands into operations of its editing logic. Several views may
// show one document (a split window); each has its own editing logic over the shared buffer.
// Text from the clipboard or a drop, with the editor's line ends: a line feed after a carriage
// return is dropped, a lone line feed (how other programs end their lines) becomes a line end.
EdString EdTextFromOtherProgram(const QString& text);

// The layout of a printout in screen pixels: the printer's pixels per screen pixel on each
// axis, the printable width and height (the height less the margins, the header and the
// footer) and how many lines fill a page, and the pages that LINESTOPRINT line ends take.
struct EdPrintLayout {
    static constexpr int kMargin = 50;
    int hRatio = 1, vRatio = 1, printableWidth = 0, printableHeight = 0, linesPerPage = 1, pages = 1;
    static EdPrintLayout Compute(QSize printerPixels, int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY, int lineHeight,
                                 unsigned linesToPrint, bool header, bool footer);
};

class EdMfcView : public QAbstractScrollArea, public EdConcreteViewInterface, public IfCmdTarget, public EdFindServices,
                  private EdAbstractViewW::ViewEventHandler::Handler, private EdMfcDocument::DocEvent::Handler,
                  private EdEditorFontInfo::SettingsChangedEvent::Handler, private EdEditorSettings::SettingsChangedEvent::Handler {
    Q_OBJECT
public:
    explicit EdMfcView(EdMfcDocument& document, QWidget* parent = nullptr);
    ~EdMfcView() override;

    EdMfcDocument& Document() { return document_; }
    EdAbstractViewW& Logic() { return *logic_; }

    // The editor's commands (the view's, then its document's); false for ids that are not
    // the editor's. The close-file command is never the view's.
    bool OnCmdMsg(uint32_t id) override;
    // The enabling of ID and, for the indicators, their text; false for ids not the view's.
    bool OnUpdateCmd(uint32_t id, bool& enabled, std::string* text = nullptr) const;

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
    // Searches the find box's text (the main window's combo box 33040), adding it to the box's
    // list; an empty or missing box beeps. A miss says "Text not found.".
    bool FindBoxSearch(bool forward);
    // Searches the selected text, or the word at the caret.
    bool FindSelected(bool forward);
    static YuCmdComboBox* FindBox();
    bool ReplaceAll(const std::string& find, const std::string& replace);
    bool GoToLine(unsigned line);
    // Prints the whole text (or the selection) on PRINTER: the file's path on top of each page,
    // "Page n of m" at its foot, the line numbers when they are shown, never the marker margin.
    bool Print(QPrinter& printer, bool selectionOnly);
    // The print command: with the print dialog (which offers the selection when there is one),
    // or straight to the default printer.
    void PrintCommand(bool dialog);
    // Prints the whole text to a PDF file.
    bool PrintToPdf(const std::string& path);
    // F1: help at the selected text or the word at the caret, else the editor window's topic.
    void Help();

    // The context menu at POINT (a keyboard request: at the caret, one line lower); null for a
    // point over a margin (the margins have none).
    std::unique_ptr<QMenu> BuildContextMenu(QPoint point, bool keyboard);
    // The code template menu: the first templates by name, ids from the first template command.
    void AddTemplateItems(QMenu& menu);

    // Drag and drop of text: entering and moving put a gray caret at the point, a drop inserts
    // the text there (a drag from this buffer moves its text); COPY is Ctrl's copy. Data without
    // text is not the view's (false).
    bool DragMoveTo(QPoint point);
    bool DropAt(QPoint point, const QMimeData& data, bool copy);
    // The drag of the selection started at a button press: runs DRAG (the drag loop; its result
    // is the drop action) with the drag source recorded in the buffer.
    Qt::DropAction DragSelection(const std::function<Qt::DropAction(QMimeData*)>& drag, QPoint press);

    // EdFindServices: what the find dialogs ask.
    void PrepareIncrementalSearch() override;
    bool SelectedTextForSearch(std::string& text) const override;
    bool SearchText(const std::string& text, bool forward, bool wholeWord, bool matchCase) override;
    bool SearchIncremental(const std::string& text, bool matchCase, int mode) override;
    bool SelectionEquals(const std::string& text, bool matchCase) const override;
    bool ReplaceSelection(const std::string& text) override;
    bool ReplaceAllText(const std::string& find, const std::string& replace, bool wholeWord, bool matchCase) override;
    // Inserts template INDEX at the caret after its field dialog; false when it was cancelled
    // or refused.
    bool InsertCodeTemplate(size_t index);

    // The window's place in the desktop layout.
    void SaveState(const PxXmlNode& node) const;
    void RestoreState(const PxXmlNode& node);
    // Increases each time the view takes the focus: the newest view of a window is its active one.
    uint64_t ActivationStamp() const { return activation_; }
    // What the hover and tooltip ask: by default nobody answers (the editor component's view
    // object asks its plug-ins).
    std::function<void(unsigned line, long long column)> onHover;
    std::function<std::string(long long line, long long column)> toolTipText;
    std::function<void(bool active)> onActivate;
    struct ContextItem {
        bool separator;
        uint32_t id;
        std::string text;
    };
    std::function<std::vector<ContextItem>(unsigned line, long long column)> contextItems;

    // Scrolling and layout.
    void ScrollTo(long long column, long long line);
    int FirstLine() const { return firstLine_; }
    long long FirstColumn() const { return firstColumn_; }
    int MarginsWidth() const;
    // The margins as printed: the line numbers only.
    int PrintedMarginsWidth() const { return bars_.TotalWidth(true); }
    const EdBarCompList& Margins() const { return bars_; }
    int LineHeight() const { return lineHeight_; }
    int CharWidth() const { return charWidth_; }
    // Runs the pending background colouring to its end (tests and printing).
    void FinishColouring();

    // EdConcreteViewInterface
    std::string GetPathName() const override { return document_.PathName(); }
    bool HasFocus() const override { return hasFocus(); }
    void SetFocus() override { setFocus(); }
    bool IsActiveView() const override { return ActiveView() == this; }
    void ActivateFrame() override { activateWindow(); }
    void* GetFrameWindow() const override { return window(); }
    bool EnsureCaretVisible(bool centre) override;
    void ResetToolTip() override { toolTipPos_ = {-2, -2}; }
    void Show(bool show) override { setVisible(show); }

    EdViewInterfaceObj& Interface() const { return *interface_; }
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
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void HandleEvent(const EdAbstractViewW::ViewEvent& event, EdAbstractViewW*) override;
    void HandleEvent(const EdDocEvent& event) override;
    void HandleEvent(const EdEditorFontInfo::SettingsChanged&) override;
    void HandleEvent(const EdEditorSettings::SettingsChanged&) override;
    void ApplyFontInfo();
    void Measure();
    void UpdateScrollBars();
    void MoveContents(long long column, long long line);
    EdDisplayPos PointToPosition(QPoint point) const;
    int VisibleLines() const;
    int VisibleColumns() const;
    void Beep() const;
    void PaintLines(QPainter& painter, int firstRow, int lastRow, int left, int right, bool colour, bool showSelection);
    void BuildMargins();
    void UpdatePrinterMargin();
    void ColourSlice();
    void AfterEdit(bool ok);
    void UpdateBracketMatch();
    void UpdateLines(long long from, long long to);
    std::vector<EdRunMark> RunMarks(unsigned firstLine, unsigned lastLine) const;
    bool ShowDialogCommand(uint32_t id);
    bool Search(const EdString& text, bool forward, bool quiet);
    class Tracker;
    void StartTracker(QPoint point, Qt::KeyboardModifiers modifiers, bool wordMode);

    EdMfcDocument& document_;
    std::unique_ptr<EdAbstractViewW> logic_;
    QFont font_;
    QFont styleFonts_[4];  // plain, bold, italic, bold italic, each on the character grid
    int charWidth_ = 8;
    int lineHeight_ = 16;
    int ascent_ = 12;
    int firstLine_ = 0;
    long long firstColumn_ = 0;
    bool caretShown_ = true;
    unsigned caretLine_ = 0;  // the row the caret was last drawn on
    EdMarkerBarComp marker_{*this};
    EdLineNumberBarComp numbers_;
    EdBarCompList bars_;
    std::unique_ptr<EdBarMouseTracker> barTracker_;  // while the button is held after a press in a margin
    int printableWidth_ = -1;  // of the default printer in screen pixels, while the right margin stands there
    QTimer* colouring_;
    QTimer* scrollBars_;  // the bars follow edits and scrolling when the window is idle
    bool syncingBars_ = false;
    std::unique_ptr<Tracker> tracker_;
    uint64_t activation_ = 0;
    std::unique_ptr<EdViewInterfaceObj> interface_;
    bool dropCaret_ = false;  // a gray caret while text is dragged over the view
    int hoverTimer_ = 0;
    EdDisplayPos hoverPos_{~0u, -1};
    std::pair<long long, long long> toolTipPos_{-2, -2};
};

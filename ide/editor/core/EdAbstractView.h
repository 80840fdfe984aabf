#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/winutil/YuAction.h"
#include "ide/editor/core/EdEditorSettings.h"
#include "ide/editor/core/EdIndenter.h"
#include "ide/editor/core/EdLangAnalyzer.h"
#include "ide/editor/core/EdTextBuffer.h"

template <class Ch>
class EdCppTraverser;

// A display position: line and column with tabs expanded and wide characters counted 2.
struct EdDisplayPos {
    unsigned line = 0;
    long long column = 0;
    bool operator==(const EdDisplayPos&) const = default;
    bool operator<(const EdDisplayPos& o) const { return line != o.line ? line < o.line : column < o.column; }
};

// A tracked position owned by a view or a mark: registered with its buffer for its lifetime.
class EdTrackedPosition {
public:
    EdTrackedPosition() = default;
    explicit EdTrackedPosition(EdTextBufferW* buffer, EdOffset offset = 0);
    EdTrackedPosition(const EdTrackedPosition& other);
    EdTrackedPosition& operator=(const EdTrackedPosition& other);
    ~EdTrackedPosition();
    EdOffset Offset() const { return pos_.offset; }
    void SetOffset(EdOffset offset) { pos_.offset = offset; }
    EdTextBufferW* Buffer() const { return pos_.buffer; }

private:
    EdTrackedPos pos_;
};

// One run of a line prepared for drawing.
struct EdLineRun {
    int style = 0;
    int start = 0;   // first character of the display text
    int length = 0;
    int x = 0;       // display column
    int width = 0;
    int backgroundKind = 0;
    uint32_t backgroundColour = 0;
    int textKind = 0;
    uint32_t textColour = 0;
};

// A range that colours the text it covers (text marks as the view draws them).
struct EdRunMark {
    EdDisplayPos start, end;  // end inclusive of its column
    int backgroundKind = 0;
    uint32_t backgroundColour = 0;
    int textKind = 0;
    uint32_t textColour = 0;
    int priority = 0;
};

// What the window of an editing view offers the editing logic.
class EdConcreteViewInterface {
public:
    virtual ~EdConcreteViewInterface() = default;
    virtual std::string GetPathName() const = 0;
    virtual bool HasFocus() const = 0;
    virtual void SetFocus() = 0;
    virtual bool IsActiveView() const = 0;
    virtual void ActivateFrame() = 0;
    virtual void* GetFrameWindow() const = 0;
    virtual bool EnsureCaretVisible(bool centre) = 0;
    virtual void ResetToolTip() = 0;
    virtual void Show(bool show) = 0;
};

// The editing logic of one editor window over a shared buffer: caret and anchor as tracked
// positions, position conversions, the language objects of the buffer's language, and every
// editing command as an undoable action handed to the buffer.
template <>
class EdAbstractView<wchar_t> : private EdViewEventW::Handler,
                                 private GeEvent<EdLangAnalyzerEvent>::Handler,
                                 private EdTextEventW::Handler {
public:
    struct ViewEvent {
        int kind = 0;  // 0 repaint from..to (a TO column of -1: to the line's end); 1 caret moved
        EdDisplayPos from, to;
    };
    using ViewEventHandler = GeSubjectEvent<ViewEvent, EdAbstractView<wchar_t>*>;

    EdAbstractView(EdTextBufferW* buffer, EdConcreteViewInterface* window = nullptr);
    ~EdAbstractView() override;

    EdTextBufferW* Buffer() const { return buffer_; }
    EdConcreteViewInterface* Window() const { return window_; }
    EdLangAnalyzer* Analyzer() const { return analyzer_.get(); }
    EdIndenter<wchar_t>* Indenter() const { return indenter_.get(); }
    EdCppTraverser<wchar_t>* Traverser() const { return traverser_.get(); }

    // Conversions.
    EdDisplayPos OffsetToDisplay(EdOffset offset) const;
    EdOffset DisplayToOffset(unsigned line, long long column) const;
    long long LineWidth(unsigned line, long long count = -1) const;
    long long VirtualExcess(EdDisplayPos pos) const;
    EdDisplayPos DisplayToNarrow(EdDisplayPos pos) const;
    EdDisplayPos NarrowToDisplay(unsigned line, long long narrowColumn) const;
    int TabSize() const;

    // Caret and selection.
    EdOffset CaretOffset() const { return caret_.Offset(); }
    EdOffset AnchorOffset() const { return anchor_.Offset(); }
    EdDisplayPos Caret() const { return caretPos_; }
    EdDisplayPos Anchor() const { return anchorPos_; }
    void SetCaret(EdDisplayPos pos, EdOffset offset, bool extend);
    void SetCaretToOffset(EdOffset offset, bool extend);
    void MoveCaretTo(unsigned line, long long column, bool extend);
    struct Selection {
        EdDisplayPos start, end;
        bool nonEmpty = false;
    };
    Selection GetSelection() const;
    void MoveCaret(int kind, bool extend);
    bool SelectWordAt(unsigned line, long long column, bool extend);
    bool GetSelectedText(EdString& text) const;
    bool GetWordAtSelection(EdString* text) const;
    void RepaintRange(EdOffset a, EdOffset b);
    void RestoreSelection(EdOffset selStart, EdOffset selEnd);
    unsigned long long LongestLineWidth() const { return longest_; }

    // Buffer queries for word-wise work.
    int CharClass(EdOffset offset) const;
    bool WordAt(EdOffset offset, EdOffset& start, EdOffset& length) const;
    EdOffset NextWordBoundary(EdOffset offset, bool forward) const;

    // Text entry.
    bool InsertChar(wchar_t c, int repeat, bool shift);
    bool OverwriteChar(wchar_t c, int repeat, bool shift);
    bool InsertText(const EdString& text);
    bool DeleteChar(bool forward, int repeat);
    bool BackToIndentStop();
    bool InsertTemplate(const std::vector<EdString>& lines, int caretLine, int caretColumn);
    bool DropText();

    // Block commands.
    bool IndentBlock(bool indent);
    bool CommentBlock(bool comment);
    bool SmartIndentSelection();
    bool RemoveTrailingBlanks();
    bool ReplaceAll(const EdString& find, const EdString& replace, bool matchCase, bool wholeWord);

    // Search, completion, brackets.
    EdOffset FindText(const EdString& pattern, EdOffset start, bool forward, bool matchCase, bool wholeWord, bool wordStart) const;
    bool FindNext(const EdString& pattern, bool forward, bool matchCase, bool wholeWord, bool fromSelection = false, int step = 0);
    bool FindIncremental(const EdString& pattern, bool matchCase, int mode);
    void SetSearchOrigin(EdOffset origin) { searchOrigin_ = origin; }
    bool CompleteWord();
    bool MatchBracketAtCaret(EdDisplayPos& bracket, EdDisplayPos& match) const;
    EdOffset FindMatchingBracket(EdOffset offset) const;
    bool SelectEnclosingBrackets();

    // Drawing.
    // The runs of LINE. Without analysis, a long line is prepared only for the display columns
    // from FROMCOLUMN on, COLUMNS of them (all when negative): the display text then holds that
    // slice, and the runs keep their display columns.
    bool BuildLineRuns(unsigned line, const std::vector<EdRunMark>& marks, std::vector<EdLineRun>& runs, EdString& displayText,
                       bool analyse = true, long long fromColumn = 0, long long columns = -1) const;
    // MakeIndentText by the current settings.
    static EdString MakeIndentText(int width);

    // Rebuilds the analyser, traverser and indenter for a language kind.
    void RebuildLanguageSupport(int kind);
    // The window's reaction to a settings change.
    void SettingsChanged();

    bool AddAction(YuAction<EdAbstractView<wchar_t>>* action);

private:
    class BufStateHandler;
    class SettingsHandler;

    void HandleEvent(const EdViewEvent<wchar_t>& event, EdTextBufferW*) override;
    void HandleEvent(const EdLangAnalyzerEvent& event) override;
    void HandleEvent(const EdTextEvent<wchar_t>& event, EdTextBufferW*) override;
    void SendView(int kind, EdDisplayPos from, EdDisplayPos to);
    void RecomputeLongest();
    bool StartCompletion();
    bool NextCandidate(EdString& word);
    EdOffset FindForwardMatch(int open, int close, EdOffset at, unsigned limit) const;
    EdOffset FindBackwardMatch(int open, int close, EdOffset at, unsigned limit) const;
    void BlockRange(EdOffset& start, EdOffset& end, bool keepLineStart) const;

    // The display column at every kColumnChunk-th character of one long line, so that the
    // columns of a long line are found without walking it from its start. Built when needed,
    // dropped by every edit.
    static constexpr EdOffset kColumnChunk = 4096;
    struct ColumnIndex {
        unsigned line = ~0u;
        int tab = 0;
        std::vector<long long> columns;
    };
    const std::vector<long long>* ColumnCheckpoints(unsigned line, EdOffset start, EdOffset length) const;
    mutable ColumnIndex columnIndex_;

    EdTextBufferW* buffer_;
    EdConcreteViewInterface* window_;
    EdTrackedPosition caret_, anchor_;
    EdDisplayPos caretPos_, anchorPos_;
    long long rememberedColumn_ = 0;
    std::unique_ptr<EdLangAnalyzer> analyzer_;
    std::unique_ptr<EdCppTraverser<wchar_t>> traverser_;
    std::unique_ptr<EdIndenter<wchar_t>> indenter_;
    EdOffset searchOrigin_ = 0;
    bool completionRestart_ = true;
    EdString prefix_;
    EdTrackedPosition prefixStart_, backward_, forward_;
    bool backwardDone_ = false, forwardDone_ = false;
    EdOffset completionLength_ = 0;
    std::set<EdString> offered_;
    unsigned long long longest_ = 0;
    std::unique_ptr<BufStateHandler> bufStateHandler_;
    std::unique_ptr<SettingsHandler> settingsHandler_;
};

using EdAbstractViewW = EdAbstractView<wchar_t>;

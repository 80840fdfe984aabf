#pragma once
#include <memory>
#include <vector>

#include "ide/editor/core/EdAbstractView.h"

// The undoable edit actions. The undo stack calls Do and Undo (YuAction); the concrete actions
// implement OnDo and OnUndo, which are the "execute" and "unexecute" of an edit. (The window
// utilities' undo stack names them so, and the editor follows the undo stack it is built on.)
using EdYuAction = YuAction<EdAbstractViewW>;

// The primitive edit: swaps the characters at START (LENGTH of them) with TEXT. Doing and
// undoing are the same exchange.
class EdAction : public EdYuAction {
public:
    EdAction(EdTextBufferW* buffer, EdOffset start, EdOffset length, EdString text)
        : buffer_(buffer), start_(start), length_(length), text_(std::move(text)) {}
    void OnDo(EdAbstractViewW* view) override { Swap(view); }
    void OnUndo(EdAbstractViewW* view) override { Swap(view); }
    EdOffset CaretAfter() const { return caretAfter_; }

private:
    void Swap(EdAbstractViewW* view);
    EdTextBufferW* buffer_;
    EdOffset start_;
    EdOffset length_;
    EdString text_;
    EdOffset caretAfter_ = 0;
};

class EdActionDelete : public EdAction {
public:
    EdActionDelete(EdTextBufferW* buffer, EdOffset offset, bool forward, EdOffset count)
        : EdAction(buffer, forward ? offset : offset - count, count, EdString()) {}
};

class EdActionReplace : public EdAction {
public:
    using EdAction::EdAction;
};

// The common part of the actions made of recorded sub-actions: the first run records and
// performs them, later runs replay them, undo reverts them last first.
class EdCompoundAction : public EdYuAction {
public:
    void OnDo(EdAbstractViewW* view) override;
    void OnUndo(EdAbstractViewW* view) override;

protected:
    explicit EdCompoundAction(EdTextBufferW* buffer) : buffer_(buffer) {}
    virtual void FirstRun(EdAbstractViewW* view) = 0;
    // Records and performs one sub-action.
    void Record(EdAbstractViewW* view, std::unique_ptr<EdAction> action);
    void Reindent(EdAbstractViewW* view, unsigned line, int* change = nullptr);
    EdTextBufferW* buffer_;
    std::vector<std::unique_ptr<EdAction>> subs_;
    bool done_ = false;
};

class EdActionInsertAndIndent : public EdCompoundAction {
public:
    EdActionInsertAndIndent(EdTextBufferW* buffer, wchar_t c, int count, EdOffset start, EdOffset replaced, unsigned line)
        : EdCompoundAction(buffer), c_(c), count_(count), start_(start), replaced_(replaced), line_(line) {}

private:
    void FirstRun(EdAbstractViewW* view) override;
    wchar_t c_;
    int count_;
    EdOffset start_, replaced_;
    unsigned line_;
};

class EdActionReplaceAndIndent : public EdCompoundAction {
public:
    EdActionReplaceAndIndent(EdTextBufferW* buffer, EdOffset start, EdOffset length, EdString text, bool indent,
                             unsigned& targetLine, long long& targetColumn)
        : EdCompoundAction(buffer), start_(start), length_(length), text_(std::move(text)), indent_(indent),
          targetLine_(targetLine), targetColumn_(targetColumn) {}

private:
    void FirstRun(EdAbstractViewW* view) override;
    EdOffset start_, length_;
    EdString text_;
    bool indent_;
    unsigned& targetLine_;
    long long& targetColumn_;
};

class EdActionSmartIndent : public EdCompoundAction {
public:
    EdActionSmartIndent(EdTextBufferW* buffer, unsigned first, unsigned last) : EdCompoundAction(buffer), first_(first), last_(last) {}

private:
    void FirstRun(EdAbstractViewW* view) override;
    unsigned first_, last_;
};

// A compound action whose sub-edits reach the views as one change, after which the caret goes
// after the last (do) or the first (undo) sub-action.
class EdBlockAction : public EdCompoundAction {
public:
    void Do(EdAbstractViewW* view) override;
    void Undo(EdAbstractViewW* view) override;

protected:
    using EdCompoundAction::EdCompoundAction;
};

class EdActionIndentBlock : public EdBlockAction {
public:
    EdActionIndentBlock(EdTextBufferW* buffer, EdOffset start, EdOffset end, bool indent, int tabSize, int indentSize, bool useTabs)
        : EdBlockAction(buffer), start_(start), end_(end), indent_(indent), tabSize_(tabSize), indentSize_(indentSize), useTabs_(useTabs) {}

private:
    void FirstRun(EdAbstractViewW* view) override;
    EdOffset start_, end_;
    bool indent_;
    int tabSize_, indentSize_;
    bool useTabs_;
};

class EdActionCommentBlock : public EdBlockAction {
public:
    EdActionCommentBlock(EdTextBufferW* buffer, EdOffset start, EdOffset end, bool comment)
        : EdBlockAction(buffer), start_(start), end_(end), comment_(comment) {}
    // Uncommenting needs every line of the block to start with "//" after its blanks.
    bool AllCommented() const;

private:
    void FirstRun(EdAbstractViewW* view) override;
    EdOffset start_, end_;
    bool comment_;
};

class EdActionTrimTrailingBlanks : public EdBlockAction {
public:
    explicit EdActionTrimTrailingBlanks(EdTextBufferW* buffer) : EdBlockAction(buffer) {}
    void OnDo(EdAbstractViewW* view) override;
    void OnUndo(EdAbstractViewW* view) override;

private:
    void FirstRun(EdAbstractViewW* view) override;
};

class EdActionReplaceAll : public EdBlockAction {
public:
    EdActionReplaceAll(EdTextBufferW* buffer, EdString find, EdString replace, bool matchCase, bool wholeWord)
        : EdBlockAction(buffer), find_(std::move(find)), replace_(std::move(replace)), matchCase_(matchCase), wholeWord_(wholeWord) {}

private:
    void FirstRun(EdAbstractViewW* view) override;
    EdString find_, replace_;
    bool matchCase_, wholeWord_;
};

class EdActionMoveText : public EdBlockAction {
public:
    EdActionMoveText(EdTextBufferW* buffer, EdOffset target, EdOffset source, EdOffset length, EdString prefix)
        : EdBlockAction(buffer), target_(target), source_(source), length_(length), prefix_(std::move(prefix)) {}

private:
    void FirstRun(EdAbstractViewW* view) override;
    EdOffset target_, source_, length_;
    EdString prefix_;
};

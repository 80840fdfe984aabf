#pragma once
#include <QSplitter>
#include <memory>

#include "ide/editor/EdMfcDocument.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

class EdMfcView;
class QToolButton;

// An editor window: a splitter with one view of its document, or two views of the same
// document after a split, each scrolling on its own. Windows share their document; the last
// window of a document deletes it. Two buttons level with the bottom view's horizontal scroll
// bar open the go-to-function dialog and move to the next bookmark; the second shows a
// read-only image while the document is read-only.
class EdSplitterWnd : public QSplitter, private EdMfcDocument::TitleEvent::Handler {
    Q_OBJECT
public:
    explicit EdSplitterWnd(std::shared_ptr<EdMfcDocument> document, QWidget* parent = nullptr);
    ~EdSplitterWnd() override;

    EdMfcDocument& Document() { return *document_; }
    const std::shared_ptr<EdMfcDocument>& SharedDocument() const { return document_; }
    EdMfcView* View(int index) const;
    int ViewCount() const { return count(); }
    // The view that had the focus last (the first one when none had it).
    EdMfcView* ActiveView() const;
    // Adds a second view below the first, at the first one's scroll position; false when the
    // window is already split.
    bool Split();
    void SetReadOnlyImage(bool readOnly);
    bool ReadOnlyImageShown() const { return readOnlyShown_; }
    QToolButton* Button(int index) const { return index == 0 ? first_ : second_; }

    // The editor window that holds VIEW, or null.
    static EdSplitterWnd* Of(QWidget* view);

private:
    void HandleEvent(const EdMfcDocument::TitleChange&, EdMfcDocument*) override;
    void PlaceButtons();

    std::shared_ptr<EdMfcDocument> document_;
    QToolButton* first_;
    QToolButton* second_;
    bool readOnlyShown_ = false;
};

// Opens editor windows for the editor pane, and keeps them in the desktop layout: the file
// and the view's scroll position and selection.
class EdWndFactory : public IfPersistentPaneWndFactory {
public:
    EdWndFactory() : IfPersistentPaneWndFactory("scribepad") {}
    ResHandle GetResourceModule() const override;
    bool SaveContent(QWidget* view, PxXmlNode& node) override;
    bool RestoreContent(PxXmlNode& node) override;
    std::string GetDisplayNameFor(QWidget* view) override;

    // The window RestoreContent made last: a new window handed to the pane, or a second
    // window on a document already open (which stays outside the pane).
    EdSplitterWnd* LastRestored() const { return last_; }

private:
    EdSplitterWnd* last_ = nullptr;
};

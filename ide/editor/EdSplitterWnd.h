#pragma once
#include <QSplitter>
#include <memory>

#include "ide/editor/EdMfcDocument.h"

class EdMfcView;

// An editor window: a splitter with one view of its document, or two views of the same
// document after a split, each scrolling on its own. The window owns the document.
class EdSplitterWnd : public QSplitter {
    Q_OBJECT
public:
    explicit EdSplitterWnd(std::unique_ptr<EdMfcDocument> document, QWidget* parent = nullptr);
    ~EdSplitterWnd() override;

    EdMfcDocument& Document() { return *document_; }
    EdMfcView* View(int index) const;
    int ViewCount() const { return count(); }
    // Adds a second view below the first, at the first one's scroll position; false when the
    // window is already split.
    bool Split();

private:
    std::unique_ptr<EdMfcDocument> document_;
};

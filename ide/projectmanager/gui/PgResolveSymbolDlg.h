#pragma once
#include <string>
#include <vector>

#include <QDialog>
#include <QRect>

class PmBrowseItem;
class QListWidget;

// Lets the user pick one of several definitions of a symbol. The dialog reopens where and as
// large as it was when last closed with a choice.
class PgResolveSymbolDlg : public QDialog {
public:
    enum Control { kList = 2874, kSymbol = 2886 };

    PgResolveSymbolDlg(const std::string& symbol, const std::vector<PmBrowseItem*>& candidates, QWidget* parent);
    PmBrowseItem* Chosen() const { return chosen_; }
    void accept() override;

    // The rectangle remembered for the module (empty at first).
    static QRect& Remembered();

private:
    std::vector<PmBrowseItem*> candidates_;
    PmBrowseItem* chosen_ = nullptr;
    QListWidget* list_;
};

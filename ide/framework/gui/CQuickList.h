#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <QTableView>

#include "ide/framework/gui/IfGuiExport.h"

class QLineEdit;

// The framework's virtual report list: it stores no rows. Every cell it paints, finds or edits
// is described by its parent on request (`fillCell`, one cell description reused for every
// request), so lists of any length cost nothing per row. A cell may show a check box, a
// progress bar and text in its own colours; a navigation column moved with Left and Right
// gives cell-by-cell keyboard work, and editable cells are edited in place.
class SHELLKITGUI_API CQuickList : public QTableView {
public:
    static constexpr uint32_t kDefaultColour = 0xFF000000u;
    static constexpr uint32_t kNoPaint = 0xFFFFFFFFu;

    // One cell as the parent describes it; Reset gives the defaults.
    struct SHELLKITGUI_API CListItemData {
        std::string text, tooltip;
        bool ignoreSelection = false, editable = false, bold = false, italic = false;
        bool hasCheckBox = false, checked = false;
        int progressMax = -1, progressValue = 0;  // a bar is drawn for a maximum of 1 or more
        uint32_t textColour = kDefaultColour, backColour = kDefaultColour, barColour = kDefaultColour;
        int item = 0, subItem = 0;
        bool selected = false;
        void Reset() { *this = CListItemData(); }
        // The width of a bar's done part in a bar `width` pixels wide (never more than all of it).
        int DoneWidth(int width) const;
    };

    // What the parent answers (the system's messages 3003, 3004, 3005 and the label-edit
    // notifications).
    std::function<void(CListItemData&)> fillCell;
    std::function<void(int current, int& proposed, bool& allow)> navigationChanging;
    std::function<bool(int item, int subItem, std::string& text)> beginEdit;  // false refuses
    std::function<void(int item, int subItem, const std::string* text)> endEdit;  // null: cancelled

    explicit CQuickList(QWidget* parent = nullptr);

    void SetItemCount(int rows);
    int ItemCount() const;
    void SetColumns(const QStringList& headers);
    const CListItemData& GetItemData(int item, int subItem);

    void SetEmptyMessage(const std::string& text) { emptyMessage_ = text; viewport()->update(); }
    void SetKeyfindColumn(int column) { keyFindColumn_ = column; }
    // -1 when nothing matches or key find is off (column -2).
    int KeyFind(int start, const std::string& text);
    bool IsColumnNavigationOn() const { return navigationOn_; }
    void EnableColumnNavigation(bool on) { navigationOn_ = on; }
    int GetNavigationColumn() const { return navigationColumn_; }
    void SetNavigationColumn(int column);
    void SetEditOnWriting(bool on) { editOnTyping_ = on; }

    // Starts editing a cell (its text plus `extra`); null when the cell is not editable or the
    // parent refuses.
    QLineEdit* EditSubItem(int item, int subItem, const std::string& extra = {});
    void StopEdit(bool cancel);
    QLineEdit* GetEditBox() const { return edit_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TryColumn(int column);

    CListItemData cell_;
    std::string emptyMessage_;
    int keyFindColumn_ = -1;
    bool navigationOn_ = true;
    int navigationColumn_ = 0;
    bool editOnTyping_ = false;
    QLineEdit* edit_ = nullptr;
    int editItem_ = -1, editSubItem_ = -1;
};

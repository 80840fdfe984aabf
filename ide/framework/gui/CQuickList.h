#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QColor>
#include <QPixmap>
#include <QTableView>

#include "ide/framework/gui/IfGuiExport.h"

class QLineEdit;

// The framework's virtual report list: it stores no rows. Every cell it paints, finds or edits
// is described by its parent on request (`fillCell`, one cell description reused for every
// request), so lists of any length cost nothing per row. A cell may show a check box, a
// an image, a progress bar and text in its own colours; the row under the pointer is hot (its
// own text colour); a navigation column moved with Left and Right gives cell-by-cell keyboard
// work, and editable cells are edited in place. Each cell may have its own tooltip.
class SHELLKITGUI_API CQuickList : public QTableView {
public:
    static constexpr uint32_t kDefaultColour = 0xFF000000u;
    static constexpr uint32_t kNoPaint = 0xFFFFFFFFu;

    // An image list: the images by index.
    using CImageList = std::vector<QPixmap>;
    // The blend of a selected cell's image with the selection colour: 50 % (the default).
    static constexpr int kBlend50 = 4;
    // The longest tooltip a cell shows.
    static constexpr size_t kMaxTooltip = 79;

    // One cell as the parent describes it; Reset gives the defaults. Colours are 0xBBGGRR;
    // kDefaultColour means the system's colour, kNoPaint (backgrounds) no painting.
    struct SHELLKITGUI_API CListItemData {
        std::string text, tooltip;
        bool ignoreSelection = false, editable = false, bold = false, italic = false;
        int imageIndex = -1;  // -1: no image
        const CImageList* imageList = nullptr;
        bool imageOnPlainBackground = true, imageCentred = false;
        int selectedImageBlend = kBlend50;
        bool hasCheckBox = false, checked = false, checkBoxCentred = false, checkBoxOnPlainBackground = true;
        int progressMax = -1, progressValue = 0;  // a bar is drawn for a maximum of 1 or more
        uint32_t textColour = kDefaultColour, backColour = kDefaultColour, barColour = kDefaultColour;
        uint32_t textOnBarColour = kDefaultColour, hotTextColour = kDefaultColour, selectedTextColour = kDefaultColour;
        uint32_t selectedBackColour = kDefaultColour, selectedBackUnfocusedColour = kDefaultColour;
        uint32_t navigationTextColour = kDefaultColour, navigationBackColour = kDefaultColour;
        int item = 0, subItem = 0;
        bool selected = false, hot = false;
        void Reset() { *this = CListItemData(); }
        // The width of a bar's done part in a bar `width` pixels wide (never more than all of it).
        int DoneWidth(int width) const;
    };

    // The colours a cell is drawn in: its text and, unless `paintBack` is false, background.
    struct CellColours {
        QColor text, back;
        bool paintBack = true;
    };
    // By the cell's state: selected (unless it ignores the selection), the navigation cell of
    // a focused list, the hot row, or plain; default colours come from the palette.
    static CellColours ResolveColours(const CListItemData& cell, bool focused, bool navigationCell, bool navigationOn,
                                      const QPalette& palette);
    // A selected cell's image: blended with the selection colour.
    static QPixmap BlendedImage(const QPixmap& image, const QColor& selection, int blend);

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
    // The image list cells use unless they name their own.
    void SetImageList(const CImageList* images) { images_ = images; }
    // The row under the pointer, -1 for none.
    int HotItem() const { return hotItem_; }
    // The tooltip of the cell at a viewport point (empty: none), at most kMaxTooltip characters.
    std::string TooltipAt(const QPoint& point);

    // Starts editing a cell (its text plus `extra`); null when the cell is not editable or the
    // parent refuses.
    QLineEdit* EditSubItem(int item, int subItem, const std::string& extra = {});
    void StopEdit(bool cancel);
    QLineEdit* GetEditBox() const { return edit_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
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
    int hotItem_ = -1;
    const CImageList* images_ = nullptr;
};

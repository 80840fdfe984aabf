#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QTimer>
#include <QTreeWidget>

#include "debugger/plugins/covermap/CpNotifyDispatcher.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfFileDialog.h"

class CpCovermapData;
struct CpCoverageRecord;
class CpSourceDriver;
class IfContentStorage;
class QToolButton;

// What a real item of the coverage tree stands for: the record's kind and name and its
// positions in the model (0 where a position does not apply). Placeholder items have none.
struct CpTreeNode {
    int kind = 0;
    std::string name;
    size_t module = 0, function = 0, statement = 0;
};

// The coverage window: the application, its modules and their functions as a tree, each with
// its executed percentage and an icon for the level, and under each function the statements
// that have not run yet. Items are made when their parent is expanded, and their texts are
// worked out only for the rows on screen. Its bar switches collection on and off, clears the
// marks, reloads (at once or whenever the target stops) and saves or loads the driver's
// coverage session; Save writes the text report. Runs on the GUI thread only.
class CpCovermapView : public QTreeWidget, public CpNotifyDispatcher::Handler, public IfFontDbEvent::Handler {
public:
    enum Command : std::uint32_t {
        kReload = 36098,
        kAutoreload = 36099,
        kClear = 36100,
        kEditorMarks = 36101,
        kCollect = 36102,
        kSaveSession = 36103,
        kLoadSession = 36104,
        kSave = 57603,
        kSaveAs = 57604,
    };
    enum Walk { kGoOn = 0, kSkipSiblings = 1, kStop = 2 };

    // A view over the model, or null (after warning 23553) when the driver collects no
    // coverage. `bar` receives the window's buttons.
    static CpCovermapView* Create(QWidget* bar, QWidget* parent = nullptr);
    ~CpCovermapView() override;

    // The plug-in's coverage window, null while none exists.
    static CpCovermapView* Current();

    void OnNotify(int code) override;
    void HandleEvent(const IfFontDbEvent& event) override;

    void OnCommand(std::uint32_t id);
    bool IsCommandEnabled(std::uint32_t id) const;
    bool IsCommandChecked(std::uint32_t id) const;
    // The buttons' enabled and checked states from the commands' rules.
    void UpdateBarButtons();

    // Writes the report to `path`; a failure shows the path and the system's reason.
    bool SaveReportTo(const std::string& path);
    bool GoToSource();
    void Reload();
    void FullRefresh();
    void RebuildTree();
    void UpdateVisibleItems();
    void PopulateItem(QTreeWidgetItem* item);
    // The node an item stands for, null for a placeholder.
    static const CpTreeNode* NodeOf(const QTreeWidgetItem* item);

    bool SaveState(IfContentStorage& storage) const;
    bool LoadState(IfContentStorage& storage);

    const std::string& Title() const { return title_; }
    bool Autoreload() const { return autoreload_; }
    bool InitialLoadDone() const { return initialLoadDone_; }
    CpSourceDriver& SourceDriver() { return *driver_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CpCovermapView(QWidget* bar, QWidget* parent);
    QTreeWidgetItem* InsertItem(QTreeWidgetItem* parent, int kind, const std::string& name, size_t module,
                                size_t function, size_t statement);
    bool UpdateItemText(QTreeWidgetItem* item);
    const CpCoverageRecord* RecordOf(const CpTreeNode& node) const;
    // The walk of the tree: each module's functions' statements, then the function, then the
    // module; the root last.
    int ForEachNode(const std::function<int(QTreeWidgetItem*)>& action);
    int WalkChildren(QTreeWidgetItem* parent, const std::function<int(QTreeWidgetItem*)>& action);
    int ClearTreeSteppoints(QTreeWidgetItem* item);
    void InitialLoad();
    void IncrementalUpdate();
    void SetTitle(bool stale);
    void MakeBar(QWidget* bar);
    void SaveReport();

    CpCovermapData& data_;
    std::unique_ptr<CpSourceDriver> driver_;
    bool autoreload_ = false;
    bool initialLoadDone_ = false;
    bool rebuilding_ = false;
    bool fullRefreshPending_ = false;
    bool sessionButtons_ = false;
    QWidget* bar_ = nullptr;
    std::string title_;
    QTimer poll_;
    QTimer commandStates_;
};

#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QTreeWidget>

#include "debugger/gui/windows/DpGUIWindow.h"
#include "debugger/gui/windows/DpListWindow.h"
#include "debugger/gui/windows/DpProbixWindowMixin.h"
#include "debugger/plugins/rtosview/DpTreeWindow.h"
#include "debugger/plugins/rtosview/OrtiPlugin.h"

// The commands and state the two ORTI list windows share: the display radix (1 binary to 4
// hexadecimal) and its name for the evaluation.
class OrtiListWindow : public DpListWindow, public DpProbixWindowMixin {
public:
    enum Command : std::uint32_t {
        kBinary = 55818,
        kOctal = 55819,
        kDecimal = 55820,
        kHexadecimal = 55821,
        kAutosize = 55825,
        kGrid = 55826,
        kProperties = 55827,
    };
    explicit OrtiListWindow(std::string key, QWidget* parent = nullptr);
    void OnCommand(std::uint32_t id);
    int Radix() const { return radix_; }
    bool Grid() const { return grid_; }
    // The cell whose properties dialog is open, framed; (-1, -1) while none is.
    std::pair<int, int> FramedCell() const { return framed_ ? cell_ : std::pair{-1, -1}; }
    const char* RadixName() const;
    bool SaveState(IfContentStorage& storage) override;
    bool LoadState(IfContentStorage& storage) override;
    bool OnContextMenu(int row, const QPoint& point) override;
    // The type key the properties of a cell are gathered for, and whether a cell offers them.
    virtual std::string TypeKey() const = 0;
    virtual bool HasProperties(int row, int column) const { return row >= 0 && column >= 0; }
    // The properties dialog of a cell (the object of the row, the attribute of the column).
    void ShowProperties(int row, int column);
    // The help topic F1 opens.
    virtual const char* HelpTopic() const = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The grid and the framed cell are drawn over the list after each paint.
    void paintEvent(QPaintEvent* event) override;
    // Each column as wide as its widest text plus 5 or its header, at least 22 pixels; done
    // at the first refresh that shows values, and on command.
    void AutosizeColumns();
    void AutosizeWhenPending(bool values);

    std::string key_;
    int radix_ = 4;
    bool grid_ = false;
    bool autosizePending_ = true;
    std::pair<int, int> cell_{-1, -1};
    bool framed_ = false;
};

// One row per task with the values of the TASK attributes, the running task marked, and a
// last row for "no task running"; "Not Available" until the program has reached main.
class OrtiTaskListWindow : public OrtiListWindow {
public:
    static constexpr std::uint32_t kRunningImage = 27153;
    explicit OrtiTaskListWindow(QWidget* parent = nullptr);
    void InitColumns() override;
    void Refresh() override;
    QPixmap LoadBitmap(std::uint32_t id) const override;
    std::string TypeKey() const override { return "TASK"; }
    const char* HelpTopic() const override { return "HelpTag_Orti_Plugin_TaskInspectionWindow"; }
    // Not the marker column, nor the last row.
    bool HasProperties(int row, int column) const override;
};

// One row per object of one declared type with the values of its attributes.
class OrtiGenericListWindow : public OrtiListWindow {
public:
    OrtiGenericListWindow(std::string type, QWidget* parent = nullptr);
    void Refresh() override;
    std::string TypeKey() const override { return type_; }
    const char* HelpTopic() const override { return "HelpTag_Orti_Plugin_GenericInspectionWindow"; }

private:
    std::string type_;
    bool columns_ = false;
};

// The whole ORTI file as a tree: the version, the declared types with their attributes, and
// every object with the expressions of its attributes. Nothing is evaluated.
class OrtiOverviewTreeWindow : public DpTreeWindow, public DpProbixWindowMixin {
public:
    enum Command : std::uint32_t {
        kCopy = 55822,
        kExpand = 55823,
        kCollapse = 55824,
    };
    explicit OrtiOverviewTreeWindow(QWidget* parent = nullptr);
    void Refresh() override;
    // The selected item's text to the clipboard, or the selected item expanded or collapsed
    // with everything below it; nothing without a selected item.
    void OnCommand(std::uint32_t id);

protected:
    // Over an item: it is selected and the window's menu offers the three commands.
    bool OnItemContextMenu(int id, const QPoint& point) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The factories of the plug-in's windows, one per entry of its ORTI menu.
class OrtiWindowFactories {
public:
    explicit OrtiWindowFactories(const std::vector<OrtiPlugin::WindowEntry>& entries);
    ~OrtiWindowFactories();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

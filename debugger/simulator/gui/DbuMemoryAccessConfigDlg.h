#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "debugger/simulator/gui/DbuMemoryMapApi.h"

class DbuMemoryRangeSettingsDlg;

// The Memory Access Setup dialog: automatic ranges from the device description or the debug
// file, the user's manual ranges, and what is checked and done on a violation. It edits copies
// and writes them through the map's settings interface on OK.
class DbuMemoryAccessConfigDlg : public QDialog {
    Q_OBJECT
public:
    DbuMemoryAccessConfigDlg(DbuMemoryMapApi& map, std::shared_ptr<DbuZones> zones = nullptr,
                             QWidget* parent = nullptr);

    QTreeWidget* AutoList() const { return autoList_; }
    QTreeWidget* ManualList() const { return manualList_; }
    const std::vector<TduMemoryRange>& Manual() const { return manual_; }
    const std::vector<std::string>& ZoneNames() const { return zoneNames_; }
    std::vector<std::string> RowTexts(QTreeWidget* list, int row) const;

    void OnNew();
    void OnEdit();
    void OnDelete();
    void OnDeleteAll();
    void accept() override;

    // The range dialog of New and Edit; tests answer it themselves.
    std::function<bool(DbuMemoryRangeSettingsDlg&)> runRange;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ResolveNames(std::vector<TduMemoryRange>& ranges) const;
    void Fill(QTreeWidget* list, const std::vector<TduMemoryRange>& ranges);
    void ShowAutomatic();
    void Enable();

    DbuMemoryMapApi& map_;
    std::shared_ptr<DbuZones> zones_;
    std::vector<TduMemoryRange> manual_, automatic_;
    std::vector<std::string> zoneNames_;
    std::vector<std::pair<std::uint32_t, std::string>> zoneIds_;
    QCheckBox *useAuto_, *useManual_, *checkType_, *checkUnspecified_;
    QRadioButton *ddf_, *debugFile_, *log_, *stop_;
    QTreeWidget *autoList_, *manualList_;
    QPushButton *new_, *edit_, *delete_, *deleteAll_;
    QGroupBox* checking_;
};

// The Edit Memory Access dialog: one manual range, checked against its zone and the others.
class DbuMemoryRangeSettingsDlg : public QDialog {
    Q_OBJECT
public:
    DbuMemoryRangeSettingsDlg(TduMemoryRange& range, const std::vector<std::string>& zoneNames,
                              const std::vector<TduMemoryRange>& others, std::shared_ptr<DbuZones> zones,
                              QWidget* parent = nullptr);
    QComboBox* Zone() const { return zone_; }
    QLineEdit* Start() const { return start_; }
    QLineEdit* End() const { return end_; }
    void accept() override;
    // The warning the last refused OK gave (empty when none).
    const std::string& Refusal() const { return refusal_; }

    // A hexadecimal address from the beginning of the text ("0x" optional, the rest ignored).
    static bool ParseAddress(const std::string& text, std::uint64_t& out);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Refuse(const std::string& text, QWidget* focus);

    TduMemoryRange& range_;
    std::vector<TduMemoryRange> others_;
    std::shared_ptr<DbuZones> zones_;
    QComboBox* zone_;
    QLineEdit *start_, *end_;
    QRadioButton *readWrite_, *readOnly_, *writeOnly_;
    std::string refusal_;
};

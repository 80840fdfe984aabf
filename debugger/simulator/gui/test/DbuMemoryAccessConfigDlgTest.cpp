// The memory access dialogs on real widgets, offscreen, over a settings interface that records
// what it is told: enabling rules, the rows' texts, the range checks and an Apply that refuses.
#include <gtest/gtest.h>

#include "debugger/gui/windows/test/QtTestApp.h"
#include "debugger/simulator/gui/DbuMemoryAccessConfigDlg.h"
#include "platform/Reporter.h"

namespace {

// Knows ids 0 to 2 and nothing else, so a test can use a higher id, such as 9, for a zone without
// a name. On a refusal the output arguments are left untouched.
struct Zones : DbuZones {
    bool Name(std::uint32_t id, std::string& name) override {
        if (id > 2) return false;
        name = kNames[id];
        return true;
    }
    // Compares whole names in id order, so the index of the match is the id. "Nowhere" matches
    // none of them, and that is how the range dialog test gets its zone refusal.
    bool Find(const std::string& name, std::uint32_t& id, std::uint64_t& start, std::uint64_t& end) override {
        for (std::uint32_t i = 0; i < 3; ++i)
            if (name == kNames[i]) {
                id = i;
                start = 0;
                // Ends are inclusive: both banks run from 0 to 0xFF and Code from 0 to 0xFFFF. The
                // boundary text "(0x0-0xFF)" expected further down comes from these numbers.
                end = i == 2 ? 0xffff : 0xff;
                return true;
            }
        return false;
    }
    static constexpr const char* kNames[3] = {"Bank0", "Bank1", "Code"};
};

// Each setter writes the field its getter reads. A test prepares the map by assigning fields
// before it builds the dialog and reads the same fields after OK.
struct Map : DbuMemoryMapApi {
    std::uint32_t GetFirstZone() override { return 0; }
    // Goes past the ids that Zones can name. A walk from 0 to 4 meets 3 and 4, for which Name()
    // returns false, and the dialog has to leave them out of its zone names.
    std::uint32_t GetLastZone() override { return 4; }
    void SetManualEnabled(bool on) override { manualOn = on; }
    void SetAutoEnabled(bool on) override { autoOn = on; }
    void SetAutoSource(std::int32_t s) override { source = s; }
    void SetCheckAccessType(bool on) override { checkType = on; }
    void SetCheckUnspecified(bool on) override { checkUnspecified = on; }
    void SetViolationAction(std::int32_t a) override { action = a; }
    bool IsManualEnabled() override { return manualOn; }
    bool IsAutoEnabled() override { return autoOn; }
    std::int32_t GetAutoSource() override { return source; }
    bool GetCheckAccessType() override { return checkType; }
    bool GetCheckUnspecified() override { return checkUnspecified; }
    std::int32_t GetViolationAction() override { return action; }
    void GetManualRanges(std::vector<TduMemoryRange>& out) override { out = manual; }
    void GetDdfRanges(std::vector<TduMemoryRange>& out) override { out = ddf; }
    // A negative result means there is no debug file, and out is then not written. The caller has
    // to check the result instead of trusting what the vector already held.
    std::int32_t GetDebugFileRanges(std::vector<TduMemoryRange>& out) override {
        if (!debugFileLoaded) return -1;
        out = debugFile;
        return 0;
    }
    void SetManualRanges(const std::vector<TduMemoryRange>& r) override { manual = r; }
    std::int32_t Apply() override {
        // Counted before the refusal is looked at, so a refused call shows up in applies too.
        ++applies;
        if (!refuse) return 0;
        manualOn = false;  // the map switches the manual ranges off, with its warning
        return -1;
    }

    // Both range kinds start switched on, so a dialog over a fresh Map opens with its checking
    // group enabled and a test has to switch them off itself.
    bool manualOn = true, autoOn = true, checkType = true, checkUnspecified = false, debugFileLoaded = false,
         refuse = false;
    // The action starts at 1 so that the 0 expected after choosing log only can come only from the
    // dialog writing it.
    std::int32_t source = 0, action = 1;
    int applies = 0;
    std::vector<TduMemoryRange> manual, ddf, debugFile;
};

// Leaves zoneName unset. The configuration dialog has to find the name through the zone id, while
// a test that compares by name fills it in by hand.
TduMemoryRange Range(std::int32_t zone, std::uint64_t start, std::uint64_t end, std::int32_t access) {
    TduMemoryRange r;
    r.zone = zone;
    r.start = start;
    r.end = end;
    r.access = access;
    return r;
}

// Answers every prompt with Ok at once, so a refusal in the dialog under test does not wait for a
// user.
struct Prompts : platform::Reporter {
    Answer Ask(const Prompt& prompt) override {
        seen.push_back(prompt.text);
        return Answer::Ok;
    }
    std::vector<std::string> seen;
};

TEST(DbuMemoryAccessConfigDlg, ShowsTheRangesAndFollowsTheEnablingRules) {
    QtTestApp::App();
    Map map;
    map.ddf = {Range(2, 0, 0xffff, TduMemoryRange::ReadOnly)};
    map.manual = {Range(0, 0x10, 0x1f, TduMemoryRange::ReadWrite), Range(9, 0x20, 0x2f, TduMemoryRange::WriteOnly)};
    DbuMemoryAccessConfigDlg dialog(map, std::make_shared<Zones>());
    EXPECT_EQ(dialog.ZoneNames(), (std::vector<std::string>{"Bank0", "Bank1", "Code"}));
    // Addresses appear as upper-case hex with a 0x prefix and no padding: 0xffff becomes "0xFFFF"
    // and 0 becomes "0x0". The row comes from ddf, since the map's source is 0.
    EXPECT_EQ(dialog.RowTexts(dialog.AutoList(), 0), (std::vector<std::string>{"Code", "0x0", "0xFFFF", "R"}));
    EXPECT_EQ(dialog.RowTexts(dialog.ManualList(), 0), (std::vector<std::string>{"Bank0", "0x10", "0x1F", "R/W"}));
    EXPECT_EQ(dialog.RowTexts(dialog.ManualList(), 1)[0], "???");  // a zone the kernel does not know
    auto* edit = dialog.findChild<QPushButton*>("11585");
    EXPECT_FALSE(edit->isEnabled());
    // This selection also serves the deletion at the end of the test, which acts on row 1, the
    // last one.
    dialog.ManualList()->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(edit->isEnabled());

    // Both range kinds off: the whole checking group is off.
    dialog.findChild<QCheckBox*>("11610")->setChecked(false);
    dialog.findChild<QCheckBox*>("11583")->setChecked(false);
    EXPECT_FALSE(dialog.findChild<QGroupBox*>("11580")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("11584")->isEnabled());
    // One range kind is enough to bring the group back; the other box is still unticked here.
    dialog.findChild<QCheckBox*>("11583")->setChecked(true);
    EXPECT_TRUE(dialog.findChild<QGroupBox*>("11580")->isEnabled());

    // The debug-file source without a loaded application shows nothing.
    dialog.findChild<QCheckBox*>("11610")->setChecked(true);
    dialog.findChild<QRadioButton*>("11612")->click();
    // The ddf list still holds a range, so an empty list proves that the source was really changed
    // and that the -1 from GetDebugFileRanges() leaves no old rows behind.
    EXPECT_EQ(dialog.AutoList()->topLevelItemCount(), 0);

    // Deleting the last row selects the one before.
    dialog.OnDelete();
    ASSERT_EQ(dialog.ManualList()->topLevelItemCount(), 1);
    EXPECT_TRUE(dialog.ManualList()->topLevelItem(0)->isSelected());
}

TEST(DbuMemoryAccessConfigDlg, OkWritesTheSettingsAndStaysWhenApplyRefuses) {
    QtTestApp::App();
    Map map;
    map.refuse = true;
    DbuMemoryAccessConfigDlg dialog(map, std::make_shared<Zones>());
    // Takes the place of showing the range dialog modally. It has to fill the fields, call
    // accept() itself and return whether that succeeded, because OnNew() adds a range only for
    // true.
    dialog.runRange = [](DbuMemoryRangeSettingsDlg& range) {
        range.Zone()->setCurrentText("Bank1");
        range.Start()->setText("0x40");
        // No prefix is needed: "7f" is read as hex and arrives in the map as 0x7f.
        range.End()->setText("7f");
        range.findChild<QRadioButton*>("11563")->setChecked(true);
        range.accept();
        return range.result() == QDialog::Accepted;
    };
    dialog.OnNew();
    ASSERT_EQ(dialog.Manual().size(), 1u);
    dialog.findChild<QRadioButton*>("11572")->setChecked(true);  // log only
    dialog.accept();
    EXPECT_EQ(map.applies, 1);
    EXPECT_EQ(map.action, 0);
    ASSERT_EQ(map.manual.size(), 1u);
    // The dialog was given only the name "Bank1"; the id 1 is what Zones::Find() returns for it.
    EXPECT_EQ(map.manual[0].zone, 1);
    EXPECT_EQ(map.manual[0].start, 0x40u);
    EXPECT_EQ(map.manual[0].end, 0x7fu);
    EXPECT_EQ(map.manual[0].access, TduMemoryRange::ReadOnly);
    // Apply switched the manual ranges off: the dialog stays and shows it.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The box was ticked when the dialog opened. Apply() cleared manualOn in the map, so the
    // dialog must read the map again after a refusal to show this.
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("11583")->isChecked());
}

TEST(DbuMemoryRangeSettingsDlg, ChecksAddressesZonesAndOverlaps) {
    QtTestApp::App();
    Prompts prompts;
    // Declared after prompts, so it is destroyed first and the reporter it refers to outlives it.
    platform::ScopedReporter scoped(prompts);
    TduMemoryRange existing = Range(0, 0x20, 0x2f, 0);
    // Overlaps are looked for within one zone, and the new range knows its zone by name, so the
    // existing one needs its name as well.
    existing.zoneName = "Bank0";
    struct Case {
        const char* zone;
        const char* start;
        const char* end;
        const char* refusal;  // empty: accepted; "-": refused without a text
    };
    // The rows also fix the order of the checks. 0x100 to 0xFF lies partly outside Bank0 but is
    // reported as an invalid range, so start against end comes first. 0x100000000 fails the 32-bit
    // limit before the zone's own limit of 0xFF. 0x30 is accepted because the existing range ends
    // at 0x2F, its last address included.
    const Case cases[] = {
        {"Bank0", "0x100", "0xFF", "Invalid address range!"},
        {"Bank0", "12g", "0X1F", ""},  // 0x12 to 0x1F: the rest of a text is ignored
        {"Bank0", "0x28", "0x40", "Start address and/or end address overlaps another range!"},
        {"Bank0", "0x10", "0x40", "Start address and/or end address overlaps another range!"},  // all around it
        {"Bank0", "0x30", "0x40", ""},
        {"Bank1", "0x20", "0x2f", ""},  // another zone
        {"Bank0", "zz", "0x40", "-"},
        {"Bank0", "0x30", "0x100000000", "Address is outside zone boundaries (0x0-0xFFFFFFFF)"},
        {"Bank0", "0x30", "0x1000", "Address is outside zone boundaries (0x0-0xFF)"},
        {"Nowhere", "0x30", "0x40", "Not a valid zone!"},
    };
    for (const Case& c : cases) {
        // A new range and dialog for each row, so neither the result nor the refusal text of one
        // case can carry over to the next.
        TduMemoryRange range;
        DbuMemoryRangeSettingsDlg dialog(range, {"Bank0", "Bank1", "Code", "Nowhere"}, {existing},
                                         std::make_shared<Zones>());
        dialog.Zone()->setCurrentText(c.zone);
        dialog.Start()->setText(c.start);
        dialog.End()->setText(c.end);
        dialog.accept();
        bool accepted = dialog.result() == QDialog::Accepted;
        EXPECT_EQ(accepted, std::string(c.refusal).empty()) << c.start << "-" << c.end;
        if (std::string(c.refusal) != "-") EXPECT_EQ(dialog.Refusal(), c.refusal) << c.start << "-" << c.end;
    }
    std::uint64_t value = 0;
    // Reading stops at the first character that is not a hex digit: "12g" gives 0x12. At least one
    // digit must come first, so "g12" fails.
    EXPECT_TRUE(DbuMemoryRangeSettingsDlg::ParseAddress("12g", value));
    EXPECT_EQ(value, 0x12u);
    EXPECT_TRUE(DbuMemoryRangeSettingsDlg::ParseAddress("0X1F", value));
    EXPECT_EQ(value, 0x1fu);
    EXPECT_FALSE(DbuMemoryRangeSettingsDlg::ParseAddress("g12", value));
}

}  // namespace

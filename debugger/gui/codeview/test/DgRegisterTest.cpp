// The Register window's model and window over the simulated program: the values of every group
// are what probixbat reads at the same stop, after a step the changed ones are marked, and a value
// typed in the window is written to the target and read back through the kernel.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "debugger/gui/codeview/DgRegSfrAbstractView.h"
#include "debugger/gui/codeview/DgRegSfrFilterPage.h"
#include "debugger/gui/codeview/DgRegSfrMfcView.h"
#include "debugger/gui/codeview/DgRegSfrValue.h"
#include "debugger/gui/codeview/test/CodeWindowTesting.h"
#include "debugger/gui/session/test/DgHelpTopics.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/kit/DkRegister.h"

namespace {

constexpr const char* kCount = "unsigned char seen;\n"        // 1
                               "int main(void)\n"             // 2
                               "{\n"                          // 3
                               "  int i;\n"                   // 4
                               "  for (i = 0; i < 5; ++i)\n"  // 5
                               "    seen = seen + i * 3;\n"   // 6
                               "  return seen;\n"             // 7
                               "}\n";                         // 8

// A register of 8, 16 or 32 bits whose value a macro reads from its zone.
struct Readable {
    std::string name;
    std::string zone;
    std::uint64_t address;
    unsigned bits;
};

std::vector<Readable> ReadableRegisters(DgRegSfrAbstractView& model) {
    std::vector<Readable> found;
    std::set<std::string> names;
    for (int group = 0; group < model.Info().GetGroupCount(); ++group) {
        model.SelectGroup(group);
        for (const DgRegSfrRow& row : model.GetRows()) {
            DkRegisterInfo info;
            if (!names.insert(row.name).second || DkRegister::FindByName(row.name, info) != 0) continue;
            if (info.sizeInBits > 32 || info.bitCount != info.sizeInBits || info.hasBitMask) continue;
            found.push_back({row.name, DkZone(info.location.zone).GetName(), info.location.address, info.sizeInBits});
        }
    }
    return found;
}

// The rows of every group by name.
std::map<std::string, DgRegSfrRow> AllRows(DgRegSfrAbstractView& model) {
    std::map<std::string, DgRegSfrRow> rows;
    for (int group = 0; group < model.Info().GetGroupCount(); ++group) {
        model.SelectGroup(group);
        for (const DgRegSfrRow& row : model.GetRows()) rows.emplace(row.name, row);
    }
    return rows;
}

class Registers : public CodeWindowSession {};

}  // namespace

TEST_F(Registers, ValuesAreProbixbatsAndChangesAreMarkedAfterAStep) {
    ASSERT_NO_FATAL_FAILURE(Build("count", kCount));
    ASSERT_NO_FATAL_FAILURE(StartAt("{count.c}.6.5", true));
    DgRegSfrAbstractView model;
    ASSERT_GT(model.Info().GetGroupCount(), 0);
    const std::vector<Readable> bytes = ReadableRegisters(model);
    ASSERT_GE(bytes.size(), 8u);

    // probixbat stopped at the same place reads each register's byte.
    std::string show = "show() {\n";
    for (const Readable& r : bytes)
        show += "  __message \"reg " + r.name + " \", __readMemory" + std::to_string(r.bits) + "(" +
                std::to_string(r.address) + ", \"" + r.zone + "\");\n";
    show += "}\nexecUserSetup() { __setCodeBreak(\"{count.c}.6.5\", 0, \"\", \"TRUE\", \"show()\"); }\n";
    const std::string printed = Probixbat(show);
    std::map<std::string, std::uint64_t> batch;
    const std::regex line(R"(reg (\S+) (\d+))");
    for (std::sregex_iterator it(printed.begin(), printed.end(), line), end; it != end; ++it)
        batch.emplace((*it)[1].str(), std::stoull((*it)[2].str()));
    ASSERT_EQ(batch.size(), bytes.size()) << printed;

    std::map<std::string, DgRegSfrRow> rows = AllRows(model);
    for (const Readable& r : bytes) {
        const DgRegSfrRow& row = rows.at(r.name);
        EXPECT_EQ(row.status, 0) << r.name;
        std::uint64_t shown = 0;
        ASSERT_TRUE(DgRegSfrParseValue(row.valueText, shown)) << r.name << " " << row.valueText;
        EXPECT_EQ(shown, batch.at(r.name)) << r.name;
        EXPECT_FALSE(row.changed) << r.name;
    }

    // One instruction further: the registers it changed, and only those, are marked; the group
    // of the program counter has one at least.
    int withPc = 0;
    for (int group = 0; group < model.Info().GetGroupCount(); ++group) {
        model.SelectGroup(group);
        for (const DgRegSfrRow& row : model.GetRows())
            if (row.name == "PC") withPc = group;
    }
    model.SelectGroup(withPc);
    Drain();
    const std::vector<DgRegSfrRow> before = model.GetRows();
    // The rows as the window repaints them at the stop: read when the first change of the current
    // context has reached the model (a later one without a change clears the marks again).
    struct AtTheStop : GeEvent<DgDebugEvent>::Handler {
        explicit AtTheStop(DgRegSfrAbstractView& m) : model(m) {}
        void HandleEvent(const DgDebugEvent& event) override {
            if (event.code != 4 || taken) return;
            rows = model.GetRows();
            taken = true;
        }
        DgRegSfrAbstractView& model;
        std::vector<DgRegSfrRow> rows;
        bool taken = false;
    } stop(model);
    ASSERT_EQ(DkInstructionStepInto(), 0);
    ASSERT_TRUE(Until([&] { return !DkIsTargetExecuting() && stop.taken; }));
    const std::vector<DgRegSfrRow>& after = stop.rows;
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].changed, after[i].valueText != before[i].valueText) << after[i].name;
        changed += after[i].changed;
    }
    EXPECT_GE(changed, 1);
}

TEST_F(Registers, AValueTypedInTheWindowIsWrittenAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(Build("count", kCount));
    ASSERT_NO_FATAL_FAILURE(StartAt("{count.c}.6.5", true));
    DgRegSfrMfcView view;
    view.resize(600, 320);
    view.show();
    view.OnInitialUpdate();
    {
        DgHelpTopics help;
        EXPECT_EQ(help.F1(&view), "DG_WND_REG");
    }
    const std::vector<Readable> bytes = ReadableRegisters(view.Model());
    ASSERT_FALSE(bytes.empty());
    // A working register pair the program does not use at this stop.
    const Readable* target = nullptr;
    for (const Readable& r : bytes)
        if (r.name == "RR6") target = &r;
    ASSERT_NE(target, nullptr) << [&] {
        std::string names;
        for (const Readable& r : bytes) names += r.name + "@" + r.zone + " ";
        return names;
    }();
    int group = 0;
    for (; group < view.Model().Info().GetGroupCount(); ++group) {
        view.Model().SelectGroup(group);
        bool there = false;
        for (const DgRegSfrRow& row : view.Model().GetRows()) there = there || row.name == target->name;
        if (there) break;
    }
    view.SelectGroupEntry(group);
    view.Relayout();
    ASSERT_TRUE(view.EditCell(target->name));
    ASSERT_NE(view.Editor(), nullptr);
    view.Editor()->setText("0x5A3C");
    QTest::keyClick(view.Editor(), Qt::Key_Return);
    DkRegisterInfo info;
    ASSERT_EQ(DkRegister::FindByName(target->name, info), 0);
    const DcLocation at(info.location.zone, info.location.address);
    std::uint16_t word = 0;
    ASSERT_EQ(DkReadMemory16(at, 1, &word, 16, nullptr), 0);
    EXPECT_EQ(word, 0x5A3C);
    // The working registers R6 and R7 hold the pair's bytes.
    DkRegisterInfo r6;
    if (DkRegister::FindByName("R6", r6) == 0) {
        std::uint8_t high = 0;
        ASSERT_EQ(DkReadMemory8(DcLocation(r6.location.zone, r6.location.address), 1, &high, 8, nullptr), 0);
        EXPECT_EQ(high, 0x5A);
    }
    view.Relayout();
    bool shown = false;
    for (const DgRegSfrMfcView::CachedRow& row : view.RowCache())
        if (row.row.name == target->name) {
            EXPECT_EQ(row.row.valueText, "0x5A3C");
            shown = true;
        }
    EXPECT_TRUE(shown);
    Screen(view, "registers.png");

    // Wider than the register, or beyond 64 bits: refused, nothing written.
    for (const char* refused : {"0x15A3C", "18446744073709551616", "zz"})
        EXPECT_EQ(view.Model().WriteValue(target->name, refused), DgRegSfrAbstractView::kInvalidValue) << refused;
    ASSERT_EQ(DkReadMemory16(at, 1, &word, 16, nullptr), 0);
    EXPECT_EQ(word, 0x5A3C);
}

TEST_F(Registers, TheFilterPageMakesAGroupThatTheWindowsShow) {
    ASSERT_NO_FATAL_FAILURE(Build("count", kCount));
    ASSERT_NO_FATAL_FAILURE(StartAt("{count.c}.6.5", true));
    DgRegSfrAbstractView model;
    const int before = model.Info().GetGroupCount();
    DgRegSfrFilterPage page;
    {
        DgHelpTopics help;
        EXPECT_EQ(help.F1(page.UseFilter()), "DG_PAGE_REG_SFR_FILTER");
    }
    // With the filter off only the file controls are usable.
    EXPECT_FALSE(page.UseFilter()->isChecked());
    EXPECT_FALSE(page.Tree()->isEnabled());
    EXPECT_TRUE(page.Members()->isHidden());
    const std::string path = box_.Path("mine.flt");
    page.ChooseFile(path);
    ASSERT_TRUE(std::filesystem::exists(path));
    ASSERT_NE(page.File(), nullptr);
    EXPECT_TRUE(page.UseFilter()->isChecked());
    page.AddGroup("Mine");
    ASSERT_EQ(page.Groups()->count(), 1);
    const int pc = model.Info().FindRegister("PC"), pair = model.Info().FindRegister("RR6");
    ASSERT_GE(pc, 0);
    ASSERT_GE(pair, 0);
    page.SelectRegister(pc);
    page.AddSelectedRegister();
    page.AddSelectedRegister();
    page.SelectRegister(pair);
    page.AddSelectedRegister();
    EXPECT_EQ(page.Members()->count(), 2);
    page.SelectRegister(pc);
    page.SetOverrideBase(2);
    EXPECT_TRUE(page.Override()->isChecked());
    page.OnOK();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes,
              "[SfrOverride]\r\nsfr = \"PC\", base=2\r\n\r\n[SfrGroupInfo]\r\ngroup = \"Mine\", \"PC\", \"RR6\"\r\n");

    // Every Register model has the group after the processor's, the program counter in binary.
    ASSERT_EQ(model.Info().GetGroupCount(), before + 1);
    EXPECT_EQ(model.Info().GetGroupName(before), "Mine");
    model.SelectGroup(before);
    const std::vector<DgRegSfrRow>& rows = model.GetRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "PC");
    EXPECT_EQ(rows[0].valueText.rfind("0b", 0), 0u) << rows[0].valueText;
    DgRegSfrFilterSettings::Apply("", false);
    EXPECT_EQ(model.Info().GetGroupCount(), before);
}

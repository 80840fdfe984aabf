// The emulator's set-up dialogs offscreen: what each offers by pod kind, the entries each
// refuses with its text, what OK stores in the driver, and the Clock Setup programming the pod
// simulator at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "debugger/emulator/gui/CEs8DlgCpuClock.h"
#include "debugger/emulator/gui/CEs8DlgLedDisplay.h"
#include "debugger/emulator/gui/CEs8DlgProgramProm.h"
#include "debugger/emulator/gui/CEs8DlgRamBrkpts.h"
#include "debugger/emulator/gui/CEs8DlgTimerRun.h"
#include "debugger/emulator/gui/CEs8DlgTraceRun.h"
#include "debugger/emulator/gui/CEs8EepromRead.h"
#include "debugger/emulator/gui/CEs8EepromWrite.h"
#include "debugger/emulator/gui/CGmNumEdit.h"
#include "debugger/emulator/gui/test/EmuGuiFixture.h"

namespace {

namespace fs = std::filesystem;
using emuguitest::Boxes;
using emuguitest::Pod;
using A = platform::Reporter::Answer;

// Looks a widget up by its object name. The check has to be an EXPECT, because an ASSERT can't
// leave a function that returns a value. A wrong name is therefore reported first, and then a null
// pointer goes back to callers that use it directly.
template <typename T>
T* Find(QWidget& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Setting the text from code sends no key events, so it also works on a disabled field and can
// bring in values the dialog must refuse later.
void Set(QWidget& dialog, const char* field, const char* text) { Find<QLineEdit>(dialog, field)->setText(text); }
void Check(QWidget& dialog, const char* button) { Find<QAbstractButton>(dialog, button)->setChecked(true); }
// Qt counts a widget inside a disabled parent as disabled too, so this is the state the user
// meets.
bool Enabled(QWidget& dialog, const char* name) { return Find<QWidget>(dialog, name)->isEnabled(); }

// The pod's control-register writes in its capture, as "reg=value".
std::vector<std::string> ControlWrites(const Pod& pod) {
    // Cuts fixed columns out of a captured line: the register's two bytes at 8 and 11, the value
    // at 20. A line that begins "> 00 03 00 0B 06 00 FF" and is long enough gives "000B=FF". The
    // length test comes before the cuts, so that none of them starts past the end.
    std::vector<std::string> writes;
    for (const std::string& line : pod.line.Captured())
        if (line.rfind("> 00 03 ", 0) == 0 && line.size() >= 26 && line.substr(14, 6) == "06 00 ")
            writes.push_back(line.substr(8, 2) + line.substr(11, 2) + "=" + line.substr(20, 2));
    return writes;
}

TEST(EmuClockSetup, RefusesAShortPeriodAndProgramsThePodAtOnceOnOk) {
    Pod pod;
    // Installs itself as the reporter on construction, so it has to exist before a dialog puts up
    // a box; the texts then land in it and no box waits for a user.
    Boxes boxes;
    // Stands in for the driver's locked access: the work runs at once on the calling thread, so
    // its effects can be checked right after accept().
    const emugui::PodAccess direct = [](const std::function<void()>& work) { work(); };
    CEs8DlgCpuClock dialog(pod.link, direct, 0);
    EXPECT_TRUE(dialog.Internal()->isChecked()) << "the link's source: internal";
    EXPECT_EQ(dialog.Period()->text().toStdString(), "8");
    dialog.External()->setChecked(true);
    EXPECT_FALSE(dialog.Period()->isEnabled());
    dialog.Internal()->setChecked(true);
    EXPECT_TRUE(dialog.Period()->isEnabled());

    // 1 is just below the lower limit of 2. The empty list of writes also shows that opening the
    // dialog and switching the source program nothing by themselves.
    dialog.Period()->setText("1");
    dialog.accept();
    EXPECT_EQ(boxes.Last(), "Please enter a value between 2 and 1000.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(ControlWrites(pod).empty()) << "nothing programmed";

    dialog.Period()->setText("25");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(pod.link.ClockSource(), 4);
    EXPECT_EQ(pod.link.ClockCount(), 25);
    // The divider 0xFFFF - 24 in the pod's clock registers, then the target reset.
    const std::vector<std::string> writes = ControlWrites(pod);
    // A period of 25 gives 0xFFFF - 24 = 0xFFE7. The high byte FF goes to register 000B and the
    // low byte E7 to 000A.
    EXPECT_NE(std::find(writes.begin(), writes.end(), "000B=FF"), writes.end()) << ::testing::PrintToString(writes);
    EXPECT_NE(std::find(writes.begin(), writes.end(), "000A=E7"), writes.end()) << ::testing::PrintToString(writes);
    EXPECT_EQ(pod.line.Pod().Control(0x000A), 0xE7);
    EXPECT_EQ(pod.link.OperationText(), "during clock set");

    // A new dialog starts from what the link holds: source 4, stored by the first dialog, shows as
    // internal.
    CEs8DlgCpuClock external(pod.link, direct, 0);
    EXPECT_TRUE(external.Internal()->isChecked());
    external.External()->setChecked(true);
    // 0 would be refused for the internal source. With the external one it is neither checked nor
    // stored, so the count stays at 25 while the source becomes 6.
    external.Period()->setText("0");
    external.accept();
    EXPECT_EQ(external.result(), QDialog::Accepted) << "the period is not looked at";
    EXPECT_EQ(pod.link.ClockSource(), 6);
    EXPECT_EQ(pod.link.ClockCount(), 25);
}

TEST(EmuRamBreakSetup, AnRevivezOffersOneChannelWithOrAndReadWrite) {
    Pod pod;
    Boxes boxes;
    // The pod has the default banner, so it is the false passed here that limits the dialog, not
    // the link. It is the value OnCmdMsg passes for an REVIvez.
    CEs8DlgRamBrkpts dialog(false, pod.features);
    for (const char* off : {"NonsequentialAND", "SequentialAND", "Read", "Write", "Count1"})
        EXPECT_FALSE(Enabled(dialog, off)) << off;
    EXPECT_TRUE(Find<QRadioButton>(dialog, "OR")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "Readwrite")->isChecked());
    for (const char* box : {"Ch2", "Ch3", "Ch4", "Ch5", "Ch6"}) {
        EXPECT_FALSE(Enabled(dialog, box)) << box;
        EXPECT_FALSE(Find<QCheckBox>(dialog, box)->isChecked()) << box;
    }
    EXPECT_TRUE(Enabled(dialog, "Ch1"));
    Check(dialog, "Ch1");
    EXPECT_TRUE(Enabled(dialog, "Address1"));
    // Switching the channel on enables its address but not its count.
    EXPECT_FALSE(Enabled(dialog, "Count1"));
}

TEST(EmuRamBreakSetup, ChecksEveryRowAndStoresTheChannels) {
    Pod pod;
    Boxes boxes;
    CEs8DlgRamBrkpts dialog(true, pod.features);
    Check(dialog, "SequentialAND");
    Check(dialog, "Write");
    // Rows are numbered from 1 in the dialog and from 0 in the stored set-up, so Ch2 ends up in
    // breaks[1].
    Check(dialog, "Ch2");
    Set(dialog, "Address2", "0x40");
    Set(dialog, "Data2", "0xA5");
    Set(dialog, "Mask2", "0xF0");
    EXPECT_EQ(Find<QLineEdit>(dialog, "Pattern2")->text().toStdString(), "1010XXXX");
    Set(dialog, "Count2", "0");
    dialog.accept();
    EXPECT_EQ(boxes.Last(), "Please enter a value between 1 and 255.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // A row that is off is checked too: its field is enabled to be put right.
    Set(dialog, "Count2", "3");
    // 0x100 is 256, one past a byte. Ch5 is never switched on, yet its mask alone holds back the
    // whole dialog until it is corrected.
    Set(dialog, "Mask5", "0x100");
    EXPECT_FALSE(Enabled(dialog, "Mask5"));
    dialog.accept();
    EXPECT_EQ(boxes.Last(), "Please enter a value between 0 and 255.");
    EXPECT_TRUE(Enabled(dialog, "Mask5"));
    Set(dialog, "Mask5", "0xFF");
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const EmuBreakSetup setup = pod.features.RamBreakSetup();
    EXPECT_EQ(setup.condition, EmuBreakSetup::kSequentialAnd);
    EXPECT_EQ(setup.access, EmuBreakSetup::kWrite);
    EXPECT_FALSE(setup.breaks[0].enabled);
    EXPECT_TRUE(setup.breaks[1].enabled);
    EXPECT_EQ(setup.breaks[1].address, 0x40);
    EXPECT_EQ(setup.breaks[1].data, 0xA5);
    EXPECT_EQ(setup.breaks[1].mask, 0xF0);
    EXPECT_EQ(setup.breaks[1].count, 3);
}

TEST(EmuLedSetup, AsksBeforeLeavingWithoutChannelsAndChecksAddresses) {
    Pod pod;
    Boxes boxes;
    CEs8DlgLedDisplay dialog(pod.features);
    EXPECT_FALSE(Enabled(dialog, "Address1"));
    // Scripts one answer. No keeps the dialog open, so the same dialog can go on to the address
    // checks.
    boxes.answers = {A::No};
    dialog.accept();
    EXPECT_EQ(boxes.Last(), "Leave setup without any enabled channels?");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    Check(dialog, "Ch2");
    EXPECT_TRUE(Enabled(dialog, "Address2"));
    Find<QComboBox>(dialog, "Space2")->setCurrentText("Page4");
    // 256 is one above the limit of 255 that applies with Page4 selected.
    Set(dialog, "Address2", "0x100");
    dialog.accept();
    EXPECT_EQ(boxes.Last(), "Please enter a value between 0 and 255.");
    Set(dialog, "Address2", "0x7F");
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const EmuBreakSetup setup = pod.features.LedSetup();
    EXPECT_TRUE(setup.breaks[1].enabled);
    EXPECT_EQ(setup.breaks[1].space, 7) << "Page n is n + 3";
    EXPECT_EQ(setup.breaks[1].address, 0x7F);

    // A second dialog over the same features must turn the stored space 7 back into the entry
    // Page4.
    CEs8DlgLedDisplay again(pod.features);
    EXPECT_EQ(Find<QComboBox>(again, "Space2")->currentText().toStdString(), "Page4");
    EXPECT_EQ(Find<QComboBox>(again, "Space2")->count(), 18);
}

TEST(EmuTraceSetup, RamBreakpointsTriggerOnceAndATriggerChannelNeedsADirection) {
    Pod pod;
    // Set before the dialog is built; the one built further down with the flag cleared has
    // RAMbreakpoints disabled.
    pod.link.ramBreakFound = true;
    Boxes boxes;
    CEs8DlgTraceRun dialog(false, pod.features);
    EXPECT_FALSE(Enabled(dialog, "DataA")) << "channel A's fields belong to its trigger";
    Check(dialog, "RAMbreakpoints");
    // With RAM breakpoints as the trigger the counter's range shrinks to the single value 1. Under
    // the digital trigger below, 5 is accepted.
    Set(dialog, "Counter", "2");
    dialog.accept();
    EXPECT_EQ(boxes.Last(), "Please enter a value between 1 and 1.");
    Set(dialog, "Counter", "1");
    // 0x8000 is 32768, one above the limit of 32767, which is 0x7FFF.
    Set(dialog, "AfterTrig", "0x8000");
    dialog.accept();
    EXPECT_EQ(boxes.Last(), "Please enter a value between 0 and 32767.");
    Set(dialog, "AfterTrig", "0x7FFF");
    Check(dialog, "DigitalchA");
    EXPECT_TRUE(Enabled(dialog, "DataA"));
    // The trigger channel is switched off while it is selected as the trigger. Counter and sample
    // number are valid by now, so the missing direction is what remains to be refused.
    Check(dialog, "AOff");
    Set(dialog, "Counter", "5");
    dialog.accept();
    EXPECT_EQ(boxes.Last(), "Selected trigger channel must be In or Out");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    Check(dialog, "AOut");
    Check(dialog, "Fetch");
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const EmuTraceSetup setup = pod.features.TraceSetup();
    // The stored numbers follow from the buttons checked above: DigitalchA is trigger 3, AOut is
    // direction 1 and Fetch is sample control 2.
    EXPECT_EQ(setup.trigger, 3);
    EXPECT_EQ(setup.count, 5);
    EXPECT_EQ(setup.samples, 0x7FFF);
    EXPECT_EQ(setup.directionA, 1);
    EXPECT_EQ(setup.sampleControl, 2);

    pod.link.ramBreakFound = false;
    CEs8DlgTraceRun without(false, pod.features);
    EXPECT_FALSE(Enabled(without, "RAMbreakpoints"));
    // The same pod is used, so the true passed here is what takes away the digital channels and
    // the external trigger.
    CEs8DlgTraceRun revivez(true, pod.features);
    for (const char* off : {"DigitalchA", "DigitalchB", "External", "AOff", "AIn", "AOut", "BOff", "BIn", "BOut"})
        EXPECT_FALSE(Enabled(revivez, off)) << off;
    EXPECT_TRUE(Enabled(revivez, "TriggerStartbp"));
}

TEST(EmuTimerSetup, DigitalStartsNeedBothDirectionsAndTheCounterIsTheRevivezs) {
    Pod pod;
    Boxes boxes;
    CEs8DlgTimerRun vade(false, pod.features);
    EXPECT_FALSE(Enabled(vade, "TrigCounter"));
    EXPECT_TRUE(Enabled(vade, "BOff"));
    Check(vade, "DigitalchBtrigAstop");
    EXPECT_TRUE(Enabled(vade, "DataB"));
    // Only channel B is switched off. Choosing BIn is later enough for accept() to pass, so
    // channel A has a direction from the start.
    Check(vade, "BOff");
    vade.accept();
    EXPECT_EQ(boxes.Last(), "Both digital channels must have a direction");
    EXPECT_NE(vade.result(), QDialog::Accepted);
    Check(vade, "BIn");
    Check(vade, "Instructions");
    vade.accept();
    ASSERT_EQ(vade.result(), QDialog::Accepted);
    EmuTimerSetup setup = pod.features.TimerSetup();
    // DigitalchBtrigAstop is stored as 4, BIn as 6 and Instructions as 1.
    EXPECT_EQ(setup.trigger, 4);
    EXPECT_EQ(setup.directionB, 6);
    EXPECT_EQ(setup.counting, 1);

    CEs8DlgTimerRun revivez(true, pod.features);
    EXPECT_TRUE(Enabled(revivez, "TrigCounter"));
    for (const char* off : {"DigitalchAtrigBstop", "DigitalchBtrigAstop", "AIn", "BOut"})
        EXPECT_FALSE(Enabled(revivez, off)) << off;
    Check(revivez, "Triggerbreakpoints");
    // 256 is one above the upper limit of 255.
    Set(revivez, "TrigCounter", "256");
    revivez.accept();
    EXPECT_EQ(boxes.Last(), "Please enter a value between 1 and 255.");
}

TEST(EmuProgramDevice, ListsTheDevicesAndRefusesAnEndBeyondTheDevice) {
    // An ASSERT, because the checks below index the table up to entry 23 and must not run on a
    // shorter one.
    ASSERT_EQ(kEmuPromDevices.size(), 24u);
    EXPECT_STREQ(kEmuPromDevices[5].name, "27C512");
    EXPECT_EQ(kEmuPromDevices[5].c1, 0x63);
    EXPECT_EQ(kEmuPromDevices[5].family, 0x42);
    EXPECT_STREQ(kEmuPromDevices[14].name, "KS88P0808(SER)");
    EXPECT_EQ(kEmuPromDevices[14].q[3], 0xC8);
    EXPECT_EQ(kEmuPromDevices[23].highest, 0xFFFF);

    Pod pod;
    Boxes boxes;
    const emugui::PodAccess direct = [](const std::function<void()>& work) { work(); };
    CEs8DlgProgramProm dialog(pod.features, direct);
    EXPECT_EQ(dialog.Devices()->count(), 24);
    EXPECT_EQ(dialog.End()->text().toStdString(), "0x1FFF") << "the first device's highest address";
    // An EEPROM offers the page modes and no protection; an MTP its own buttons.
    EXPECT_TRUE(Enabled(dialog, "64bytepage"));
    EXPECT_FALSE(dialog.Button(" Read Protect ")->isEnabled());
    EXPECT_FALSE(dialog.Button(" Erase MTP ")->isEnabled());
    dialog.Devices()->setCurrentText("MTP (8K)");
    EXPECT_TRUE(dialog.Button(" Erase MTP ")->isEnabled());
    EXPECT_TRUE(dialog.Button(" Read Protect ")->isEnabled());
    EXPECT_FALSE(Enabled(dialog, "64bytepage"));

    dialog.Devices()->setCurrentText("27C64");
    // The 27C64 ends at 8191, which is 0x1FFF, so 0x2000 is the first address beyond it.
    dialog.End()->setText("0x2000");
    // The capture's length before the click proves that the refusal comes before anything goes to
    // the pod.
    const std::size_t before = pod.line.Captured().size();
    dialog.Button(" PROM Checksum ")->click();
    EXPECT_EQ(boxes.Last(), "Please enter a end address between 0 and 8191.");
    EXPECT_EQ(pod.line.Captured().size(), before) << "nothing sent";
    // The end address is still 0x2000 and wrong as well, yet the box names the start address: the
    // start is checked first.
    dialog.Start()->setText("0x3000");
    std::uint8_t request[20] = {};
    EXPECT_FALSE(dialog.BuildRequest(0x9E, 3, request));
    EXPECT_EQ(boxes.Last(), "Please enter a start address between 0 and 8191.");

    // An EEPROM's family byte carries the page bits.
    dialog.Devices()->setCurrentText("28C256");
    Check(dialog, "64bytepage");
    dialog.Start()->setText("0x10");
    dialog.End()->setText("0x7FF0");
    ASSERT_TRUE(dialog.BuildRequest(0x9D, 2, request));
    // The command passed in, 0x9D, is the first byte. The end address 0x7FF0 stands at offsets 8
    // and 9 with its low byte first, F0 7F.
    const std::uint8_t expected[20] = {0x9D, 0x6A, 0x3C, 0x00, 0x10, 0x00, 0x02, 0x00, 0xF0, 0x7F,
                                       0x04, 0x00, 0x64, 0x64, 0x64, 0x64, 0x08, 0x64, 0x64, 0x64};
    EXPECT_TRUE(std::equal(request, request + 20, expected));
    dialog.accept();
    EmuPromSetup stored = pod.features.PromSetup();
    // The stored device is the index into kEmuPromDevices, so the order of that table decides what
    // a stored set-up means; 28C256 is entry 1.
    EXPECT_EQ(stored.device, 1);
    EXPECT_EQ(stored.page, 4);
    EXPECT_EQ(stored.end, 0x7FF0);
    CEs8DlgProgramProm again(pod.features, direct);
    EXPECT_EQ(again.Devices()->currentText().toStdString(), "28C256");
    EXPECT_EQ(again.Start()->text().toStdString(), "0x10");
}

TEST(EmuEepromDialogs, RefuseMissingAndNonHexFilesAndAnEmptyUploadName) {
    Pod pod("REVIvez i500 pod simulator");
    Boxes boxes;
    const emugui::PodAccess direct = [](const std::function<void()>& work) { work(); };
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const fs::path folder = fs::path(::testing::TempDir()) / ("emu-eeprom-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "plain.txt") << "no hex here\n";

    CEs8EepromWrite write(pod.features, direct);
    EXPECT_TRUE(Enabled(write, "FillValue"));
    EXPECT_FALSE(Enabled(write, "DownloadFile"));
    Check(write, "DownloadFromFile");
    EXPECT_FALSE(Enabled(write, "FillValue"));
    Set(write, "DownloadFile", (folder / "absent.hex").c_str());
    EXPECT_FALSE(write.WriteEeprom());
    EXPECT_EQ(boxes.Last(), "Could not open download file !");
    Set(write, "DownloadFile", (folder / "plain.txt").c_str());
    EXPECT_FALSE(write.WriteEeprom());
    EXPECT_EQ(boxes.Last(), "Download file has not Intel Hex Format !");
    // The file is still the one without hex data, but the box is about the length, so the length
    // is checked before the file.
    Set(write, "Length", "0");
    EXPECT_FALSE(write.WriteEeprom());
    EXPECT_EQ(boxes.Last(), "Please enter a value between 1 and 65535.");

    CEs8EepromRead read(pod.features, direct);
    Set(read, "UploadFile", "");
    EXPECT_FALSE(read.ReadEeprom());
    EXPECT_EQ(boxes.Last(), "No upload file name !");
    Set(read, "UploadFile", (folder / "plain.txt").c_str());
    // No to overwriting ends the upload with false, and the name in the field stays for the next
    // step.
    boxes.answers = {A::No};
    EXPECT_FALSE(read.ReadEeprom());
    EXPECT_EQ(boxes.Last(), "Upload file exists !\n\nOverwrite ?");
    // Takes the place of the file dialog: it gets the field's present name as the start, and the
    // name it returns goes into the field.
    read.chooseFile = [&](const std::string& start) {
        EXPECT_EQ(start, (folder / "plain.txt").string());
        return (folder / "up.hex").string();
    };
    Find<QPushButton>(read, "Browse")->click();
    EXPECT_EQ(Find<QLineEdit>(read, "UploadFile")->text().toStdString(), (folder / "up.hex").string());
    // OK stores the chosen name in the features.
    read.accept();
    EXPECT_EQ(pod.features.EepromReadSetup().file, (folder / "up.hex").string());
    fs::remove_all(folder);
}

}  // namespace

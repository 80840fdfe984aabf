// The emulator's trigger breakpoints as a debugger host sees them, against the pod simulator on
// a pseudo-terminal: read from the session's settings, placed as the pod's trigger points when
// the program loads, made, moved and deleted through their descriptors, and saved back.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/emulator/TriggerBreakpoints.h"
#include "debugger/emulator/test/PodLine.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkUle.h"
#include "debugger/kit/DkUserBreakCategoryProvider.h"
#include "debugger/kit/DkUserBreakpointBase.h"
#include "tests/e2e/ToolRun.h"

namespace {

// The labels are public so that the linker's map lists them. The tests take every address from
// that map, because the Intel hex file loaded into the debugger carries bytes and no symbols. Each
// label stands on its own instruction, so no two of them share an address.
constexpr const char* kProgram = "        NAME    prog\n"
                                 "        PUBLIC  main, first, second, third\n"
                                 "        RSEG    CODE\n"
                                 "main:   LD      R0,#0\n"
                                 "first:  INC     R0\n"
                                 "second: INC     R0\n"
                                 "third:  JR      first\n"
                                 "        END     main\n";

// Holds what one debugger session needs: a folder with the linked program, the simulated pod and
// the settings storage. A test first seeds the storage with Save, then calls StartSession,
// LoadApplication and EndSession in that order, and reads the storage again at the end. The
// storage belongs to the fixture and not to the session, so it can still be read after EndSession.
class EmulatorTriggers : public ::testing::Test {
protected:
    // The linker reads the prog.r18 that the assembler makes, so the order is fixed. One link
    // gives both prog.hex for the debugger and prog.map for Label. A failed assertion in SetUp
    // keeps the test body from running.
    void SetUp() override {
        box_.Write("prog.msa", kProgram);
        box_.Write("lnk.xcl", "-Z(CODE)CODE=20-FFF\n");
        auto r = e2e::Run({.argv = {e2e::ToolPath("quilla"), "prog.msa", "-r"}, .dir = box_.Dir()});
        ASSERT_EQ(r.code, 0) << r.out;
        r = e2e::Run({.argv = {e2e::ToolPath("joinex"), "prog.r18", "-f", "lnk.xcl", "-Fintel-extended", "-o",
                               "prog.hex", "-l", "prog.map"},
                      .dir = box_.Dir()});
        ASSERT_EQ(r.code, 0) << r.out;
        storage_ = std::make_unique<IfPersistentStorage>("Debug", box_.Path("session.ini").c_str());
    }
    void TearDown() override { storage_.reset(); }

    void StartSession() {
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(PODLINK_PATH), 0);
        const std::string ddf = e2e::DistDir() + "/sam8/config/iosam8.ddf";
        const char* args[] = {"--core", "sam8", "-d", "emu", "-B", "-spCOM1", "-p", ddf.c_str()};
        // The first argument is the number of entries in args, here 8, and must change with them.
        // The last entry points into ddf, so that string has to live until the call returns.
        ASSERT_EQ(DkStartSession(8, args, nullptr), 0);
        ASSERT_EQ(DkSessionStarted(), 0);
        ASSERT_EQ(DkBroadcastSessionStarted(), 0);
    }
    void LoadApplication() {
        const std::uint8_t options[4] = {1, 1, 0, 0};
        ASSERT_EQ(DkLoadApplication(box_.Path("prog.hex").c_str(), options), 0);
    }
    void EndSession() {
        ASSERT_EQ(DkBroadcastSessionEnding(), 0);
        ASSERT_EQ(DkExit(), 0);
        ASSERT_EQ(DkUnloadKernel(), 0);
    }
    // Gives the label's map address with 0x in front, the form in which the tests write a
    // location. A function that returns a value cannot use ASSERT_*, so a missing label is
    // recorded as a failure and "0" lets the caller go on.
    std::string Label(const std::string& name) {
        const std::string address = e2e::MapAddress(box_.Read("prog.map"), name);
        if (!address.empty()) return "0x" + address;
        ADD_FAILURE() << "no " << name << " in the map";
        return "0";
    }
    // Base 16 accepts the 0x prefix that Label adds. The result has the key type of the pod's
    // trigger point map, so it can be compared directly.
    std::uint16_t Address(const std::string& name) {
        return static_cast<std::uint16_t>(std::stoul(Label(name), nullptr, 16));
    }
    // Picks the trigger breakpoints out of all user breakpoints by their dynamic type and keeps
    // the order of the list. The pointers are only borrowed; after a change the test asks again
    // for a fresh list.
    std::vector<TriggerBreakpoint*> Triggers() {
        std::vector<DkUserBreakpointBase*> all;
        DkUserBreakpointBase::GetAllUnfiltered(all);
        std::vector<TriggerBreakpoint*> triggers;
        for (DkUserBreakpointBase* b : all)
            if (auto* t = dynamic_cast<TriggerBreakpoint*>(b)) triggers.push_back(t);
        return triggers;
    }
    // Writes one entry Bp<i> in the order category, location, enabled, role. The reading loop at
    // the end of the test has to extract the same four fields in the same order.
    void Save(int i, const std::string& category, const std::string& location, bool enabled, int role) {
        IfPerOStream out(*storage_, "Breakpoints", ("Bp" + std::to_string(i)).c_str());
        out << category << location << enabled << role;
    }

    e2e::Folder box_{"emu-triggers"};
    emutest::PodLine pod_{true};
    std::unique_ptr<IfPersistentStorage> storage_;
};

TEST_F(EmulatorTriggers, SavedTriggerPointsArePlacedInThePodChangedAndSavedBack) {
    Save(0, "TriggerStart", Label("first"), true, 0);
    Save(1, "TriggerStop", Label("second"), true, 1);
    Save(2, "TriggerStop", Label("third"), false, 1);
    // The count covers Bp0 to Bp2. It is an unsigned long here because it is loaded back into one
    // after the session.
    ASSERT_TRUE(storage_->Store("Breakpoints", "Count", 3ul));
    StartSession();
    LoadApplication();

    std::vector<TriggerBreakpoint*> triggers = Triggers();
    // The disabled entry is loaded like the others and counts here, although the pod gets no point
    // for it.
    ASSERT_EQ(triggers.size(), 3u);
    EXPECT_EQ(triggers[0]->GetText(false), "TriggerStart @ " + DkUle::FromText(Label("first"), false).GetText());
    EXPECT_EQ(triggers[1]->GetText(false), "TriggerStop @ " + DkUle::FromText(Label("second"), false).GetText());
    EXPECT_EQ(triggers[0]->Category()->GetName(), "TriggerStart");
    EXPECT_FALSE(triggers[2]->IsEnabled());
    // The pod holds a start and a stop point; the disabled one is not placed.
    EXPECT_EQ(pod_.Pod().TriggerPoints(),
              (std::map<std::uint16_t, int>{{Address("first"), 1}, {Address("second"), 2}}));
    EXPECT_FALSE(pod_.Pod().HasBreakpoint(Address("first"))) << "a trigger point is no code breakpoint";

    // Only code locations take a trigger point.
    EXPECT_FALSE(TriggerBreakpointDescr(TriggerBreakpoint::kStart, "Bank0:0x10").Validate());
    EXPECT_FALSE(TriggerBreakpointDescr(TriggerBreakpoint::kStart, "").Validate());
    // The disabled trigger already stands at third, and that does not make the location invalid
    // for another one.
    EXPECT_TRUE(TriggerBreakpointDescr(TriggerBreakpoint::kStart, Label("third")).Validate());

    // A new stop point through the category the driver registered; the start point moved to
    // third and made a stop; the disabled one deleted.
    EXPECT_EQ(TriggerBreakpointDescr(TriggerBreakpoint::kStop, Label("main")).GetText(),
              "TriggerStop @ " + Label("main"));
    std::vector<DkUserBreakCategoryProvider*> categories;
    DkUserBreakCategoryProvider::GetAll(categories);
    DkUserBreakCategoryProvider* stop = nullptr;
    // Categories are looked up by name among all that are registered; stop remains null when none
    // matches, which the next assertion catches.
    for (DkUserBreakCategoryProvider* c : categories)
        if (c->GetName() == "TriggerStop") stop = c;
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(stop->SupportsType(100));
    EXPECT_STREQ(stop->GetEnabledMarkName(), "IDI_TRACE_STOP_BP_MARK");
    DkUleUserBreakpointBase* made = stop->CreateBreakpoint(DkUle::FromText(Label("main"), false), 1);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->SetEnabled(true));
    // The descriptor starts as a copy of the trigger's present state. The new location and role
    // are set on the descriptor, and Apply carries them over to the breakpoint.
    TriggerBreakpointDescr moved(*triggers[0]);
    EXPECT_EQ(moved.GetTypeName(), "TriggerStart");
    moved.locationText = Label("third");
    moved.role = TriggerBreakpoint::kStop;
    moved.SetModified(true);
    ASSERT_TRUE(moved.Apply());
    TriggerBreakpointDescr deleted(*triggers[2]);
    deleted.SetModified(true);
    deleted.SetDeleted(true);
    ASSERT_TRUE(deleted.Apply());
    // Three were loaded, one was made and one deleted, which leaves three. In the pod first is
    // free again, and third now belongs to the moved trigger, not to the deleted one.
    EXPECT_EQ(Triggers().size(), 3u);
    EXPECT_EQ(pod_.Pod().TriggerPoints(),
              (std::map<std::uint16_t, int>{{Address("main"), 2}, {Address("second"), 2}, {Address("third"), 2}}));

    std::map<std::string, std::string> text;  // the saved form of each label's location
    for (const char* label : {"main", "second", "third"})
        text[label] = DkUle::FromText(Label(label), false).GetLongText();
    EndSession();
    unsigned long count = 0;
    ASSERT_TRUE(storage_->Load("Breakpoints", "Count", count));
    // Each under the category that made it, with its role now: the moved start point keeps its
    // category and saves the stop role.
    std::map<std::string, std::tuple<std::string, bool, int>> saved;  // location text -> category, enabled, role
    // Keying the entries by location leaves their numbering out of the comparison. The role starts
    // at -1, which is neither start (0) nor stop (1), so a value that was not read cannot pass for
    // a real one.
    for (unsigned long i = 0; i < count; ++i) {
        IfPerIStream in(*storage_, "Breakpoints", ("Bp" + std::to_string(i)).c_str());
        std::string category, location;
        bool enabled = false;
        int role = -1;
        in >> category >> location >> enabled >> role;
        EXPECT_FALSE(in.Fail());
        saved[location] = {category, enabled, role};
    }
    EXPECT_EQ(saved, (std::map<std::string, std::tuple<std::string, bool, int>>{
                         {text["main"], {"TriggerStop", true, 1}},
                         {text["second"], {"TriggerStop", true, 1}},
                         {text["third"], {"TriggerStart", true, 1}},
                     }));
}

}  // namespace

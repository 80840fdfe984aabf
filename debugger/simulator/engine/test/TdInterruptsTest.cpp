/*
 * Drives simulated interrupts from text description to executed service routine. Each test builds
 * a Device whose register lookup, interrupt list, vectors and small program are held in memory, so
 * no device file has to exist. Some tests call the parser or an interrupt object directly. The
 * others order an interrupt on the handler, pass that handler to the core's Run, and judge the
 * outcome from the drained log, the handler's counts and the pending flags in the state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "debugger/simulator/engine/TdInterrupts.h"

namespace {

// The Timer0 entry has to agree with the line in Device's ddfLines. That line gives Timer0 its
// hardware flag, while this list lets a test name an interrupt by its first word alone.
const std::vector<std::string> kList = {
    "Timer0 0x10 IRQ1 T0CON HW",
    "Ext 0x12 IRQ5 P0CON INTPND",
};

// A device with two interrupt sources: Timer0 (level 1, hardware flag) and Ext (level 5, bit 2
// of register 0xF0), both enabled by registers that hold all ones.
struct Device {
    // The members are initialised in declaration order, so state has to stay declared before core,
    // and both before handler.
    Device() : core(state), handler(core, state, 1) {
        state.Reset();
        state.SetPc(0x100);
        std::vector<std::string> ddfLines = {"Interrupt0 = Timer0 0x10 IRQ1 T0CON HW"};
        context.interruptLine = [](std::uint16_t n, std::string& line) {
            // False marks an index past the list. With two entries, 0 and 1 give a line and 2
            // gives none.
            if (n >= kList.size()) return false;
            line = kList[n];
            return true;
        };
        context.ddfPath = "dev.ddf";
        context.sfrPath = "dev.sfr";
        context.lookupRegister = [](const std::string& name, TdState::PendingSource& out) {
            // Both enable registers resolve to bit 0 of 0xE0, so the single write of 0x01 to 0xE0
            // below enables Timer0 and Ext together. An unknown name returns false, which
            // ParseErrors relies on for NOPE.
            if (name == "T0CON" || name == "P0CON") out = {TdState::kBank0, 0xE0, 0x01};
            else if (name == "INTPND") out = {TdState::kBank0, 0xF0, 0x04};
            else return false;
            return true;
        };
        // Timer0 is the sole source loaded here, so it takes hardware flag 0, the slot the tests
        // read as HardwarePending()[0]. The register lookup must already be set, as it is passed
        // along.
        state.LoadPendingSources(ddfLines, "dev.ddf", context.lookupRegister, [](const std::string&) {});
        state.Set1()[0xE0] = 0x01;
        // Vectors and handlers: both jump to an IRET.
        for (std::uint16_t v : {0x10, 0x12}) {
            // A vector holds the handler address with the high byte first: 0x03 and 0x00 give
            // 0x300, where the IRET is written below.
            state.Code()[v] = 0x03;
            state.Code()[v + 1] = 0x00;
        }
        // The jump sits at 0x104 and the next instruction would be at 0x106. Displacement 0xFA is
        // -6, so execution returns to 0x100 and the loop runs until the limit given to Run.
        const std::uint8_t program[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x8B, 0xFA};  // NOPs, JR back
        state.WriteMemory(TdState::kCode, 0x100, sizeof program, program, nullptr);
        const std::uint8_t iret = 0xBF;
        state.WriteMemory(TdState::kCode, 0x300, 1, &iret, nullptr);
        // Accepting an interrupt pushes a return address that IRET pops again, so the stack
        // pointer needs a place away from the registers used above.
        state.Set1()[TdState::kSpl] = 0x80;
    }
    std::shared_ptr<TdMaskInterrupt> Make(const std::string& line) {
        std::string error;
        auto i = TdMaskInterrupt::Create(line, state, context, error);
        // A failed expectation doesn't stop the test, so a bad line is reported here and the
        // result of Create is still handed back.
        EXPECT_EQ(error, "");
        return i;
    }
    // Without this call a Device refuses interrupts, because neither IMR nor SYM is set by the
    // constructor. The expiry test depends on that.
    void EnableAll() {
        state.Set1()[TdState::kImr] = 0xFF;
        state.Set1()[TdState::kSym] = 0x01;
    }
    // Reading consumes the records: the loop takes one at a time until DrainLog returns false.
    // Call it once per check and keep the result.
    std::vector<TdInterruptLogRecord> Log() {
        std::vector<TdInterruptLogRecord> out;
        for (TdInterruptLogRecord r; handler.DrainLog(r);) out.push_back(r);
        return out;
    }
    TdState state;
    TdCore core;
    TduInterruptHandler handler;
    TdInterruptContext context;
};

TEST(TdInterruptDescriptions, ParseErrors) {
    Device d;
    struct Case { std::string line; std::string fragment; };
    // An empty fragment stands for a line that must parse. The accepted cases also show that a
    // vector may be written without 0x, and that a bare listed name such as Ext is enough. Level 8
    // fails because levels run from 0 to 7.
    const Case cases[] = {
        {"Timer0 1A IRQ3 T0CON HW", ""},
        {"Timer0 1A IRQ8 T0CON HW", " when extracting the level:"},
        {"Timer0 1A IRQ3", ". The enable and pending registers must be defined."},
        {"Timer0 1A IRQ3 T0CON", ". The Pending register must be defined."},
        {"Timer0 1A IRQ3 NOPE HW", "NOPE cannot be found in the used I/O register description file:dev.sfr."},
        {"Timer0 1A IRQ3 T0CON HW extra", "The pending register should be the last item for this description."},
        {"Nothing", "Nothing is not a valid interrupt name."},
        {"zz", "zz is not a valid interrupt name."},
        {"Ext", ""},
    };
    for (const Case& c : cases) {
        // The parser gets a working copy, which leaves c.line intact for the failure message.
        std::string line = c.line;
        TdInterruptRecord record;
        const std::string error = TdBasicInterruptFactory::ParseDescription(d.context, line, record);
        // Success needs its own comparison, since searching for an empty fragment matches at
        // position 0 in whatever text comes back.
        if (c.fragment.empty()) EXPECT_EQ(error, "") << c.line;
        else EXPECT_NE(error.find(c.fragment), std::string::npos) << c.line << " -> " << error;
    }
    std::string line = "Timer0 1A IRQ3 T0CON HW";
    TdInterruptRecord record;
    TdBasicInterruptFactory::ParseDescription(d.context, line, record);
    EXPECT_EQ(record.vector, 0x1Au);
    EXPECT_EQ(record.level, 3);
}

TEST(TdInterruptObjects, PriorityGroupsFollowIpr) {
    Device d;
    TdInterruptRecord r;
    // The record is shared between calls and just its level changes, so a difference in priority
    // can come from nothing but the level and IPR.
    const auto make = [&](int level) {
        r.level = level;
        r.vector = 0x10;
        return TdMaskInterrupt(r, "", d.state, d.context);
    };
    d.state.Set1()[TdState::kIpr] = 0x10;  // i = 2: group 0 first
    // Levels 0 and 1 form group 0. Each is compared with levels 2 to 7, twelve pairs in all.
    for (int low = 0; low < 2; ++low)
        for (int high = 2; high < 8; ++high) EXPECT_GT(make(low).GetPriority(), make(high).GetPriority());
    d.state.Set1()[TdState::kIpr] = 0x02;  // i = 1: group 1 first
    // Level 3 is in group 1, level 6 in group 2 and level 0 in group 0, so the two checks together
    // fix the group order 1, 2, 0.
    EXPECT_GT(make(3).GetPriority(), make(6).GetPriority());
    EXPECT_GT(make(6).GetPriority(), make(0).GetPriority());
}

TEST(TdInterruptObjects, AcceptanceNeedsTheEnables) {
    Device d;
    auto timer = d.Make("Timer0");
    timer->SetPending(true);
    EXPECT_EQ(d.state.HardwarePending()[0], 1);
    EXPECT_FALSE(timer->Accept(d.core));  // IMR and SYM clear
    d.EnableAll();
    // Acceptance has two effects: the hardware flag is consumed, and the program counter is loaded
    // from the vector at 0x10. The refused attempt before it must have left the interrupt
    // acceptable.
    EXPECT_TRUE(timer->Accept(d.core));
    EXPECT_EQ(d.state.HardwarePending()[0], 0);
    EXPECT_EQ(d.state.GetPc(), 0x300);
    // ri cores look at 0xDF bit 2 only.
    Device ri;
    ri.core.Configure(CPU_CORE_SAM8XRI);
    auto t = ri.Make("Timer0");
    ri.state.Set1()[TdState::kPp] = 0x04;
    // IMR and SYM were not set on this device and the interrupt was not made pending, so Accept
    // depends here on the one enable bit.
    EXPECT_TRUE(t->Accept(ri.core));
}

TEST(TduInterruptHandler, RepeatingOrderRunsOnTheGridAndReturns) {
    Device d;
    d.EnableAll();
    TdInterruptSettings s;
    // The first occurrence is due at 100 and the interval puts the next ones at 400 and 700. The
    // hold of 1000 is longer than the interval, so a request doesn't expire before it can be
    // taken.
    s.firstActivation = s.nextActivation = 100;
    s.repeatInterval = 300;
    s.holdTime = 1000;
    EXPECT_EQ(d.handler.OrderInterrupt(d.Make("Timer0"), s), 0);
    ASSERT_EQ(d.core.Run(200, nullptr, &d.handler), TdCore::Result::Limit);
    const auto log = d.Log();
    // Triggered, Executing, Finished at least once each, in this order.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].event, TdInterruptLogRecord::Triggered);
    EXPECT_EQ(log[1].event, TdInterruptLogRecord::Executing);
    EXPECT_EQ(log[2].event, TdInterruptLogRecord::Finished);
    EXPECT_GE(log[1].cycles, 100u);
    // A repeating order stays scheduled for its next occurrence, while the executing count falls
    // back to zero once the IRET has ended the routine.
    EXPECT_EQ(d.handler.ScheduledCount(), 1u);
    EXPECT_EQ(d.handler.ExecutingCount(), 0u);
}

TEST(TduInterruptHandler, ExpiredHoldIsWithdrawnAndProbabilityZeroDrops) {
    Device d;  // interrupts stay disabled: nothing is accepted
    TdInterruptSettings s;
    s.firstActivation = s.nextActivation = 10;
    // Due at 10 and held for 20, the request lapses at about 30, well within the run of 100. Its
    // pending flag must be cleared again at that point.
    s.holdTime = 20;
    d.handler.OrderInterrupt(d.Make("Timer0"), s);
    d.core.Run(100, nullptr, &d.handler);
    auto log = d.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].event, TdInterruptLogRecord::Triggered);
    EXPECT_EQ(log[1].event, TdInterruptLogRecord::Expired);
    EXPECT_EQ(d.handler.ScheduledCount(), 1u);  // single shot stays listed
    EXPECT_EQ(d.state.HardwarePending()[0], 0);

    Device p;
    // The other settings are kept from above. With probability 0 the order leaves no log record
    // and, unlike the expired single shot, is removed from the schedule.
    s.probability = 0;
    p.handler.OrderInterrupt(p.Make("Timer0"), s);
    p.core.Run(100, nullptr, &p.handler);
    EXPECT_TRUE(p.Log().empty());
    EXPECT_EQ(p.handler.ScheduledCount() + p.handler.PendingCount(), 0u);
}

TEST(TduInterruptHandler, HigherPriorityIsTakenFirst) {
    Device d;
    d.EnableAll();
    d.state.Set1()[TdState::kIpr] = 0x02;  // group 2 (level 5) above group 0 (level 1)
    TdInterruptSettings s;
    s.firstActivation = s.nextActivation = 20;
    s.infiniteHold = true;
    // Timer0 is ordered first and both fall due at 20, so Ext can come first through its priority
    // alone, not through the order of the calls.
    d.handler.OrderInterrupt(d.Make("Timer0"), s);
    d.handler.OrderInterrupt(d.Make("Ext"), s);
    d.core.Run(50, nullptr, &d.handler);
    std::vector<std::string> executed;
    for (const auto& r : d.Log())
        if (r.event == TdInterruptLogRecord::Executing) executed.push_back(r.name);
    // Ext's request stays set (its routine never clears it), so it keeps outranking Timer0.
    ASSERT_GE(executed.size(), 2u);
    EXPECT_EQ(executed[0], "Ext");
    EXPECT_EQ(executed[1], "Ext");
    // Timer0's flag is still set: its request was triggered and is waiting behind Ext, not lost.
    EXPECT_EQ(d.state.HardwarePending()[0], 1);
}

TEST(TduInterruptHandler, OrdersFromAnotherThreadWhileRunning) {
    Device d;
    d.EnableAll();
    std::atomic<bool> done{false};
    std::thread orderer([&] {
        TdInterruptSettings s;
        s.forced = true;
        s.infiniteHold = true;
        for (int i = 0; i < 200; ++i) d.handler.OrderInterrupt(d.Make("Timer0"), s);
        done = true;
    });
    while (!done) d.core.Run(1000, nullptr, &d.handler);
    // Joining before the last run guarantees that all 200 orders have reached the handler, so the
    // run can work the schedule down to zero.
    orderer.join();
    d.core.Run(100000, nullptr, &d.handler);
    int executing = 0;
    for (const auto& r : d.Log()) executing += r.event == TdInterruptLogRecord::Executing;
    // Just a lower bound is checked, because the interleaving of the two threads changes from one
    // run to the next.
    EXPECT_GE(executing, 1);
    EXPECT_EQ(d.handler.ScheduledCount(), 0u);
}

TEST(TduInterruptHandler, LogHistoryIsBounded) {
    Device d;
    TdInterruptSettings s;
    s.forced = true;
    auto timer = d.Make("Timer0");
    // Ten rounds more than the limit make the history overflow. Cancelling in each round keeps
    // orders from piling up, and the core is not run at all.
    for (std::size_t i = 0; i < TduInterruptHandler::kLogHistory + 10; ++i) {
        s.firstActivation = s.nextActivation = 0;
        d.handler.AddInterrupt(timer, s, 0);
        d.handler.CancelAllInterrupts();
    }
    d.Log();
    // Draining doesn't empty the history: it still holds exactly kLogHistory records after Log has
    // read them.
    EXPECT_EQ(d.handler.HistorySize(), TduInterruptHandler::kLogHistory);
}

}  // namespace

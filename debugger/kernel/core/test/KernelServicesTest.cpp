// Contexts, memory image files, tasks, kit breakpoints and source text through the kit and the
// kernel table, on the fake driver's program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "debugger/kernel/core/test/FakeTarget.h"
#include "debugger/kit/DbProcFunctions.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLocationRemapper.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkRegister.h"
#include "debugger/kit/DkStatement.h"
#include "debugger/kit/DkTaskProvider.h"
#include "platform/DynamicLibrary.h"

namespace {

// Runs a kernel loaded through the kit against a fake target driver and checks both ends: what the
// kit or the kernel's function table answers, and what the driver recorded. The fixture opens the
// driver's library once more to reach the driver's own state, so a test can place the program
// counter, make the driver refuse a request or read the calls it got. Notifications arrive in a
// subscriber object declared inside a test, and a task provider or a client's remapper is likewise
// an object the test owns. One test does without the fixture, because it needs an older driver.
const std::string kDriver = std::string(FAKE_DRIVERS_DIR) + "/fake_driver_2_2.so";

// Declaring one is enough to receive codes: no test makes a registering call. It is therefore
// declared just before the step whose codes matter. The mutex guards the list because a test can
// wait here while the notification of a stop comes from another thread.
struct Codes : DkNotifySubscriber {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<std::uint32_t> seen;
    void OnNotify(std::uint32_t code) override {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(code);
        // Only a stop can make the condition of WaitForEnd true, so other codes need not wake it.
        if (code == kDkNotifyStopped) ended.notify_all();
    }
    // Swaps the list out under the lock, so that each call returns only the codes that came since
    // the one before.
    std::vector<std::uint32_t> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::uint32_t> codes;
        codes.swap(seen);
        return codes;
    }
    // Gives up after ten seconds without reporting it, so the caller has to check the target's
    // state afterwards. The condition is tested before the first wait, so a stop that came before
    // the call is not missed.
    void WaitForEnd() {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait_for(lock, std::chrono::seconds(10), [this] { return !seen.empty() && seen.back() == kDkNotifyStopped; });
    }
};

class KernelServices : public testing::Test {
protected:
    // The order is fixed: kernel, processor description and driver have to be loaded before a
    // session can start, and the code zone is looked up by name once the session runs.
    void SetUp() override {
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(kDriver.c_str()), 0);
        std::string error;
        // Loading a library that the process already holds gives the same image, not a copy. The
        // pointer fetched from it is thus the state that the kernel's driver works on.
        module_ = platform::DynamicLibrary::Load(kDriver, error);
        ASSERT_TRUE(module_) << error;
        target_ = module_->EntryAs<FakeTargetEntry>("FakeTargetOf", error)();
        const char* args[] = {"--core", "sam8", "-d", "sim"};
        ASSERT_EQ(DkStartSession(4, args, nullptr), 0);
        ASSERT_EQ(DkSessionStarted(), 0);
        ASSERT_TRUE(DkZone::Find("Code", code_));
        *target_ = FakeTarget{};
        // These values are set after the whole state has been replaced with a fresh one, which
        // would otherwise wipe them. The zone's id comes from the loaded processor description and
        // so cannot be a default.
        target_->codeZone = code_.GetId();
        target_->pc = 0x100;
        target_->idleAt = 0x400;
        kernel_ = DkKernelTable();
        // The process id keeps test runs that go on at the same time out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("kernelservices-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    // The session ends before the kernel is unloaded. A failed assertion returns at once, so the
    // folder then stays on disk.
    void TearDown() override {
        ASSERT_EQ(DkExit(), 0);
        ASSERT_EQ(DkUnloadKernel(), 0);
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    std::unique_ptr<platform::DynamicLibrary> module_;
    FakeTarget* target_ = nullptr;
    DkZone code_;
    const DkKernelFunctions_1* kernel_ = nullptr;
    std::filesystem::path dir_;
};

TEST_F(KernelServices, ContextsSeeTheTargetAndAnnounceTheirSelection) {
    DkContextHandle* context = kernel_->NewContext(0, nullptr);
    ASSERT_NE(context, nullptr);
    // Equality goes by what the contexts stand for, not by the handle: a context made for client 0
    // without data equals the current one.
    EXPECT_EQ(kernel_->ContextsEqual(context, kernel_->GetCurrentContext()), 1u);
    // No client has the handle 99. The data pointer is not a valid address, so the refusal has to
    // come without reading through it.
    EXPECT_EQ(kernel_->NewContext(99, reinterpret_cast<void*>(1)), nullptr);
    DkLocationRecord pc;
    ASSERT_EQ(kernel_->GetContextLocation(context, &pc), 0u);
    EXPECT_EQ(pc.address, 0x100u);
    EXPECT_EQ(kernel_->GetCallerContext(kernel_->GetGlobalContext()), nullptr);  // the outermost frame
    // Starts at 1 so that the 0 expected below proves that the call wrote it.
    std::uint32_t count = 1;
    DkSourcePositionRecord* ranges = nullptr;
    EXPECT_EQ(kernel_->GetContextSourceRanges(context, &count, &ranges), 0u);  // no statements here
    EXPECT_EQ(count, 0u);

    Codes codes;
    EXPECT_EQ(kernel_->SetCurrentContext(context), 0u);
    EXPECT_EQ(kernel_->SetStopContext(context), 0u);
    // The order counts as well as the codes: 16 comes ahead of 4 for the current context and again
    // ahead of 5 for the stop context.
    EXPECT_EQ(codes.Take(), (std::vector<std::uint32_t>{16, 4, 16, 5}));
    // Raw memory through a context's remapper reaches the target.
    const std::uint8_t bytes[] = {0x12, 0x34};
    std::uint8_t back[2] = {};
    const DkLocationRecord at{code_.GetId(), 0, 0x300};
    ASSERT_EQ(kernel_->RemapWriteMemory(kernel_->ContextRemapperId(context), &at, 2, bytes, nullptr), 0u);
    ASSERT_EQ(kernel_->RemapReadMemory(kernel_->ContextRemapperId(context), &at, 2, back, nullptr), 0u);
    // The second byte, at 0x301, shows that the count of 2 was carried both ways.
    EXPECT_EQ(back[1], 0x34);
    kernel_->FreeContext(context);
}

TEST_F(KernelServices, QueriesWithoutAnObjectAnswerNothing) {
    EXPECT_EQ(kernel_->SymbolScopeFlag(nullptr), 0u);
    // A context without a statement of the program's source uses no names.
    DkContextHandle* context = kernel_->GetGlobalContext();
    // An empty result is still a list that the caller has to free; only a null context gives a
    // null pointer.
    DkAutoExpressionList* list = kernel_->NewAutoExpressionList(context);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0u);
    kernel_->FreeMemory(list);
    EXPECT_EQ(kernel_->NewAutoExpressionList(nullptr), nullptr);
}

TEST_F(KernelServices, CycleRegistersAndTheStackPointerThroughTheDescriptor) {
    DcLocation timer;
    // The register's name is resolved to a location, and from there on it is read and written like
    // memory, here as one element of 64 bits.
    ASSERT_TRUE(DkRegister::LocationOf("CCTIMER1", timer));
    const std::uint64_t hundred = 100;
    std::uint8_t status[1];
    ASSERT_EQ(DkWriteMemory64(timer, 1, &hundred, 64, status), 0);
    std::uint64_t value = 0;
    ASSERT_EQ(DkReadMemory64(timer, 1, &value, 64, status), 0);
    EXPECT_EQ(value, 100u);
    DcLocation counter;
    ASSERT_TRUE(DkRegister::LocationOf("CYCLECOUNTER", counter));
    ASSERT_EQ(DkReadMemory64(counter, 1, &value, 64, status), 0);
    EXPECT_GT(value, 0xffffffffull);  // the fake driver's counter needs all 64 bits
    // The cycle counter can be read but refuses a write, unlike the timer above.
    EXPECT_EQ(DkWriteMemory64(counter, 1, &hundred, 64, status), 0xffff);
}

TEST_F(KernelServices, MemoryImagesThroughTheKernel) {
    DkMemoryImageFormat formats[8];
    // The result is the number of entries filled in, so the caller compares it with the size of
    // its array.
    EXPECT_EQ(kernel_->GetMemoryImageFormat(formats, 8, 0), 5u);
    EXPECT_STREQ(formats[2].name, "motorola-s19");
    DkMemoryImageFormat few[3];
    EXPECT_EQ(kernel_->GetMemoryImageFormat(few, 3, 0), 3u);  // as many as fit

    const std::uint8_t program[] = {0xE6, 0x20, 0x55, 0xF6, 0x01, 0x00};
    std::uint8_t status[6];
    ASSERT_EQ(DkWriteMemory8(DcLocation(code_, 0x200), 6, program, 8, status), 0);
    // The end address is included: 0x200 to 0x205 are the six bytes of the program.
    const DkLocationRecord start{code_.GetId(), 0, 0x200}, end{code_.GetId(), 0, 0x205};
    ASSERT_EQ(kernel_->SaveMemory(&start, &end, "intel-extended", Path("image.hex").c_str(), nullptr), 0u);
    // Overwrites the program, so that the comparison below can only succeed if the file brings it
    // back.
    const std::uint8_t nops[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(DkWriteMemory8(DcLocation(code_, 0x200), 6, nops, 8, status), 0);
    Codes codes;
    // Only the zone is passed; the addresses come from the records of the file.
    ASSERT_EQ(kernel_->RestoreMemory(code_.GetId(), Path("image.hex").c_str(), nullptr), 0u);
    std::uint8_t back[6];
    ASSERT_EQ(DkReadMemory8(DcLocation(code_, 0x200), 6, back, 8, status), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 6), std::vector<std::uint8_t>(program, program + 6));
    const std::vector<std::uint32_t> seen = codes.Take();
    // Searches instead of comparing the whole list, as a successful load may send other codes too.
    // The failed load below has to send this one alone.
    EXPECT_NE(std::find(seen.begin(), seen.end(), kDkNotifyFlush), seen.end());
    // A failed load is followed by the forced refresh as well.
    EXPECT_EQ(kernel_->RestoreMemory(code_.GetId(), Path("missing.hex").c_str(), nullptr), 0xffffu);
    EXPECT_EQ(codes.Take(), std::vector<std::uint32_t>{kDkNotifyFlush});
}

struct Tasks : DkTaskProvider {
    std::uint16_t GetTasks(std::vector<std::uint32_t>& tasks) override {
        tasks = {7, 9};
        return 0;
    }
    void GetTaskName(std::string& name, std::uint32_t task) override {
        // Longer than the kernel's buffer on purpose: of the 600 characters 511 come back, which
        // leaves room for the terminator.
        name = task == 7 ? "idle" : std::string(600, 'x');
    }
    std::uint32_t GetCurrentTask() override { return 9; }
    bool TestTask(std::uint32_t task) override { return task == 9; }
};

TEST_F(KernelServices, TasksComeFromTheOneProvider) {
    std::vector<std::uint32_t> tasks{1};
    // Without a provider the query fails and leaves the caller's vector as it was, hence the 1 put
    // in beforehand.
    EXPECT_EQ(DkGetTasks(tasks), 0xffff);
    EXPECT_EQ(tasks, std::vector<std::uint32_t>{1});
    EXPECT_EQ(DkGetTaskName(7), "<No task>");
    // With no provider any task passes this test, here 7. Once the provider exists its own answer
    // counts, and 7 fails because only 9 is accepted.
    EXPECT_TRUE(DkTaskTest(7));
    EXPECT_EQ(DkGetCurrentTask(), 0u);
    {
        Tasks provider;
        ASSERT_EQ(DkGetTasks(tasks), 0);
        EXPECT_EQ(tasks, (std::vector<std::uint32_t>{7, 9}));
        EXPECT_EQ(DkGetTaskName(7), "idle");
        EXPECT_EQ(DkGetTaskName(9).size(), 511u);  // cut to the kernel's buffer, not past it
        EXPECT_EQ(DkGetCurrentTask(), 9u);
        EXPECT_FALSE(DkTaskTest(7));
    }
    // The provider went out of scope above, and its destruction alone brings back the answers
    // given without one.
    EXPECT_EQ(DkGetTaskName(7), "<No task>");
}

TEST_F(KernelServices, KitBreakpointsStopTheTargetAndComeOutAgain) {
    EXPECT_TRUE(DkIsValidBreakKind(4));
    EXPECT_FALSE(DkIsValidBreakKind(0));
    EXPECT_FALSE(DkIsValidBreakKind(5));

    Codes codes;
    DkBreakpoint none;
    // A breakpoint without a kind cannot be set, but the object still appears in the list of
    // breakpoints further down.
    EXPECT_EQ(none.Set(), 0xffff);  // no kind yet
    DkBreakpoint code(DcLocation(code_, 0x180), kDkBreakpointCode);
    code.SetName("at 0x180");
    ASSERT_EQ(code.Set(), 0);
    EXPECT_TRUE(code.IsSet());
    // A breakpoint that is set cannot be moved: the call fails and the location stays 0x180.
    EXPECT_EQ(code.SetLocation(DcLocation(code_, 0x190)), 0xffff);
    EXPECT_EQ(code.GetLocation().GetAddress(), 0x180u);
    ASSERT_EQ(target_->breaks.size(), 1u);
    EXPECT_EQ(target_->breaks.begin()->second.text, "at 0x180");
    ASSERT_EQ(DkGo(), 0);
    codes.WaitForEnd();
    EXPECT_EQ(target_->pc, 0x180u);

    // An access breakpoint whose write half is refused leaves nothing behind.
    DkBreakpoint access(DcLocation(code_, 0x20), kDkBreakpointAccess);
    // An access breakpoint takes two in the driver, one for reading and one for writing. When the
    // second is refused the first has to be taken back, so the count stays at 1.
    target_->refuseKind = kDkBreakWrite;
    EXPECT_EQ(access.Set(), 0xffff);
    EXPECT_FALSE(access.IsSet());
    EXPECT_EQ(target_->breaks.size(), 1u);
    target_->refuseKind = -1;
    ASSERT_EQ(access.Set(), 0);
    // The code breakpoint plus the two halves of the access breakpoint.
    EXPECT_EQ(target_->breaks.size(), 3u);
    std::vector<DkBreakpoint*> all;
    DkGetBreakpoints(all);
    // The list holds the test's own objects in the order of their construction, whether set or
    // not.
    EXPECT_EQ(all, (std::vector<DkBreakpoint*>{&none, &code, &access}));
    access.Remove();
    code.Remove();
    EXPECT_TRUE(target_->breaks.empty());

    // The target goes on from 0x180 with no breakpoint of the test left, so only the given
    // location can stop it at 0x1A0.
    ASSERT_EQ(DkGoToLocation(DcLocation(code_, 0x1A0)), 0);
    codes.WaitForEnd();
    EXPECT_EQ(target_->pc, 0x1A0u);
}

TEST_F(KernelServices, SourceTextByLinesAndColumns) {
    // Binary mode keeps the line end a single byte, and the temporary stream closes the file at
    // the end of the statement, before anything reads it. The last line has no line end.
    std::ofstream(Path("two.c"), std::ios::binary) << "ab\ncd";
    const std::string file = Path("two.c");
    struct Case {
        DkSourcePosition start, end;
        bool wholeLines;
        const char* text;
        std::uint32_t lines;
    };
    const Case cases[] = {
        {{file, 1, 1}, {file, 2, 1}, true, "ab\ncd", 2},
        {{file, 1, 2}, {file, 2, 1}, false, "b\nc", 2},
        {{file, 1, 1}, {file, 1, 1}, true, "ab", 1},
        {{file, 3, 1}, {file, 3, 1}, true, "", 1},  // beyond the last line
    };
    for (const Case& c : cases) {
        std::string text;
        const DkSourceRange range(c.start, c.end);
        EXPECT_EQ(c.wholeLines ? range.GetLines(text) : range.GetText(text), c.lines);
        EXPECT_EQ(text, c.text);
    }
    // Positions order by line and column; the file takes part in equality only.
    EXPECT_FALSE(DkSourcePosition("a.c", 3, 4) < DkSourcePosition("b.c", 3, 4));
    // Neither position is less than the other, yet they differ. A container ordered by the
    // less-than operator would take them for the same key, so positions of several files cannot
    // share one.
    EXPECT_NE(DkSourcePosition("a.c", 3, 4), DkSourcePosition("b.c", 3, 4));
    std::vector<DkStatement> none;
    EXPECT_EQ(DkStatement::ListAtSource(DkSourcePosition(file, 1, 1), none), 0xffff);  // no debug information knows it
    EXPECT_TRUE(none.empty());
}

}  // namespace

namespace {

TEST_F(KernelServices, RegisterGroupsLocationsAndStacksComeFromTheDescriptor) {
    const std::uint32_t members = kernel_->GetGroupMemberCount();
    ASSERT_GT(members, 8u);
    // Room for seven characters and the terminator.
    char group[8];
    const DkRegisterInfo* member = nullptr;
    ASSERT_EQ(kernel_->GetRegisterGroupEntry(0, sizeof group, group, &member), 0u);
    EXPECT_STREQ(group, "Working");  // "Working Registers", cut to the buffer
    ASSERT_NE(member, nullptr);
    EXPECT_STREQ(member->name, "RR0");
    // Entries count from 0, so the member count itself is the first index that fails.
    EXPECT_EQ(kernel_->GetRegisterGroupEntry(members, sizeof group, group, &member), 0xffffu);

    DkZone bank0, page;
    ASSERT_TRUE(DkZone::Find("Bank0", bank0));
    ASSERT_TRUE(DkZone::Find("Page", page));
    DkLocationRecord out;
    const DkLocationRecord inCode{code_.GetId(), 0, 0x1234};
    // This call answers 1 for a conversion and 0 for none, the reverse of the status codes around
    // it. A location already in the wanted zone comes back unchanged.
    EXPECT_EQ(kernel_->ConvertLocation(&inCode, code_.GetId(), &out), 1u);
    EXPECT_EQ(out.address, 0x1234u);
    EXPECT_EQ(kernel_->ConvertLocation(&inCode, bank0.GetId(), &out), 0u);

    DkRegisterInfo sp;
    ASSERT_EQ(kernel_->FindRegisterByName("SPL", &sp, 0), 0u);
    // Turns the register's location into the memory location that the descriptor gives for it;
    // here too 1 means success.
    ASSERT_EQ(kernel_->NormalizeLocation(kernel_->GetGlobalContext(), &sp.location, &out), 1);
    EXPECT_EQ(out.zone, sp.memoryLocation.zone);
    EXPECT_EQ(out.address, sp.memoryLocation.address);

    std::uint32_t zone = 0;
    // The zone comes back twice, as the result and through the pointer. The second argument picks
    // code with 1 and the page with 0.
    EXPECT_EQ(kernel_->GetPointerZone(&zone, 1), code_.GetId());
    EXPECT_EQ(zone, code_.GetId());
    EXPECT_EQ(kernel_->GetPointerZone(&zone, 0), page.GetId());

    // The 8-bit stack pointer at Bank0 0xD9, as the global context sees it.
    const std::uint8_t spValue = 0x42;
    std::uint8_t status[1];
    ASSERT_EQ(DkWriteMemory8(DcLocation(bank0, 0xD9), 1, &spValue, 8, status), 0);
    DkLocationRecord pointer;
    ASSERT_EQ(kernel_->ReadPointer(0, &pointer, kernel_->GetGlobalContext()), 0u);
    EXPECT_EQ(pointer.zone, page.GetId());
    EXPECT_EQ(pointer.address, 0x42u);
    // 0 is the empty stack at the top of the page, one past its last byte.
    const std::uint8_t top = 0;
    ASSERT_EQ(DkWriteMemory8(DcLocation(bank0, 0xD9), 1, &top, 8, status), 0);
    ASSERT_EQ(kernel_->ReadPointer(0, &pointer, kernel_->GetGlobalContext()), 0u);
    EXPECT_EQ(pointer.address, 0x100u);

    // Without an application there is no stack segment and no $$Base/$$Limit symbol.
    std::uint32_t count = 0;
    DbStackRecord stacks[3];
    EXPECT_EQ(kernel_->GetStackInfo(&count, stacks), 0u);
    EXPECT_EQ(count, 0u);
}

TEST_F(KernelServices, MetaDataRefreshesAfterAClearAndReachesNewerDriversOnly) {
    Codes codes;
    ASSERT_EQ(kernel_->ClearMetaData(1), 0u);
    EXPECT_EQ(codes.Take(), std::vector<std::uint32_t>{kDkNotifyRefresh});
    kernel_->HoldNotifications(1);
    // The clear itself is not held back, only its notification.
    ASSERT_EQ(kernel_->ClearMetaData(2), 0u);
    EXPECT_TRUE(codes.Take().empty());  // the refresh waits for the release
    kernel_->HoldNotifications(0);
    EXPECT_EQ(codes.Take(), std::vector<std::uint32_t>{kDkNotifyRefresh});
    // The driver's status is returned unchanged, and a clear that failed sends no refresh.
    target_->metaStatus = 5;
    EXPECT_EQ(kernel_->ClearMetaData(1), 5u);
    EXPECT_TRUE(codes.Take().empty());
    EXPECT_EQ(kernel_->HasMetaData(1), 1u);
    EXPECT_EQ(kernel_->SaveMetaData(1, "c.dat"), 0u);
    EXPECT_EQ(kernel_->LoadMetaData(2, "d.dat"), 0u);
    // All three clears are recorded: the held one and the failed one reached the driver too.
    EXPECT_EQ(target_->metaCalls,
              (std::vector<std::string>{"Clear 1", "Clear 2", "Clear 1", "Has 1", "Save 1 c.dat", "Load 2 d.dat"}));
}

// No session is started, as the calls need only the loaded driver. Its table ends before the slots
// for these functions, so the kernel has to answer by itself: nothing there for the query, failure
// for saving and loading.
TEST(KernelOlderDriver, MetaDataSlotsPastTheOldTableAreNotCalled) {
    const std::string driver = std::string(FAKE_DRIVERS_DIR) + "/fake_driver_1_9.so";
    ASSERT_EQ(DkInit(KERNEL_PATH), 0);
    ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
    ASSERT_EQ(DkLoadDriver(driver.c_str()), 0);
    std::string error;
    auto module = platform::DynamicLibrary::Load(driver, error);
    ASSERT_TRUE(module) << error;
    FakeTarget* target = module->EntryAs<FakeTargetEntry>("FakeTargetOf", error)();
    const DkKernelFunctions_1* kernel = DkKernelTable();
    EXPECT_EQ(kernel->HasMetaData(1), 0u);
    EXPECT_EQ(kernel->SaveMetaData(1, "c.dat"), 0xffffu);
    EXPECT_EQ(kernel->LoadMetaData(1, "c.dat"), 0xffffu);
    EXPECT_TRUE(target->metaCalls.empty());
    ASSERT_EQ(DkExit(), 0);
    ASSERT_EQ(DkUnloadKernel(), 0);
}

// A trace browser's recorded state: memory and a program counter of the client's own.
struct Recorded : DkLocationRemapper {
    std::uint32_t reads = 0;
    std::uint16_t Read(const DcLocation& at, std::uint32_t count, std::uint8_t* buffer, std::uint8_t* status) override {
        ++reads;
        // Each byte is the low byte of its own address, so a value read shows where its bytes came
        // from and in which order.
        for (std::uint32_t i = 0; i < count; ++i) buffer[i] = static_cast<std::uint8_t>(at.GetAddress() + i);
        // The caller may pass no status array.
        if (status) std::fill(status, status + count, 0);
        return 0;
    }
    std::uint16_t Write(const DcLocation&, std::uint32_t, const std::uint8_t*, std::uint8_t*) override { return 0xffff; }
    std::uint16_t GetLocation(DcLocation& at) override {
        at = DcLocation(DkZone(2), 0x777);
        return 0;
    }
    std::uint16_t SetLocation(const DcLocation&) override { return 0xffff; }
    bool Query() override { return true; }
};

TEST_F(KernelServices, AClientRemapperSuppliesTheMemoryOfItsContext) {
    Recorded recorded;
    // The kernel calls back into this object through the context, so it has to outlive the
    // context, which is freed before the test ends.
    DkContextHandle* context = kernel_->NewContext(DkClientHandle(), &recorded);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(kernel_->ContextsEqual(context, kernel_->GetCurrentContext()), 0u);
    DkLocationRecord pc;
    ASSERT_EQ(kernel_->GetContextLocation(context, &pc), 0u);
    // The location is the client's, not the 0x100 at which the fake target stands.
    EXPECT_EQ(pc.address, 0x777u);
    EXPECT_EQ(kernel_->ContextQuery(context), 1u);
    // A typed read goes through the processor descriptor to the client, once per raw read.
    std::uint16_t word = 0;
    std::uint8_t status[1];
    const DkLocationRecord at{code_.GetId(), 0, 0x10};
    ASSERT_EQ(kernel_->ReadMemory16(kernel_->ContextRemapperId(context), &at, 1, &word, 16, status), 0u);
    // The bytes 0x10 and 0x11 are joined with the lower address as the high byte; the other order
    // would give 0x1110.
    EXPECT_EQ(word, 0x1011);
    EXPECT_EQ(recorded.reads, 1u);
    EXPECT_EQ(kernel_->GetCallerContext(context), nullptr);
    kernel_->FreeContext(context);
}

}  // namespace

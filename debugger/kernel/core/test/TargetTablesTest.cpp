// The debug-information model's views of the driver and processor tables against the tables the
// real libraries export: every slot the model names sits where the library has it, with the
// library's records, and answers through the view what it answers through the library's own type.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kit/DbDriverFunctions.h"
#include "debugger/kit/DbProcFunctions.h"
#include "debugger/kit/DkKernelFunctions.h"
#include "platform/DynamicLibrary.h"

namespace {

// A member of the model's view stands where the producer's member stands, with its size.
#define SAME_MEMBER(view, member, producer, producerMember)                                         \
    static_assert(offsetof(view, member) == offsetof(producer, producerMember), #member " moved"); \
    static_assert(sizeof(view::member) == sizeof(producer::producerMember), #member " has another size")
// These checks run at compile time, so a slot that moves in either header stops the build before a
// test can call through the wrong pointer. They compare offset and size only; whether the two
// signatures agree shows in the calls below.
SAME_MEMBER(DuDriverTable, ReadMemory, DbDriverFunctions_1, ReadMemory);
SAME_MEMBER(DuDriverTable, WriteMemory, DbDriverFunctions_1, WriteMemory);
SAME_MEMBER(DuDriverTable, BeginDownload, DbDriverFunctions_1, BeginDownload);
SAME_MEMBER(DuDriverTable, CheckModule, DbDriverFunctions_1, CheckModule);
SAME_MEMBER(DuDriverTable, EndDownload, DbDriverFunctions_1, EndDownload);
SAME_MEMBER(DuDriverTable, GetPc, DbDriverFunctions_1, GetPc);
SAME_MEMBER(DuDriverTable, SetPc, DbDriverFunctions_1, SetPc);
SAME_MEMBER(DuProcessorTable, CheckModule, DbProcFunctions_1, CheckModule);
SAME_MEMBER(DuProcessorTable, GetZoneCount, DbProcFunctions_1, GetZoneCount);
SAME_MEMBER(DuProcessorTable, GetZoneInfo, DbProcFunctions_1, GetZoneInfo);
SAME_MEMBER(DuProcessorTable, GetRegisterCount, DbProcFunctions_1, GetRegisterCount);
SAME_MEMBER(DuProcessorTable, GetRegisterInfo, DbProcFunctions_1, GetRegisterInfo);
SAME_MEMBER(DuProcessorTable, FindRegisterByName, DbProcFunctions_1, FindRegisterByName);
// The library's header calls this slot Reserved15 while the view gives it a name. The processor
// test calls it through the view and expects a null answer.
SAME_MEMBER(DuProcessorTable, CfiRegisterDescription, DbProcFunctions_1, Reserved15);
SAME_MEMBER(DuProcessorTable, IsValidLocation, DbProcFunctions_1, IsValidLocation);
SAME_MEMBER(DuProcessorTable, IsSameLocation, DbProcFunctions_1, IsSameLocation);
SAME_MEMBER(DuProcessorTable, IsLocationBefore, DbProcFunctions_1, IsLocationBefore);
SAME_MEMBER(DuProcessorTable, ConvertLocation, DbProcFunctions_1, ConvertLocation);
SAME_MEMBER(DuProcessorTable, FormatLocation, DbProcFunctions_1, FormatLocation);
SAME_MEMBER(DuProcessorTable, FormatRegisterName, DbProcFunctions_1, FormatRegisterName);
SAME_MEMBER(DuProcessorTable, MemoryKindToLocation, DbProcFunctions_1, MemoryKindToLocation);
SAME_MEMBER(DuProcessorTable, GetPointerZone, DbProcFunctions_1, GetPointerZone);
SAME_MEMBER(DuProcessorTable, FindRegisterLocation, DbProcFunctions_1, FindRegisterLocation);
SAME_MEMBER(DuProcessorTable, ReadMemory8, DbProcFunctions_1, ReadMemory8);
SAME_MEMBER(DuProcessorTable, WriteMemory64, DbProcFunctions_1, WriteMemory64);
SAME_MEMBER(DuProcessorTable, ValueToTargetBytes, DbProcFunctions_1, ValueToTargetBytes);
SAME_MEMBER(DuProcessorTable, TargetBytesToValue, DbProcFunctions_1, TargetBytesToValue);
SAME_MEMBER(DuProcessorTable, GetBasicType, DbProcFunctions_1, GetBasicType);
SAME_MEMBER(DuProcessorTable, ReadTypedValue, DbProcFunctions_1, ReadTypedValue);
SAME_MEMBER(DuProcessorTable, WriteTypedValue, DbProcFunctions_1, WriteTypedValue);
SAME_MEMBER(DuProcessorTable, CopyValueToBuffer, DbProcFunctions_1, CopyValueToBuffer);
SAME_MEMBER(DuProcessorTable, CopyValueFromBuffer, DbProcFunctions_1, CopyValueFromBuffer);
SAME_MEMBER(DuProcessorTable, MakePointerValue, DbProcFunctions_1, MakePointerValue);
// The two sides name this slot differently, so the pairing rests on position alone.
SAME_MEMBER(DuProcessorTable, GetMemInfo, DbProcFunctions_1, GetDefaultPointerTypes);
// From here on the pairs are records that travel through the slots by pointer. The library fills
// them in place, so a field at another offset would be read as a different value without any
// error.
SAME_MEMBER(DcLocation, zone, DkLocationRecord, zone);
SAME_MEMBER(DcLocation, address, DkLocationRecord, address);
SAME_MEMBER(DbZoneInfo, name, DkZoneInfo, name);
SAME_MEMBER(DbZoneInfo, lastAddress, DkZoneInfo, end);
SAME_MEMBER(DbZoneInfo, unitBits, DkZoneInfo, unitWidth);
SAME_MEMBER(DbRegisterInfo, memoryLocation, DkRegisterInfo, memoryLocation);
SAME_MEMBER(DbRegisterInfo, typeCode, DkRegisterInfo, typeCode);
SAME_MEMBER(DbRegisterInfo, bitMask, DkRegisterInfo, bitMask);
SAME_MEMBER(DbMemInfo, defaultCode, DbPointerDefaults, code);
SAME_MEMBER(DbMemInfo, rows, DbPointerDefaults, attributes);
SAME_MEMBER(DbMemInfoRow, code, DbMemoryAttribute, code);
SAME_MEMBER(DbMemInfoRow, flag, DbMemoryAttribute, sizeClass);
#undef SAME_MEMBER
// Whole sizes matter beyond the single fields. The library writes its own record into storage the
// caller declared with the view's type, so a smaller view would be overrun, and memory rows are
// indexed as an array, where the size sets the step from one row to the next.
static_assert(sizeof(DbZoneInfo) == sizeof(DkZoneInfo) && sizeof(DbRegisterInfo) == sizeof(DkRegisterInfo) &&
              sizeof(DbMemInfoRow) == sizeof(DbMemoryAttribute) && sizeof(DcLocation) == sizeof(DkLocationRecord));

// Loads the library, looks up its entry function and calls it for the table. A library that does
// not load and an entry that is not found both give null, and the error text is dropped. The
// handle goes to `module` so that it outlives this call, because the table points to functions of
// that library.
template <typename Table>
const Table* TableOf(const char* path, const char* entry, std::unique_ptr<platform::DynamicLibrary>& module) {
    std::string error;
    module = platform::DynamicLibrary::Load(path, error);
    if (!module) return nullptr;
    auto function = module->EntryAs<const Table*()>(entry, error);
    return function ? function() : nullptr;
}

// The kernel binds both libraries and starts a session, so that their tables answer; the test
// then reads the same tables through both types.
class TargetTables : public testing::Test {
protected:
    // The order matters: the kernel is initialised, given the processor and the driver, and
    // started before either table is fetched. A failing ASSERT ends SetUp, and gtest then skips
    // the test body.
    void SetUp() override {
        kernel_ = TableOf<DkKernelFunctions_1>(KERNEL_PATH, kDkKernelEntryName, kernelModule_);
        ASSERT_NE(kernel_, nullptr);
        ASSERT_EQ(kernel_->Init(), 0u);
        ASSERT_EQ(kernel_->LoadProcessor(COREDESC_PATH), 0u);
        ASSERT_EQ(kernel_->LoadDriver(MIMICDRV_PATH), 0u);
        const char* args[] = {"--core", "sam8", "-d", "sim", "-B"};
        // The 5 is the number of entries in `args` and has to change together with the list.
        ASSERT_EQ(kernel_->StartSession(5, args, nullptr), 0u);
        // These are the paths the kernel was given above. The tests depend on reaching the same
        // loaded instances, since a separate copy would know nothing of the session.
        proc_ = TableOf<DbProcFunctions_1>(COREDESC_PATH, kDbProcEntryName, procModule_);
        driver_ = TableOf<DbDriverFunctions_1>(MIMICDRV_PATH, kDbDriverEntryName, driverModule_);
        ASSERT_TRUE(proc_ && driver_);
        // The casts convert nothing: view and table are one address read through two types. They
        // hold only as long as the layout checks at the top do.
        procView_ = reinterpret_cast<const DuProcessorTable*>(proc_);
        driverView_ = reinterpret_cast<const DuDriverTable*>(driver_);
    }
    // gtest calls this before it destroys the fixture, so the library handles below are still held
    // while the session ends.
    void TearDown() override { kernel_->EndSession(); }

    // Members are destroyed in reverse order, so the driver and processor handles go before the
    // kernel's.
    std::unique_ptr<platform::DynamicLibrary> kernelModule_, procModule_, driverModule_;
    const DkKernelFunctions_1* kernel_ = nullptr;
    const DbProcFunctions_1* proc_ = nullptr;
    const DbDriverFunctions_1* driver_ = nullptr;
    const DuProcessorTable* procView_ = nullptr;
    const DuDriverTable* driverView_ = nullptr;
};

// Zones, the register count and the pointer zone are asked through both types and compared with
// each other. The remaining calls go through the view and are held against fixed answers of the
// sam8 core.
TEST_F(TargetTables, TheProcessorAnswersTheModelsViewAsItsOwn) {
    const std::int32_t zones = procView_->GetZoneCount();
    // The view declares the count signed and the library's type has it unsigned, hence the cast.
    ASSERT_EQ(static_cast<std::uint32_t>(zones), proc_->GetZoneCount());
    // A lower bound also keeps the loop below from passing without having compared anything.
    ASSERT_GT(zones, 3);
    for (std::int32_t i = 0; i < zones; ++i) {
        DbZoneInfo seen;
        DkZoneInfo own;
        ASSERT_EQ(procView_->GetZoneInfo(i, &seen), 0);
        ASSERT_EQ(proc_->GetZoneInfo(i, &own), 0u);
        EXPECT_EQ(seen.zone, own.id);
        EXPECT_STREQ(seen.name, own.name);
        EXPECT_EQ(seen.firstAddress, own.start);
        EXPECT_EQ(seen.lastAddress, own.end);
        EXPECT_EQ(seen.unitBits, own.unitWidth);
    }
    DbRegisterInfo reg;
    ASSERT_EQ(procView_->FindRegisterByName("SPL", &reg, 0), 0);
    EXPECT_STREQ(reg.name, "SPL");
    DbRegisterInfo byIndex;
    // The address in the register's `location` serves as its index here, so looking it up by index
    // has to lead back to the same memory location.
    ASSERT_EQ(procView_->GetRegisterInfo(static_cast<std::uint32_t>(reg.location.address), &byIndex), 0);
    EXPECT_EQ(byIndex.memoryLocation.zone, reg.memoryLocation.zone);
    EXPECT_EQ(byIndex.memoryLocation.address, reg.memoryLocation.address);
    EXPECT_EQ(procView_->GetRegisterCount(), static_cast<std::int32_t>(proc_->GetRegisterCount()));
    EXPECT_EQ(procView_->CfiRegisterDescription(), nullptr);

    // Memory type 3 is register memory: above 255 it lies in bank 1.
    DcLocation bank1;
    // Bank 0 takes the offsets 0 to 0xFF, so 0x1FF less 0x100 leaves address 0xFF in bank 1.
    ASSERT_EQ(procView_->MemoryKindToLocation(3, 0x1FF, &bank1), 0);
    EXPECT_EQ(bank1.address, 0xFFu);
    // Kind 5 has no location. Only the low 16 bits of the answer are compared, and they must all
    // be set. The checks after this one go on using `bank1`, so the refused call must leave it
    // usable.
    EXPECT_EQ(procView_->MemoryKindToLocation(5, 0, &bank1) & 0xFFFF, 0xFFFF);
    // The location questions and ConvertLocation answer 1 for yes, unlike the calls around them,
    // where 0 means success.
    EXPECT_EQ(procView_->IsValidLocation(&bank1), 1);
    DcLocation same = bank1;
    EXPECT_EQ(procView_->IsSameLocation(&bank1, &same), 1);
    // One past 0xFF in the same zone, the closest address that still has to count as later.
    same.address = 0x100;
    EXPECT_EQ(procView_->IsLocationBefore(&bank1, &same), 1);
    DcLocation converted;
    // Converting to the zone the location already has must succeed and change nothing.
    EXPECT_EQ(procView_->ConvertLocation(&bank1, bank1.zone, &converted), 1);
    EXPECT_EQ(converted.zone, bank1.zone);
    EXPECT_EQ(converted.address, bank1.address);
    // Six bytes hold five characters and the terminator, while the full text has eleven
    // characters. Cutting it still counts as success.
    char text[6];
    ASSERT_EQ(procView_->FormatLocation(&bank1, 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "Bank1");  // "Bank1: 0xFF", cut to the buffer
    // With no names the list may be null. `text` still holds "Bank1" from the call before, so the
    // empty result shows that a terminator was really written.
    ASSERT_EQ(procView_->FormatRegisterName(nullptr, 0, sizeof text, text), 0);
    EXPECT_STREQ(text, "");
    const char* pair[] = {"R2", "R3"};
    char joined[16];
    // Each name comes out with an R in front, and the names are joined by a comma and a space.
    ASSERT_EQ(procView_->FormatRegisterName(pair, 2, sizeof joined, joined), 0);
    EXPECT_STREQ(joined, "RR2, RR3");
    std::uint32_t zone = 0;
    procView_->GetPointerZone(&zone, 1);
    std::uint32_t ownZone = 0;
    proc_->GetPointerZone(&ownZone, 1);
    EXPECT_EQ(zone, ownZone);

    std::uint8_t bytes[4] = {};
    ASSERT_EQ(procView_->ValueToTargetBytes(0, 0x12345678, 4, bytes), 0);
    EXPECT_EQ(bytes[0], 0x12);  // big-endian target
    std::uint64_t value = 0;
    // Only the first three of the four bytes 12 34 56 78 are taken, so the result is 0x123456 and
    // not a shifted four-byte value.
    ASSERT_EQ(procView_->TargetBytesToValue(0, bytes, 3, &value), 0);
    EXPECT_EQ(value, 0x123456u);

    // Typed memory through the global context's remapper, written through one type and read
    // back through the other.
    void* global = kernel_->ContextRemapperId(kernel_->GetGlobalContext());
    DcLocation at;
    ASSERT_EQ(procView_->MemoryKindToLocation(14, 0x40, &at), 0);  // a byte of the register page
    const std::uint16_t word = 0xBEEF;
    std::uint8_t status[1];
    // The view types the remapper as DuRemapper, while the library's own type takes the untyped
    // pointer, as the read further down shows.
    ASSERT_EQ(procView_->WriteMemory16(static_cast<DuRemapper*>(global), &at, 1, &word, 16, status), 0);
    std::uint8_t raw[2] = {};
    const DkLocationRecord rawAt{at.zone, 0, at.address};
    // Reading the raw bytes through the driver shows the order in target memory: 0xBE, the high
    // byte, comes first.
    ASSERT_EQ(driver_->ReadMemory(&rawAt, 2, raw, nullptr), 0u);
    EXPECT_EQ(raw[0], 0xBE);
    std::uint16_t back = 0;
    const DkLocationRecord record{at.zone, 0, at.address};
    ASSERT_EQ(proc_->ReadMemory16(global, &record, 1, &back, 16, status), 0u);
    EXPECT_EQ(back, 0xBEEF);

    DbMemInfo info;
    ASSERT_EQ(procView_->GetMemInfo(&info), 0);
    EXPECT_EQ(info.defaultData, 36);
    EXPECT_EQ(info.defaultCode, 37);
    ASSERT_NE(info.rows, nullptr);
    EXPECT_STREQ(info.rows[0].name, "__near_func");
    EXPECT_NE(procView_->GetBasicType(4), nullptr);
    EXPECT_EQ(procView_->CheckModule("app"), 0);  // no module is loaded: nothing to refuse
}

// Each change is made through the view and checked through the library's own type, so both must
// reach the same driver state.
TEST_F(TargetTables, TheDriverAnswersTheModelsViewAsItsOwn) {
    DcLocation pc;
    ASSERT_EQ(driverView_->GetPc(&pc), 0u);
    DkLocationRecord own;
    ASSERT_EQ(driver_->GetPc(&own), 0u);
    EXPECT_EQ(pc.zone, own.zone);
    EXPECT_EQ(pc.address, own.address);
    // The zone comes from the PC just read, so only the address differs from a location the driver
    // itself reported.
    const DcLocation next(pc.zone, 0x123);
    ASSERT_EQ(driverView_->SetPc(&next), 0u);
    ASSERT_EQ(driver_->GetPc(&own), 0u);
    EXPECT_EQ(own.address, 0x123u);

    // The write and the module check both happen between BeginDownload and EndDownload.
    ASSERT_EQ(driverView_->BeginDownload("app.hex"), 0u);
    const std::uint8_t code[] = {0x8B, 0xFE};
    std::uint8_t status[2];
    // The two bytes land at 0x123 and 0x124, in the zone of the PC.
    ASSERT_EQ(driverView_->WriteMemory(&next, 2, code, status), 0u);
    EXPECT_EQ(driverView_->CheckModule("app"), 0u);
    ASSERT_EQ(driverView_->EndDownload(&next), 0u);
    std::uint8_t back[2] = {};
    const DkLocationRecord at{next.zone, 0, next.address};
    ASSERT_EQ(driver_->ReadMemory(&at, 2, back, status), 0u);
    EXPECT_EQ(back[0], 0x8B);
    EXPECT_EQ(back[1], 0xFE);
    std::uint8_t viewed[2] = {};
    // The status pointer may be null for a read, and the call still has to succeed.
    ASSERT_EQ(driverView_->ReadMemory(&next, 2, viewed, nullptr), 0u);
    EXPECT_EQ(viewed[1], 0xFE);
}

}  // namespace

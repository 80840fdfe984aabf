// The SAM8 processor descriptor module: its one entry answers the processor table the kernel
// binds, and the slots work on the processor and disassembler objects of the session.
#include <algorithm>
#include <cstring>
#include <string>
#include <exception>
#include <memory>
#include <vector>

#include "common/resources/ResFormat.h"
#include "debugger/decoder/Sam8Decoder.h"
#include "debugger/driverlib/DbuDdfHandler.h"
#include "debugger/driverlib/DbuMessages.h"
#include "debugger/driverlib/DbuModuleCheck.h"
#include "debugger/kit/DbProcFunctions.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/procdesc/TdCycleCounters.h"
#include "debugger/procdesc/TdDisassembler.h"
#include "debugger/procdesc/TdProcessor.h"
#include "debugger/procdesc/TdReadCache.h"
#include "debugger/procdesc/TdTargetTypes.h"
#include "platform/ModuleExport.h"

namespace {

// Fills a table of functions through which the kernel asks about the SAM8's zones, registers,
// memory, stacks and instructions. Init binds the kernel's own table and makes the session,
// Configure defines zones and registers from the arguments, and EndSession drops the objects
// again. The slots share the global session and options, so those that describe the processor are
// of use only after Init and Configure. Memory requests go back to the kernel through its table,
// once named registers and device description zones are translated to the memory behind them.
// Values travel most significant byte first.
constexpr std::uint32_t kFailed = 0xffff;
// Read as a signed 16-bit number this is -100 (0x10000 - 0xff9c = 100), while kFailed is -1.
constexpr std::uint32_t kNotSupported = 0xff9c;

bool IsSegmentBound(const std::string& name) { return name.ends_with("$$Base") || name.ends_with("$$Limit"); }

// The processor's view of target memory for the disassembler: the kernel's memory of the
// context the current call names.
class KernelTarget : public TdDisassemblyTarget {
public:
    // Keeps only a reference, so the processor has to outlive this object; Session guarantees that
    // by its member order.
    explicit KernelTarget(const TdProcessor& processor) : processor_(processor) {}
    // Has to be called before the disassembler is used, because Read takes no context of its own
    // and uses the one stored last.
    void SetContext(void* context) { context_ = context; }

    std::uint16_t Read(std::uint32_t zone, std::uint64_t address, std::uint32_t count, std::uint8_t* bytes,
                       std::uint8_t* status) override {
        // The table is asked for on every read instead of being kept, so a read without a bound
        // kernel fails instead of using an old pointer.
        const DkKernelFunctions_1* kernel = DkKernelTable();
        if (!kernel) return kFailed;
        // The context the kernel hands the descriptor is already the remapper of its context.
        const DkZoneInfo* info = processor_.Zone(zone);
        if (!info) return kFailed;
        // The cache works with the zone the disassembler named and calls the lambda to fetch
        // bytes. Only the lambda changes to the base zone, so a zone of the device description
        // keeps its own end as the limit given here.
        return cache_.Read(DkLocationRecord{zone, 0, address}, count, bytes, status, info->end,
                           [&](const DkLocationRecord& at, std::uint32_t n, std::uint8_t* b, std::uint8_t* s) {
                               const DkLocationRecord raw{processor_.BaseZone(at.zone), at.filler, at.address};
                               return DkStatus(kernel->RemapReadMemory(context_, &raw, n, b, s));
                           });
    }
    // The loaded program's symbols at the address, as the kernel's debug information lists them.
    // The bounds the linker makes of every segment ("CODE$$Base", "CODE$$Limit") are hidden: they
    // name no code of the program, and a call would otherwise show a segment instead of the function.
    std::vector<std::string> SymbolsAt(std::uint32_t zone, std::uint64_t address) override {
        std::vector<DkSymbol> symbols;
        DkSymbol::FindAtLocation(symbols, DcLocation(zone, address));
        std::vector<std::string> names;
        names.reserve(symbols.size());
        for (const DkSymbol& symbol : symbols) {
            std::string name = symbol.GetName();
            // Symbols without a name are dropped too, so the result can be empty even when the
            // kernel found symbols at the address.
            if (!name.empty() && !IsSegmentBound(name)) names.push_back(std::move(name));
        }
        return names;
    }
    // Answers 0 for a zone the processor does not have.
    std::uint16_t UnitWidth(std::uint32_t zone) override {
        const DkZoneInfo* info = processor_.Zone(zone);
        return info ? info->unitWidth : 0;
    }

    void InvalidateCache() { cache_.Invalidate(); }

private:
    const TdProcessor& processor_;
    void* context_ = nullptr;
    TdReadCache cache_;
};

// What the kernel tells the descriptor: a run ended, a reset, changed memory.
class TargetEvents : public DkNotifySubscriber {
public:
    TargetEvents(KernelTarget& target, TdCycleCounters& counters) : target_(target), counters_(counters) {}
    // Each of the three events can mean that target memory differs from what was read before, so
    // the cached bytes must go or the disassembler would show old code. The cycle counters start
    // again only on a reset, since a mere stop must keep what they have counted.
    void OnNotify(std::uint32_t code) override {
        if (code == kDkNotifyReset) counters_.Reset();
        if (code == kDkNotifyStopped || code == kDkNotifyReset || code == kDkNotifyRefresh) target_.InvalidateCache();
    }

private:
    KernelTarget& target_;
    TdCycleCounters& counters_;
};

// The session's objects, made by Init and dropped by EndSession.
struct Session {
    // The order of the members matters. Each one refers to members declared above it, and
    // destruction runs in reverse, so events goes before the target and counters it uses, and the
    // processor goes last. As these references point into the object itself, a Session must not be
    // copied or moved; it lives behind a pointer.
    TdProcessor processor;
    KernelTarget target{processor};
    TdDisassembler disassembler{target};
    TdCycleCounters counters;
    TargetEvents events{target, counters};
};
std::unique_ptr<Session> session;

// Options of the session, as the processor arguments give them.
struct Options {
    bool batchSeen = false;
    bool ddfSeen = false;
    std::int32_t core = CPU_CORE_SAM8XRC;
    // What loaded modules must have been built for; empty until --core is given.
    std::string checkedCore;
    std::int32_t driver = TdProcessor::kNoDriver;
};
// Outlives the session object: EndSession leaves it alone, and Init puts the defaults back.
Options options;

constexpr unsigned kUnknownExceptionId = 26633;

// Every guarded slot: a pending status is answered at once; a failure inside becomes the
// pending status the kernel then sees once, and "handled" on every later call.
template <typename Body>
std::uint32_t Guarded(const char* tag, Body body) {
    std::int16_t status = 0;
    // Taking the status before the body runs means that a slot does none of its work while an
    // earlier failure is still waiting to be reported.
    if (DbuTakeStatus(status, true)) return static_cast<std::uint16_t>(status);
    try {
        return body();
    } catch (const DbuErrorException& e) {
        // Codes other than 0, 1 and 3 fail this call alone: nothing is made pending, so the next
        // slot runs its body as usual. Of the remaining three, code 1 sets the pending status with
        // true, 0 and 3 with false.
        if (e.Code() != 0 && e.Code() != 1 && e.Code() != 3) return kFailed;
        DbuSetPendingStatus(e.Code() == 1);
    } catch (const std::exception&) {
        DbuShowFatalError(ResFormatStr(ResFormat("Unknown exception in processor (%1%)") % tag));
        DbuSetPendingStatus(false);
    }
    // Picks up what the handlers above have just made pending, so the slot in which the failure
    // happened is the first to report it.
    DbuTakeStatus(status, true);
    return static_cast<std::uint16_t>(status);
}

// Callers count on this not returning: after a missing argument for -p, for example, ParseOptions
// would go on to read past the end of argv.
[[noreturn]] void OptionError(const char* format, const char* option, const char* description) {
    DbuFatalError(ResFormatStr(ResFormat(format) % option % description));
}

// Leaves its results in options and, for -B and -p, also in the Dbu library. It has to run inside
// Guarded, which turns the errors raised here into a status. Unknown options are skipped, as are
// null entries and those without a leading dash.
void ParseOptions(std::int32_t argc, const char* const* argv) {
    static const char* const kBatchText = "(enable batch mode)";
    static const char* const kDdfText = "(device description file name)";
    for (std::int32_t i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || arg[0] != '-') continue;
        if (arg[1] == 'B') {
            // Only the bare option is accepted: -B and -p are recognised by their second
            // character, so any longer word beginning with one of them ends as a syntax error.
            if (arg[2]) OptionError("Option: '%1%' %2% syntax error", "-B", kBatchText);
            if (options.batchSeen) OptionError("Option: '%1%' %2% multiply defined", "-B", kBatchText);
            options.batchSeen = true;
            DbuSetBatchMode();
        } else if (arg[1] == 'p') {
            if (arg[2]) OptionError("Option: '%1%' %2% syntax error", "-p file", kDdfText);
            if (options.ddfSeen) OptionError("Option: '%1%' %2% multiply defined", "-p file", kDdfText);
            if (i + 1 >= argc) OptionError("Option: '%1%' %2% missing argument", "-p file", kDdfText);
            options.ddfSeen = true;
            // Advancing i takes the file name out of the loop, so a name that begins with a dash
            // is not read as an option.
            DbuDdfOpen(argv[++i], true);
        } else if (std::strcmp(arg, "--core") == 0 && i + 1 < argc) {
            static const char* const kCores[] = {"sam8", "sam8x", "sam8xrc", "sam8xrcri", "sam8xri"};
            // The rc cores run the modules of their base core.
            static const char* const kChecked[] = {"sam8", "sam8x", "sam8x", "sam8xri", "sam8xri"};
            // The position in kCores becomes the core number, so both arrays must stay in the
            // order of the CPU_CORE_ values. For "sam8xrcri" c is 3, which gives core 3 and
            // modules checked against "sam8xri". A name not in the list changes nothing, and a
            // second --core replaces the first.
            for (std::int32_t c = 0; c < 5; ++c) {
                if (std::strcmp(argv[i + 1], kCores[c]) != 0) continue;
                options.core = c;
                options.checkedCore = kChecked[c];
            }
            // The value is skipped whether or not it matched a core.
            ++i;
        } else if (std::strcmp(arg, "-d") == 0 && i + 1 < argc) {
            const char* kind = argv[++i];
            // Any word other than sim and emu counts as a generic driver; kNoDriver remains only
            // when -d was not given with a value.
            options.driver = std::strcmp(kind, "sim") == 0   ? TdProcessor::kSimulator
                             : std::strcmp(kind, "emu") == 0 ? TdProcessor::kEmulator
                                                               : TdProcessor::kGeneric;
        }
    }
}

// Has to be the first of the session slots: the others need the kernel table bound here and the
// session made at the end. If binding fails, its status is returned and the previous options and
// session stay untouched.
std::uint32_t Init(const DkKernelFunctions_1* kernel) {
    DkSetClientIdentity("Norvik Probix Processor Descriptor for Samsung SAM8", "2");
    const std::uint16_t status = DkInitWithTable(kernel);
    if (status != 0) return status;
    // A failure left pending by an earlier session would otherwise be answered by the first
    // guarded slot of this one.
    DbuClearPendingStatus();
    DbuSetLogFunction(DkLog);
    // Clears the batchSeen and ddfSeen marks as well; with them still set, a new session started
    // with -B would be refused as "multiply defined".
    options = Options{};
    session = std::make_unique<Session>();
    DbuDdfSetUseSfrInclude(false);
    return 0;
}

std::uint32_t Configure(std::int32_t argc, const char* const* argv) {
    return Guarded("#SP1", [&]() -> std::uint32_t {
        if (!session) return kFailed;
        // Comes first because everything below depends on it: the core and driver choose the
        // registers, and -p opens the device description that DbuDdfIsLoaded reports on.
        ParseOptions(argc, argv);
        session->processor.SetBigEndian(true);
        // The two setters have opposite senses, so true above and false here both mean most
        // significant byte first. They must be changed together.
        session->disassembler.SetLittleEndian(false);
        session->disassembler.SetCore(options.core);
        session->processor.DefineZones(options.core, DbuDdfIsLoaded());
        session->processor.DefineRegisters(options.core, options.driver);
        // Drivers that cannot count cycles answer no when asked whether to show them; a driver
        // that does not know the question leaves the answer yes.
        std::uint8_t show = 1;
        // The answer is written straight into show, so without a kernel table it stays 1 and the
        // cycle registers are added.
        if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->DriverCommand("ShowCC", 1, &show);
        if (show) session->processor.AddCycleRegisters();
        // A device description without an SFR file is accepted; only a file that is named and
        // cannot be loaded fails the configuration.
        if (DbuDdfIsLoaded() && DbuDdfHasSfrFile() && !session->processor.LoadSfrs(DbuDdfGetSfrFilePath()))
            return kFailed;
        return 0;
    });
}

std::uint32_t StartSession() {
    // Stands outside the guard, so the zones are loaded even when a pending status keeps the body
    // below from running.
    DkZone::LoadZones();
    return Guarded("#SP2", [] {
        DbuSetDeferMessages(true);
        DbuSetDeferWarnings(true);
        return std::uint32_t{0};
    });
}

std::uint32_t EndSession() {
    return Guarded("#SP3", [] {
        // Leaves the pointer null, which the slots test before they touch the processor: counts
        // then answer 0, and lookups report that nothing was found.
        session.reset();
        return std::uint32_t{0};
    });
}

std::uint32_t GetZoneCount() { return session ? session->processor.ZoneCount() : 0; }

std::uint32_t GetZoneInfo(std::uint32_t index, DkZoneInfo* info) {
    // Only the low 16 bits choose the zone, so 0x10002 asks for zone 2.
    const DkZoneInfo* zone = session ? session->processor.Zone(index & 0xFFFF) : nullptr;
    if (!zone || !info) return kFailed;
    *info = *zone;
    return 0;
}

std::uint32_t GetRegisterCount() { return session ? session->processor.RegisterCount() : 0; }

std::uint32_t GetRegisterInfo(std::uint32_t index, DkRegisterInfo* info) {
    const DkRegisterInfo* reg = session ? session->processor.Register(index) : nullptr;
    if (!reg || !info) return kFailed;
    *info = *reg;
    return 0;
}

std::uint32_t FindRegisterByName(const char* name, DkRegisterInfo* info, std::uint32_t) {
    // Every register of this processor is shown in the register list: both searches agree.
    const DkRegisterInfo* reg = session && name ? session->processor.FindRegister(name) : nullptr;
    if (!reg || !info) return kFailed;
    *info = *reg;
    return 0;
}

// Where a register's value is read and written, for the unwinder's call-frame rules: its memory
// location, or its item in the named-register zone when it has a bit mask, so that a bit-field
// register goes through its SFR item. -1 for a name no register has.
std::uint32_t FindRegisterLocation(void*, const char* name, DkLocationRecord* location) {
    const DkRegisterInfo* reg = session && name ? session->processor.FindRegister(name) : nullptr;
    if (!reg || !location) return 0xffffffffu;
    *location = reg->hasBitMask ? reg->location : reg->memoryLocation;
    return 0;
}

// In the named-register zone an address is not a memory address but the index of a register, which
// is why it can be handed on to GetRegisterInfo. Locations in other zones are refused, even if a
// register lies there.
std::uint32_t FindRegisterByLocation(const DkLocationRecord* location, DkRegisterInfo* info) {
    if (!session || !location || location->zone != TdProcessor::kNamedSfr) return kFailed;
    return GetRegisterInfo(static_cast<std::uint32_t>(location->address), info);
}

// This and the two comparisons below answer yes or no, not a status: 1 is yes, and a null argument
// or no session counts as no.
std::uint32_t IsValidLocation(const DkLocationRecord* location) {
    return session && location && session->processor.IsValid(*location) ? 1 : 0;
}

std::uint32_t IsSameLocation(const DkLocationRecord* a, const DkLocationRecord* b) {
    return session && a && b && session->processor.IsSame(*a, *b) ? 1 : 0;
}

std::uint32_t IsLocationBefore(const DkLocationRecord* a, const DkLocationRecord* b) {
    return session && a && b && session->processor.IsBefore(*a, *b) ? 1 : 0;
}

// Typed memory access: units of `width` bits read as bytes through the kernel's memory of the
// context and put together in the target's byte order (most significant byte first).
// A location in the named-register zone stands for the register's memory location.
const DkLocationRecord* MemoryOf(const DkLocationRecord* location) {
    if (!session || !location || location->zone != TdProcessor::kNamedSfr) return location;
    const DkRegisterInfo* reg = session->processor.Register(static_cast<std::uint32_t>(location->address));
    return reg ? &reg->memoryLocation : nullptr;
}

// A zone of the device description file is a window on the memory of its base zone: the driver
// knows only the built-in zones, so raw memory access goes there.
DkLocationRecord InBaseZone(const DkLocationRecord& location) {
    DkLocationRecord raw = location;
    // Zone numbers change but the address does not, so a window has the same addresses as its base
    // zone.
    if (session) raw.zone = session->processor.BaseZone(location.zone);
    return raw;
}

// A register's value as the SFR definitions see it: bytes through the kernel's memory of the
// context, most significant first.
class RegisterMemory : public DbuStandardSfrLoader::Memory {
public:
    explicit RegisterMemory(void* context) : context_(context) {}
    std::int32_t Read(const DkLocationRecord& location, std::uint16_t bits, std::uint64_t& value) override {
        const DkKernelFunctions_1* kernel = DkKernelTable();
        // Rounds up to whole bytes: 12 bits take 2 bytes. More than 8 bytes would not fit the
        // 64-bit value and are refused below.
        const std::uint32_t n = (bits + 7u) / 8u;
        std::uint8_t bytes[8] = {};
        if (!kernel || n == 0 || n > 8) return -1;
        const std::uint16_t status = DkStatus(kernel->RemapReadMemory(context_, &location, n, bytes, nullptr));
        // Narrowing to 16 signed bits first turns a status such as 0xffff into -1, so failures
        // stay negative for the caller. The value is left unchanged in that case.
        if (status != 0) return static_cast<std::int16_t>(status);
        value = 0;
        // Each byte pushes the earlier ones up by 8 bits: 0x12 followed by 0x34 gives 0x1234.
        for (std::uint32_t i = 0; i < n; ++i) value = value << 8 | bytes[i];
        return 0;
    }
    std::int32_t Write(const DkLocationRecord& location, std::uint16_t bits, std::uint64_t value) override {
        const DkKernelFunctions_1* kernel = DkKernelTable();
        const std::uint32_t n = (bits + 7u) / 8u;
        std::uint8_t bytes[8] = {};
        if (!kernel || n == 0 || n > 8) return -1;
        // The reverse of Read: for 0x1234 in 2 bytes, i = 0 shifts by 8 and stores 0x12, and i = 1
        // shifts by 0 and stores 0x34.
        for (std::uint32_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * (n - 1 - i)));
        return DkStatus(kernel->RemapWriteMemory(context_, &location, n, bytes, nullptr)) == 0 ? 0 : -1;
    }

private:
    void* context_;
};

// The SFR definition through which an access of a named register goes: a bit field, or one
// value of another width than the register's.
const DbuStandardSfrLoader::Item* SfrBehind(const DkLocationRecord& location, std::uint32_t count, std::uint32_t width) {
    if (!session || location.zone != TdProcessor::kNamedSfr) return nullptr;
    const DbuStandardSfrLoader::Item* item = session->processor.SfrItem(static_cast<std::uint32_t>(location.address));
    if (!item) return nullptr;
    // Without a bit mask, only a single value of a different width needs the definition, such as
    // one 8-bit access to a 16-bit item. A block of several units, or one value of the item's own
    // width, is read and written as ordinary bytes.
    return item->HasBitMask() || (count == 1 && item->SizeInBits() != width) ? item : nullptr;
}

std::uint64_t CycleCount() {
    std::uint64_t count = 0;
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->GetCycleCounter(&count);
    return count;
}

// Relies on ReadUnits having checked the session and the buffer. Each unit is one counter, chosen
// by address + u.
template <typename Unit>
std::uint32_t ReadCycles(const DkLocationRecord& location, std::uint32_t count, Unit* units, std::uint8_t* status) {
    // Fetched once before the loop, so all counters read in one call refer to the same moment.
    const std::uint64_t cycles = CycleCount();
    for (std::uint32_t u = 0; u < count; ++u) {
        std::uint64_t value = 0;
        const std::int32_t result = session->counters.Read(static_cast<std::uint32_t>(location.address + u), cycles, value);
        // Units before the failing one have already been stored; the rest of the buffer is left as
        // it was.
        if (result != 0) return static_cast<std::uint16_t>(result);
        units[u] = static_cast<Unit>(value);
        if (status) status[u] = 0;
    }
    return 0;
}

// Passes the current cycle count along with the new value, since the kernel's own counter is only
// read and never set here.
template <typename Unit>
std::uint32_t WriteCycles(const DkLocationRecord& location, std::uint32_t count, const Unit* units, std::uint8_t* status) {
    const std::uint64_t cycles = CycleCount();
    for (std::uint32_t u = 0; u < count; ++u) {
        const std::int32_t result = session->counters.Write(static_cast<std::uint32_t>(location.address + u), cycles,
                                                            static_cast<std::uint64_t>(units[u]));
        if (result != 0) return static_cast<std::uint16_t>(result);
        if (status) status[u] = 0;
    }
    return 0;
}

template <typename Unit>
std::uint32_t ReadUnits(void* context, const DkLocationRecord* location, std::uint32_t count, void* buffer,
                        std::uint32_t width, std::uint8_t* status) {
    return Guarded("#P1", [&]() -> std::uint32_t {
        const DkKernelFunctions_1* kernel = DkKernelTable();
        // The width may be smaller than Unit but not larger. A width of 24 in 32-bit units takes 3
        // bytes each, so two units read 6 bytes, while a width of 16 through the 8-bit slot is
        // refused.
        const std::uint32_t bytesPerUnit = (width + 7) / 8;
        if (!session || !kernel || !location || !buffer || bytesPerUnit == 0 || bytesPerUnit > sizeof(Unit)) return kFailed;
        // This test has to come before MemoryOf, which replaces the register's index by its memory
        // address; after that the definition could no longer be found.
        if (const DbuStandardSfrLoader::Item* item = SfrBehind(*location, count, width)) {
            RegisterMemory memory(context);
            std::uint64_t value = 0;
            const std::int32_t result = DbuStandardSfrLoader::ReadValue(*item, memory, value);
            if (result != 0) return static_cast<std::uint16_t>(result);
            *static_cast<Unit*>(buffer) = static_cast<Unit>(value);
            if (status) *status = 0;
            return 0;
        }
        location = MemoryOf(location);
        if (!location) return kFailed;
        // Cycle counters are kept by the session and not in target memory, so they are answered
        // before a request goes to the kernel.
        if (location->zone == TdProcessor::kCycleTimers) return ReadCycles(*location, count, static_cast<Unit*>(buffer), status);
        std::vector<std::uint8_t> bytes(std::size_t{count} * bytesPerUnit), states(bytes.size(), 0);
        const DkLocationRecord raw = InBaseZone(*location);
        const std::uint32_t result = kernel->RemapReadMemory(context, &raw, static_cast<std::uint32_t>(bytes.size()),
                                                             bytes.data(), states.data());
        auto* units = static_cast<Unit*>(buffer);
        // The units are filled in even if the kernel reported a failure, so a caller can use the
        // states to tell which of them were read. A unit takes the state of its first byte.
        for (std::uint32_t u = 0; u < count; ++u) {
            std::uint64_t value = 0;
            for (std::uint32_t b = 0; b < bytesPerUnit; ++b) value = value << 8 | bytes[u * bytesPerUnit + b];
            units[u] = static_cast<Unit>(value);
            if (status) status[u] = states[u * bytesPerUnit];
        }
        return DkStatus(result);
    });
}

template <typename Unit>
std::uint32_t WriteUnits(void* context, const DkLocationRecord* location, std::uint32_t count, const void* data,
                         std::uint32_t width, std::uint8_t* status) {
    return Guarded("#P2", [&]() -> std::uint32_t {
        const DkKernelFunctions_1* kernel = DkKernelTable();
        const std::uint32_t bytesPerUnit = (width + 7) / 8;
        if (!session || !kernel || !location || !data || bytesPerUnit == 0 || bytesPerUnit > sizeof(Unit)) return kFailed;
        const auto* units = static_cast<const Unit*>(data);
        if (const DbuStandardSfrLoader::Item* item = SfrBehind(*location, count, width)) {
            RegisterMemory memory(context);
            // Only the first unit is written, through the definition, which may have to read the
            // register to keep the bits outside a field.
            const std::int32_t result = DbuStandardSfrLoader::WriteValue(*item, memory, static_cast<std::uint64_t>(units[0]));
            if (status) *status = result == 0 ? 0 : 1;
            return static_cast<std::uint16_t>(result);
        }
        location = MemoryOf(location);
        if (!location) return kFailed;
        if (location->zone == TdProcessor::kCycleTimers) return WriteCycles(*location, count, units, status);
        std::vector<std::uint8_t> bytes(std::size_t{count} * bytesPerUnit), states(bytes.size(), 0);
        // Splits every unit before anything is sent, so the kernel sees one write for the whole
        // block: the 16-bit units 0x1234 and 0x5678 become the bytes 12 34 56 78.
        for (std::uint32_t u = 0; u < count; ++u)
            for (std::uint32_t b = 0; b < bytesPerUnit; ++b)
                bytes[u * bytesPerUnit + b] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(units[u]) >> (8 * (bytesPerUnit - 1 - b)));
        const DkLocationRecord raw = InBaseZone(*location);
        const std::uint32_t result = kernel->RemapWriteMemory(context, &raw, static_cast<std::uint32_t>(bytes.size()),
                                                              bytes.data(), states.data());
        if (status)
            for (std::uint32_t u = 0; u < count; ++u) status[u] = states[u * bytesPerUnit];
        return DkStatus(result);
    });
}

// The byte count of a typed value: -1 below one byte, 0xffff for a size the target has no
// single access for or a buffer too small to hold it.
std::uint32_t TypedByteCount(DbTargetType* type, std::uint32_t size, std::uint32_t& bytes) {
    if (!type) return kFailed;
    // The type handle in the table is really an SsAbstractType, so only handles of that kind may
    // reach this cast.
    const std::uint32_t bits = reinterpret_cast<const SsAbstractType*>(type)->BitCount();
    if (bits < 8) return 0xffffffffu;
    bytes = (bits + 7) / 8;
    // A 24-bit type gives 3 bytes and passes, a 40-bit one gives 5 and is refused, and 64 bits
    // give 8 and pass again.
    if ((bytes > 4 && bytes != 8) || bytes > size) return kFailed;
    return 0;
}

// Reads one unit as wide as the type, so a typed value gets the same treatment of SFR items, named
// registers and cycle counters as plain memory.
std::uint32_t ReadTypedValue(void* context, DbTargetType* type, const DkLocationRecord* location, std::uint8_t* out,
                             std::uint32_t size) {
    std::uint32_t n = 0;
    if (!out) return kFailed;
    if (const std::uint32_t refused = TypedByteCount(type, size, n)) return refused;
    std::uint64_t value = 0;
    const std::uint32_t status = ReadUnits<std::uint64_t>(context, location, 1, &value, n * 8, nullptr);
    if (DkStatus(status) != 0) return status;
    // ReadUnits delivered a number in host form, so it is split into target order again: 0x1234
    // with n = 2 gives 0x12, then 0x34.
    for (std::uint32_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * (n - 1 - i)));
    return 0;
}

std::uint32_t WriteTypedValue(void* context, DbTargetType* type, const DkLocationRecord* location,
                              const std::uint8_t* in, std::uint32_t size) {
    std::uint32_t n = 0;
    if (!in) return kFailed;
    if (const std::uint32_t refused = TypedByteCount(type, size, n)) return refused;
    std::uint64_t value = 0;
    // Joins the bytes most significant first, as WriteUnits will split them again, so the order in
    // memory is that of the input.
    for (std::uint32_t i = 0; i < n; ++i) value = value << 8 | in[i];
    return WriteUnits<std::uint64_t>(context, location, 1, &value, n * 8, nullptr);
}

std::uint32_t CheckModule(const char* module) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return kFailed;
    // Compares with the base core, not the one given: a session started with --core sam8xrc hands
    // over "sam8x".
    return DbuCheckModule(DbuModuleQueries{kernel->ModuleQuery, kernel->MapName}, module, options.checkedCore);
}

std::uint32_t GetGroupMemberCount() { return session ? session->processor.GroupMemberCount() : 0; }

std::uint32_t GetRegisterGroupEntry(std::uint32_t index, std::uint32_t capacity, char* group,
                                    const DkRegisterInfo** member) {
    std::string name;
    const DkRegisterInfo* reg = nullptr;
    if (!session || !session->processor.GroupMember(index, name, reg)) return kFailed;
    if (group && capacity > 0) {
        // Leaves room for the terminator: with a capacity of 8, a name of 10 characters is cut to
        // 7.
        const std::size_t n = std::min<std::size_t>(name.size(), capacity - 1);
        std::memcpy(group, name.data(), n);
        group[n] = '\0';
    }
    // Hands out a pointer to the session's own register record, which the caller must neither free
    // nor use after the session ends.
    if (member) *member = reg;
    return 0;
}

// Here 1 means converted and 0 means not possible, the opposite of the slots that return a status.
// The output is written only on success, and may be the same record as the input.
std::uint32_t ConvertLocation(const DkLocationRecord* location, std::uint32_t zone, DkLocationRecord* out) {
    DkLocationRecord converted;
    if (!session || !location || !out || !session->processor.Convert(*location, zone, converted)) return 0;
    *out = converted;
    return 1;
}

std::uint32_t NormalizeLocation(void*, const DkLocationRecord* location, DkLocationRecord* out) {
    DkLocationRecord normal;
    if (!session || !location || !out || !session->processor.Normalize(*location, normal)) return kFailed;
    *out = normal;
    return 0;
}

std::uint32_t FormatLocation(const DkLocationRecord* location, std::uint32_t, char* text, std::uint32_t textSize) {
    if (!session || !location || !text || textSize == 0) return kFailed;
    const std::string formatted = session->processor.FormatLocation(*location);
    const std::size_t n = std::min<std::size_t>(formatted.size(), textSize - 1);
    std::memcpy(text, formatted.data(), n);
    text[n] = '\0';
    return 0;
}

std::uint32_t MemoryKindToLocation(std::uint32_t kind, std::uint64_t address, DkLocationRecord* out) {
    DkLocationRecord location;
    if (!session || !out || !session->processor.MemoryKindToLocation(kind, address, location))
        return kFailed;
    *out = location;
    return 0;
}

// Returns the zone itself and not a status, and stores it as well if the caller passed a place for
// it.
std::uint32_t GetPointerZone(std::uint32_t* zone, std::uint32_t flag) {
    const std::uint32_t id = flag ? TdProcessor::kCode : TdProcessor::kPage;
    if (zone) *zone = id;
    return id;
}

std::uint32_t ValueToTargetBytes(std::uint32_t, std::uint64_t value, std::uint32_t count, std::uint8_t* destination) {
    if (!destination || count > 8) return kFailed;
    // Fills from the last byte backwards: 0x1234 with a count of 4 gives 00 00 12 34. A count
    // above 8 is refused because it would shift by more bits than the value has.
    for (std::uint32_t i = 0; i < count; ++i) destination[count - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
    return 0;
}

std::uint32_t TargetBytesToValue(std::uint32_t, const std::uint8_t* source, std::uint32_t count, std::uint64_t* value) {
    if (!source || !value || count > 8) return kFailed;
    std::uint64_t v = 0;
    for (std::uint32_t i = 0; i < count; ++i) v = v << 8 | source[i];
    *value = v;
    return 0;
}

// A value held in several registers, as the register list names them.
std::uint32_t FormatRegisterName(const char* const* names, std::uint32_t count, std::uint32_t size, char* text) {
    if (!text || size == 0 || (count > 0 && !names)) return kFailed;
    std::string joined;
    // The names "4" and "5" become "R4, R5". A null name leaves just the "R", and a count of 0
    // gives an empty text.
    for (std::uint32_t i = 0; i < count; ++i) joined += (i ? ", R" : "R") + std::string(names[i] ? names[i] : "");
    const std::size_t n = std::min<std::size_t>(joined.size(), size - 1);
    std::memcpy(text, joined.data(), n);
    text[n] = '\0';
    return 0;
}

std::uint32_t DisassembleRange(const DkLocationRecord* location, void* context, const DbDisassemblyLayout* layout,
                               char* text, std::uint32_t textSize, DkLocationRecord* next) {
    if (!session || !location || !layout) return kFailed;
    session->target.SetContext(context);
    const TdLayout l{layout->addressColumn, layout->bytesColumn, layout->flags, layout->dataUnits};
    // Starts at the requested address, so next is defined even if the disassembler does not move
    // on.
    std::uint64_t nextAddress = location->address;
    const std::uint16_t status =
        session->disassembler.DisassembleRange(location->zone, location->address, l, text, textSize, nextAddress);
    if (next) *next = DkLocationRecord{location->zone, location->filler, nextAddress};
    // Status 10 alone is passed to the kernel; any other outcome is answered as 0, with next
    // already set.
    return status == 10 ? 10 : 0;
}

std::uint32_t DisassembleInstruction(const DkLocationRecord*, void*, const DbDisassemblyLayout*, char*, std::uint32_t,
                                     DkLocationRecord*) {
    return kFailed;  // single-instruction disassembly is not offered: the kernel uses ranges
}

std::uint32_t DisassemblerQuery(void* context, const DkLocationRecord* location, DbStepRecord* record) {
    if (!session || !location || !record) return kFailed;
    session->target.SetContext(context);
    TdStepRecord step;
    const std::uint16_t status = session->disassembler.Classify(location->zone, location->address, step);
    if (status != 0) return status;
    record->kind = step.kind;
    record->reserved = 0;
    record->location = DkLocationRecord{location->zone, location->filler, step.address};
    // The classified address is reported only for kind 5; for the other kinds the record names the
    // address that was asked about.
    if (step.kind != 5) record->location.address = location->address;
    return 0;
}

// The range of a named segment of the loaded application, from the kernel's segment list.
bool SegmentRange(const char* name, DkLocationRecord& first, DkLocationRecord& last) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return false;
    // NextSegment moves this handle on itself, so the continue below still makes progress, and a
    // null handle marks the end of the list.
    DkSegmentHandle* segment = kernel->FirstSegment();
    // The list comes from a file: it is walked a bounded number of steps.
    for (int steps = 0; segment && steps < 65536; ++steps) {
        char text[256] = {};
        DkLocationRecord start, end;
        std::uint32_t word = 0;
        if (DkStatus(kernel->NextSegment(&segment, text, sizeof text, &start, &end, &word)) != 0) return false;
        if (std::strcmp(text, name) != 0) continue;
        first = start;
        last = end;
        return true;
    }
    return false;
}

// The location of the one symbol of a name, of any kind.
bool SymbolLocation(const std::string& name, DkLocationRecord& location) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return false;
    DkSymbolHandle** symbols = nullptr;
    const std::uint32_t count = kernel->FindSymbolsByName(name.c_str(), 0, &symbols);
    // Unlike most kernel calls here, GetSymbolLocation signals success with a non-zero result, so
    // it is not passed through DkStatus.
    const bool found = count > 0 && kernel->GetSymbolLocation(symbols[0], nullptr, &location) != 0;
    // The list belongs to the caller and is released only after its first entry has been used;
    // with a count of 0 there is nothing to release.
    if (count > 0) kernel->FreeArray2(symbols);
    return found;
}

// A stack's range: its segment's, or else what the symbols at the segment's base and limit say.
bool StackRange(const char* name, DkLocationRecord& first, DkLocationRecord& last) {
    if (SegmentRange(name, first, last)) return true;
    // Both bounds are required. If only the base is found the result is false although first has
    // been written, so callers must not use the range then.
    return SymbolLocation(std::string(name) + "$$Base", first) && SymbolLocation(std::string(name) + "$$Limit", last);
}

std::uint32_t GetStackInfo(std::uint32_t* count, DbStackRecord* stacks) {
    static const char* const kStacks[] = {"CSTACK", "CSTACK2", "CSTACKN"};
    if (!count || !stacks) return kFailed;
    for (std::uint32_t number = 0; number < 3; ++number) {
        DbStackRecord record;
        // A stack the program does not have is left out without an error. The number stays the
        // position in kStacks: a program with only CSTACK2 yields one record, with number 1.
        if (!StackRange(kStacks[number], record.first, record.last)) continue;
        record.valid = 1;
        record.group = "C Stack";
        record.number = number;
        // Appends at the count passed in, so the caller has to set it beforehand and leave room
        // for up to three more records.
        stacks[(*count)++] = record;
    }
    return 0;
}

// Stack 2 keeps its 16-bit pointer in Xram, the others an 8-bit one in the page.
std::uint32_t GetStackPointer(std::uint32_t stack, DkLocationRecord* location, void* context) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel || !location) return kFailed;
    // The 16-bit pointer takes 0xD8 and 0xD9, high byte first, so 12 34 means 0x1234. The 8-bit
    // pointer is the byte at 0xD9 alone.
    const DkLocationRecord at{TdProcessor::kBank0, 0, stack == 2 ? 0xD8u : 0xD9u};
    std::uint8_t bytes[2] = {};
    const std::uint32_t n = stack == 2 ? 2 : 1;
    const std::uint16_t status = DkStatus(kernel->RemapReadMemory(context, &at, n, bytes, nullptr));
    if (status != 0) return status;
    // An 8-bit pointer of 0 is the empty stack at the top of the page: the first push takes it
    // to 0xFF. (A stack pushed all the way down to register 0 has overflowed long before.)
    const std::uint64_t page = bytes[0] == 0 ? 0x100 : bytes[0];
    *location = stack == 2 ? DkLocationRecord{TdProcessor::kXram, 0, std::uint64_t{bytes[0]} << 8 | bytes[1]}
                           : DkLocationRecord{TdProcessor::kPage, 0, page};
    return 0;
}

std::uint32_t NotServed() { return kFailed; }

DbProcFunctions_1 table;

void Fill() {
    auto** slots = reinterpret_cast<DbProcSlot*>(&table);
    // Treats the table as an array of equal function pointers, so the structure may hold nothing
    // else. Running first, it leaves no slot null: one that is not assigned below answers kFailed.
    for (int i = 0; i < kDbProcSlotCount; ++i) slots[i] = NotServed;
    table.GetApiMajorVersion = [] { return kDbProcMajor; };
    table.GetApiMinorVersion = [] { return kDbProcMinor; };
    table.Init = Init;
    table.Configure = Configure;
    table.StartSession = StartSession;
    table.EndSession = EndSession;
    table.GetZoneCount = GetZoneCount;
    table.GetZoneInfo = GetZoneInfo;
    table.GetRegisterCount = GetRegisterCount;
    table.GetRegisterInfo = GetRegisterInfo;
    table.FindRegisterByName = FindRegisterByName;
    table.FindRegisterByLocation = FindRegisterByLocation;
    table.FindRegisterLocation = FindRegisterLocation;
    table.IsValidLocation = IsValidLocation;
    table.IsSameLocation = IsSameLocation;
    table.IsLocationBefore = IsLocationBefore;
    table.FormatLocation = FormatLocation;
    table.CheckModule = CheckModule;
    table.Reserved15 = [] { return std::uint32_t{0}; };
    table.FormatRegisterName = FormatRegisterName;
    table.GetGroupMemberCount = GetGroupMemberCount;
    table.GetRegisterGroupEntry = GetRegisterGroupEntry;
    table.ConvertLocation = ConvertLocation;
    table.NormalizeLocation = NormalizeLocation;
    // The four sizes share one template and differ only in the widest unit they accept; the actual
    // width comes with each call.
    table.ReadMemory8 = ReadUnits<std::uint8_t>;
    table.ReadMemory16 = ReadUnits<std::uint16_t>;
    table.ReadMemory32 = ReadUnits<std::uint32_t>;
    table.ReadMemory64 = ReadUnits<std::uint64_t>;
    table.WriteMemory8 = WriteUnits<std::uint8_t>;
    table.WriteMemory16 = WriteUnits<std::uint16_t>;
    table.WriteMemory32 = WriteUnits<std::uint32_t>;
    table.WriteMemory64 = WriteUnits<std::uint64_t>;
    table.MemoryKindToLocation = MemoryKindToLocation;
    table.GetPointerZone = GetPointerZone;
    table.ValueToTargetBytes = ValueToTargetBytes;
    table.TargetBytesToValue = TargetBytesToValue;
    table.DisassembleRange = DisassembleRange;
    table.DisassembleInstruction = DisassembleInstruction;
    table.DisassemblerQuery = DisassemblerQuery;
    // Sets slots of the same table, so the assignments after it win wherever both name the same
    // slot.
    TdFillTypeSlots(table);
    table.ReadTypedValue = ReadTypedValue;
    table.WriteTypedValue = WriteTypedValue;
    table.GetStackInfo = GetStackInfo;
    table.GetStackPointer = GetStackPointer;
    table.Unsupported39 = [] { return kFailed; };
    table.Unsupported40 = [] { return std::uint32_t{0}; };
    table.HasTypeModel = [] { return std::uint32_t{1}; };
    table.Unsupported102 = [] { return kFailed; };
    // Saving and loading memory images are the kernel's.
    table.Query103 = [](DkMemoryImageFormat*, std::uint32_t, std::uint32_t) { return std::uint32_t{0}; };
    table.Query104 = [](const DkLocationRecord*, const DkLocationRecord*, const char*, const char*, DkProgressCallback) {
        return kNotSupported;
    };
    table.Query105 = [](std::uint32_t, const char*, DkProgressCallback) { return kNotSupported; };
}

}  // namespace

ZT_MODULE_ENTRY const DbProcFunctions_1* ProcApi_3() {
    // The table is filled on the first call only, and later calls return the same address. It
    // belongs to the module, so the pointer is valid while the module stays loaded and must not be
    // freed.
    static bool filled = false;
    if (!filled) {
        Fill();
        filled = true;
    }
    return &table;
}

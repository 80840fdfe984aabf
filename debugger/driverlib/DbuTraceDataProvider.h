#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kit/DbProcFunctions.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkLocationRemapper.h"
#include "debugger/kit/DkSymbol.h"

class IfPersistentStorage;

// A column the trace windows show: its title, its width in pixels and whether its cells use the
// proportional font (else the fixed one).
struct DbuTraceColumn {
    std::string title;
    std::int32_t width = 0;
    bool proportional = false;
};

// What a provider offers the windows: the records the function-trace builder takes per idle
// call, and whether the "Edit trace settings" command is enabled.
struct DbuTraceTraits {
    std::uint32_t functionTraceBatch = 0;
    bool hasSettings = false;
};

// How the windows lay out the trace: the disassembly options, and the index, title and width
// of the column that shows the instruction. The windows start from the layout of an address,
// no bytes, flags 1 and the default text size; when the address column is set, function labels
// begin with the record's location.
struct DbuTraceLayout {
    std::uint32_t disassemblyOptions = 0;
    DbDisassemblyLayout disassembly{1, 0, 1, 0};
    std::int32_t traceColumn = 0;
    std::string traceTitle;
    std::int32_t traceWidth = 0;
};

// The answers of PollChanges and of ClassifyRecord.
enum : std::uint32_t { kDbuTracePollChanged = 0, kDbuTracePollReload = 1, kDbuTracePollNotReady = 2 };
enum : std::uint32_t {
    kDbuTraceCall = 0,
    kDbuTraceReturn = 1,
    kDbuTraceOther = 2,
    kDbuTraceEntry = 3,
    kDbuTraceNoRecord = 4,
};

// The source of the instruction trace that the trace windows read: they never touch records
// themselves, so a driver can supply a trace of its own. Records are numbered from 0, the
// oldest; a record is an instruction's location with cell texts, or a line that is not an
// instruction. The defaults here are those of a provider that offers nothing beyond its
// records; the browse remapper, once made, is kept for the provider's lifetime.
class DbuTraceDataProvider {
public:
    virtual ~DbuTraceDataProvider();

    virtual std::uint32_t GetRecordCount() = 0;
    // Each output may be null.
    virtual bool GetRecord(std::uint32_t index, dkit::DcLocation* location, std::vector<std::string>* cells,
                           bool* notAnInstruction) = 0;
    virtual DbuTraceTraits GetTraits() = 0;
    virtual void Clear() = 0;
    // kDbuTracePollChanged with the records added and dropped since the last poll,
    // kDbuTracePollReload when the windows must read everything again, kDbuTracePollNotReady
    // when the data comes later.
    virtual std::uint32_t PollChanges(std::uint32_t& added, std::uint32_t& dropped);
    virtual bool CanToggle();
    virtual bool IsEnabled();
    virtual bool SetEnabled(bool enabled);
    // A remapper through which the debugger browses a record's state; the provider keeps it.
    DkLocationRemapper* CreateRemapper();
    bool BrowseTo(std::uint32_t index);
    // Appends the columns' descriptions; answers the vector's size.
    virtual std::uint32_t GetColumns(std::vector<DbuTraceColumn>& columns);
    virtual void GetLayout(DbuTraceLayout& layout);
    virtual bool SupportsFunctionTrace();
    virtual std::uint32_t ClassifyRecord(std::uint32_t index);
    // The function (or assembler label) a location lies in; an empty symbol when none is found.
    DkSymbol FindFunction(const dkit::DcLocation& location);
    virtual bool IsExcludedLabel(const std::string& name);
    // The nearest record after (before) `index` that is an instruction; `index` when none is.
    std::uint32_t NextRecord(std::uint32_t index);
    std::uint32_t PreviousRecord(std::uint32_t index);
    virtual bool HandleFind();
    virtual bool HandleSave();
    virtual bool EditSettings();
    virtual void SaveSettings(IfPersistentStorage& storage);
    virtual void LoadSettings(IfPersistentStorage& storage);

private:
    std::unique_ptr<DkLocationRemapper> remapper_;
};

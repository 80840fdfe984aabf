#pragma once
#include "debugger/driverlib/DbuTraceDataProvider.h"

// The provider over the module's trace store: each record an instruction in the code zone, shown
// with its number and the values of the trace expressions. It starts disabled; the windows
// restore and switch its state. Two providers made one after the other share the one store.
class DbuSimpleTraceDataProvider : public DbuTraceDataProvider {
public:
    // Gives both rings of the store `capacity` slots.
    DbuSimpleTraceDataProvider(std::uint32_t codeZone, std::size_t capacity);

    std::uint32_t GetRecordCount() override;
    // The index must be below GetRecordCount: it is not checked.
    bool GetRecord(std::uint32_t index, dkit::DcLocation* location, std::vector<std::string>* cells,
                   bool* notAnInstruction) override;
    DbuTraceTraits GetTraits() override;
    void Clear() override;
    std::uint32_t PollChanges(std::uint32_t& added, std::uint32_t& dropped) override;
    bool CanToggle() override;
    bool IsEnabled() override;
    bool SetEnabled(bool enabled) override;
    std::uint32_t GetColumns(std::vector<DbuTraceColumn>& columns) override;
    void GetLayout(DbuTraceLayout& layout) override;

private:
    std::uint32_t codeZone_;
    std::uint32_t seenCount_ = 0;
    bool enabled_ = false;
};

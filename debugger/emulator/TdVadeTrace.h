#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "debugger/driverlib/DbuTraceDataProvider.h"
#include "debugger/emulator/EmulatorFeatures.h"

// The trace windows' view of the pod's trace memory. The buffer view ("Show History") reads
// records straight out of the pod's circular memory of 32768 records; the run view ("Show
// Trace") shows what the last trace run collected, with the digital channel columns.
class TdVadeTrace final : public DbuTraceDataProvider {
public:
    enum View : std::uint32_t { kRunView = 0, kBufferView = 1 };
    // The byte of code memory at an address, read through the driver.
    using CodeReader = std::function<bool(std::uint16_t address, std::uint8_t& byte)>;

    // `access` is the driver's access lock, claimed for each line; `refresh` asks the trace
    // window to poll again.
    TdVadeTrace(EmulatorFeatures& features, EmulatorLink& link, std::recursive_mutex& access, CodeReader readCode,
                std::function<void()> refresh = {});

    std::uint32_t GetRecordCount() override;
    bool GetRecord(std::uint32_t index, dkit::DcLocation* location, std::vector<std::string>* cells,
                   bool* notAnInstruction) override;
    DbuTraceTraits GetTraits() override { return {400, false}; }
    void Clear() override { cache_.clear(); }
    std::uint32_t PollChanges(std::uint32_t& added, std::uint32_t& dropped) override;
    std::uint32_t GetColumns(std::vector<DbuTraceColumn>& columns) override;
    void GetLayout(DbuTraceLayout& layout) override;
    bool SupportsFunctionTrace() override { return true; }
    std::uint32_t ClassifyRecord(std::uint32_t index) override;

    // The window's poll: 1 asks it to reload everything; 0 gives the lines added after
    // `first`.
    int Poll(std::uint32_t& added, std::uint32_t& first);
    // The driver's reset.
    void OnReset() { resetSeen_ = true; }
    // "Show History" (kBufferView) and "Show Trace" (kRunView).
    void SetView(View view);
    View CurrentView() const { return view_; }

private:
    struct Line {
        bool first = true;
        std::uint16_t start = 0;
        std::string text;
    };
    std::unique_lock<std::recursive_mutex> ClaimAccess();
    // The number of records the buffer view has not shown, moving the read position up when
    // more were written than the memory holds.
    std::uint32_t Unread();

    EmulatorFeatures& features_;
    EmulatorLink& link_;
    std::recursive_mutex& access_;
    CodeReader readCode_;
    std::function<void()> refresh_;
    bool simple_ = true;
    View view_ = kBufferView, requested_ = kBufferView;
    bool viewChangePending_ = false;
    bool resetSeen_ = false;
    std::uint32_t lastRead_ = 0, lastWrite_ = 0, lastCount_ = 0;
    std::map<std::uint32_t, Line> cache_;
};

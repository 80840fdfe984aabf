#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ToolUtil/debuginfo/OgTavroCfi.h"
#include "ToolUtil/tavro/OgSourceLineSequence.h"
#include "debugger/kernel/model/DcLocation.h"
#include "debugger/kernel/objformat/TvLabel.h"
#include "debugger/kernel/tavrostatements/OgTavroStatementInfo.h"
#include "debugger/kernel/tavro/TvDescrambler.h"
#include "debugger/kernel/tavroinfo/NamesLookup.h"
#include "debugger/kernel/tavroinfo/TavroSymbolBuilder.h"

class DuReader;
class DuTavroInfo;
class TavroModule;
class TvNamesBuilder;
class TvRecordInput;
class TvVariableInfoOld;
class record_reader;

// Takes the code records of a load in place of the driver, for a conversion that writes them
// elsewhere: each record's memory type, its first address and its bytes (already descrambled).
class TavroCodeSink {
public:
    virtual ~TavroCodeSink() = default;
    virtual void Code(std::uint32_t memoryType, std::uint32_t address, const std::uint8_t* bytes,
                      std::uint32_t count) = 0;
};

// The state of one load of a Tavro executable: reads the file header part and then the modules
// record by record in one pass, downloads the code records, checks each module, and hands the
// names, variable, call-frame, statement and source-line records to their readers.
class TavroLoader {
public:
    // `option` 0 writes the code to the target; any other value reads the debug information only.
    TavroLoader(DuTavroInfo& model, DuReader& input, std::uint8_t option);
    ~TavroLoader();
    TavroLoader(const TavroLoader&) = delete;
    TavroLoader& operator=(const TavroLoader&) = delete;

    // The whole load from the first record tag on; 0, -1 for a malformed file, or a driver status.
    std::int16_t Run(std::uint8_t firstByte);

    // Before Run: the code goes to the sink, and the driver is not used at all.
    void SetCodeSink(TavroCodeSink* sink) { sink_ = sink; }

    // A T_ABS_VAR record repeated with other bytes: the load as a whole is refused.
    bool Mismatch() const { return marker_ == Marker::kMismatch; }

private:
    enum class Marker { kIntact, kMismatch, kAccepted };

    void ReadHeaderPart(std::uint8_t tag);
    void ReadFileHeader();
    void ReadModule(std::uint8_t beginTag);
    // The records both parts share; false for a tag that is not one of them.
    bool ReadSharedRecord(std::uint8_t tag);
    void ReadCode();
    void ReadSetLocation();
    void ReadAbsVar();
    void ReadCallFrameBlock();
    void ReadResourceTuple();
    void ReadStatementBlock();
    void ReadSourceLineSequence();
    void ReadSourceRange();
    void ReadMacro();
    void ReadMacroList();
    void ReadNameMapEntry();
    void ReadSegmentInfo();
    void CheckModule();
    void EndOfPart(std::uint8_t tag);
    void AbandonDownload();

    // A text or byte string of `count` bytes; a count beyond the end of the file is error 6.
    std::string ReadText(std::uint64_t count);
    std::uint32_t ModuleNumber() const;
    TvNamesBuilder& Names();
    TvVariableInfoOld& Recorder();
    bool WideNumbers() const { return version_ < 10; }

    DuTavroInfo& model_;
    DuReader& input_;
    std::uint8_t option_;
    TavroCodeSink* sink_ = nullptr;
    DcLocation location_;
    TvLabel label_{TvLabel::kAbs, 0, 0};
    TavroModule* module_ = nullptr;
    bool checkPending_ = false;
    std::uint8_t version_ = 0;
    std::uint8_t h7_ = 0;
    std::uint8_t h8_ = 0;
    std::uint8_t header_[6] = {};
    bool namesFinished_ = false;
    std::unique_ptr<TvRecordInput> records_;
    std::unique_ptr<record_reader> payloads_;
    std::unique_ptr<TvNamesBuilder> names_;
    OgTavroCfi frames_;
    NamesLookup namesLookup_{frames_};
    TavroSymbolBuilder symbols_;
    std::unique_ptr<TvVariableInfoOld> recorder_;
    OgTavroStatementInfoContext statements_;
    // Every source-line sequence of the file: the recorder replays its records against them after
    // the last module, so none may go before the load ends.
    std::vector<std::unique_ptr<OgSourceLineSequence>> sequences_;
    Marker marker_ = Marker::kIntact;
    std::optional<TvDescrambler> descrambler_;
};

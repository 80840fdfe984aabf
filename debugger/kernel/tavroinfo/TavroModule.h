#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ToolUtil/tavro/OgSourceLineSequence.h"
#include "debugger/kernel/model/DuDebugInfo.h"

// One object module of a linked Tavro executable, as its header and raw records describe it.
// The drivers and the processor descriptor ask for the raw records by name while the module is
// checked (DuTavroInfo::ModuleQuery), so they are kept byte for byte as the file has them.
class TavroModule : public DuDebugInfo::Module {
public:
    struct Header {
        std::uint8_t beginTag = 0;
        std::uint8_t b[5] = {};
        std::uint8_t year = 0;  // years since 1900
        std::string name;
    };

    TavroModule(const Header& header, std::uint32_t number);

    bool BeginFlag() const { return beginFlag_ != 0; }
    const std::uint8_t* HeaderBytes() const { return b_; }
    std::uint16_t Year() const { return year_; }

    // The raw records: T_BEG (the seven header bytes, the name length and the name), T_AUX (0 or
    // 2 bytes), T_AUX_1 (empty, or two bytes, a length byte n and n bytes), T_DEBUG (0 or 1
    // byte), T_ABS_VAR (0 or 4 bytes).
    const std::string& Beg() const { return beg_; }
    const std::string& Aux() const { return aux_; }
    const std::string& Aux1() const { return aux1_; }
    const std::string& Debug() const { return debug_; }
    const std::string& AbsVar() const { return absVar_; }
    void SetAux(std::string bytes) { aux_ = std::move(bytes); }
    void SetAux1(std::string bytes) { aux1_ = std::move(bytes); }
    void SetDebug(std::string bytes) { debug_ = std::move(bytes); }
    void SetAbsVar(std::string bytes) { absVar_ = std::move(bytes); }

    // The module's last source-line sequence, or null before one is read.
    const OgSourceLineSequence* LineSequence() const { return sequence_.get(); }
    void SetLineSequence(const OgSourceLineSequence& sequence) {
        sequence_ = std::make_unique<OgSourceLineSequence>(sequence);
    }

    // The bytes of the record that `query` names, copied into `buffer` when they fit in `size`
    // bytes; the count copied, 0 for an unknown name, a missing record or a short buffer.
    int Query(const std::string& query, char* buffer, int size) const;

private:
    std::uint8_t beginFlag_;
    std::uint8_t b_[5];
    std::uint16_t year_;
    std::string beg_;
    std::string aux_;
    std::string aux1_;
    std::string debug_;
    std::string absVar_;
    std::unique_ptr<OgSourceLineSequence> sequence_;
};

#pragma once
#include <cstdint>
#include <string>

#include "debugger/driverlib/DbuBpCondition.h"
#include "debugger/kit/DkUle.h"

namespace Dbu {
class CommonUleBreakpoint;
class CodeBreakpoint;
class SimpleCodeBreakpoint;
class TraceBreakpoint;
class DataBreakpoint;
class ImmBreakpoint;
}  // namespace Dbu

// An editable copy of one breakpoint's settings, or of a breakpoint still to be made: what the
// breakpoint dialog edits, what checks and describes itself in one line, and what finally
// creates, changes or deletes the breakpoint.
class BfUserBreakpointDescr {
public:
    // A new descriptor: modified, enabled, new.
    BfUserBreakpointDescr() : modified_(true), enabled_(true), new_(true) {}
    explicit BfUserBreakpointDescr(bool enabled) : enabled_(enabled) {}
    virtual ~BfUserBreakpointDescr() = default;

    virtual bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled) { enabled_ = enabled; }
    virtual bool Validate() const = 0;
    virtual std::string GetText() const = 0;
    virtual bool Apply() = 0;
    virtual void OnChanged() {}
    virtual DkUle GetUle() const = 0;

    bool IsDeleted() const { return deleted_; }
    void SetDeleted(bool deleted) { deleted_ = deleted; }
    void SetModified(bool modified) { modified_ = modified; }
    bool IsModified() const { return modified_; }
    bool IsNew() const { return new_; }

protected:
    bool modified_ = false;
    bool enabled_ = false;
    bool deleted_ = false;
    bool new_ = false;
};

namespace Dbu {

// The fields of all five kinds; each kind's descriptor uses those its breakpoints have.
class UleBreakpointDescr : public BfUserBreakpointDescr {
public:
    enum Kind { kCode, kSimpleCode, kLog, kData, kImm };

    bool Validate() const override;
    std::string GetText() const override;
    bool Apply() override;
    DkUle GetUle() const override;

    std::string locationText;
    std::string displayText;
    std::uint32_t manualSize = 0;  // 0: automatic
    std::uint32_t task = 0;
    bool taskSpecific = false;
    std::uint32_t access = 1;  // read
    DbuBpConditionSettings condition;
    std::string action;
    std::string message;
    bool messageStyle = false;

protected:
    explicit UleBreakpointDescr(Kind kind) : kind_(kind) {}
    UleBreakpointDescr(Kind kind, CommonUleBreakpoint& breakpoint);
    // Makes the kind's breakpoint with the kind's category; null without one.
    CommonUleBreakpoint* Create(const DkUle& ule) const;
    bool HasSize() const { return kind_ != kImm; }
    bool HasFilter() const { return kind_ != kSimpleCode; }
    bool HasAction() const { return kind_ == kCode || kind_ == kData || kind_ == kImm; }
    bool IsData() const { return kind_ == kData || kind_ == kImm; }
    DkUle ParsedUle() const;
    bool ApplyNew();
    bool ApplyChanged();

    Kind kind_;
    CommonUleBreakpoint* breakpoint_ = nullptr;
};

class CodeBreakpointDescr : public UleBreakpointDescr {
public:
    CodeBreakpointDescr() : UleBreakpointDescr(kCode) {}
    explicit CodeBreakpointDescr(const CodeBreakpoint& b);
};
class SimpleCodeBreakpointDescr : public UleBreakpointDescr {
public:
    SimpleCodeBreakpointDescr() : UleBreakpointDescr(kSimpleCode) {}
    explicit SimpleCodeBreakpointDescr(const SimpleCodeBreakpoint& b);
};
class TraceBreakpointDescr : public UleBreakpointDescr {
public:
    TraceBreakpointDescr() : UleBreakpointDescr(kLog) {}
    explicit TraceBreakpointDescr(const TraceBreakpoint& b);
};
class DataBreakpointDescr : public UleBreakpointDescr {
public:
    DataBreakpointDescr() : UleBreakpointDescr(kData) {}
    explicit DataBreakpointDescr(const DataBreakpoint& b);
};
class ImmBreakpointDescr : public UleBreakpointDescr {
public:
    ImmBreakpointDescr() : UleBreakpointDescr(kImm) {}
    explicit ImmBreakpointDescr(const ImmBreakpoint& b);
};

}  // namespace Dbu

#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "debugger/kit/DkUle.h"
#include "debugger/kit/DkUserBreakCategoryProvider.h"

class BfUserBreakpointDescr;
namespace Dbu {
class CommonUleBreakpoint;
}
class IfPerIStream;
class IfPerOStream;

// A breakpoint category of the driver library: besides what the kernel asks of every
// category, it makes descriptors of its breakpoints and saves and loads them in the settings.
class BfUserBreakCategoryProvider : public DkUserBreakCategoryProvider {
public:
    // Null when the breakpoint is not of this kind.
    virtual std::unique_ptr<BfUserBreakpointDescr> CreateDescriptor(DkUserBreakpointBase& breakpoint) const = 0;
    virtual bool SaveBreakpoint(IfPerOStream& out, DkUserBreakpointBase& breakpoint) = 0;
    // Reads one record, then creates, enables and registers the breakpoint.
    virtual bool LoadBreakpoint(IfPerIStream& in) = 0;

    bool RangesAllowed() const { return rangesAllowed_; }
    bool DeleteBreakpoint(DkUserBreakpointBase* breakpoint) override;

protected:
    explicit BfUserBreakCategoryProvider(bool rangesAllowed) : rangesAllowed_(rangesAllowed) {}

private:
    bool rangesAllowed_;
};

namespace Dbu {

enum class BpKind { kCode, kSimpleCode, kLog, kData, kImm };

// What the five categories share; each kind's differences are data of its kind.
class UleBpCategory : public BfUserBreakCategoryProvider {
public:
    std::string GetName() const override;
    std::string GetDescription() const override { return description_; }
    bool SupportsType(std::uint16_t type) const override;
    DkUleUserBreakpointBase* CreateBreakpoint(const DkUle& ule, std::uint16_t type) override;
    std::unique_ptr<BfUserBreakpointDescr> CreateDescriptor(DkUserBreakpointBase& breakpoint) const override;
    bool SaveBreakpoint(IfPerOStream& out, DkUserBreakpointBase& breakpoint) override;
    bool LoadBreakpoint(IfPerIStream& in) override;
    BpKind Kind() const { return kind_; }

    // The kind's new breakpoint of this category, not enabled nor registered.
    CommonUleBreakpoint* Make(const DkUle& ule);

protected:
    UleBpCategory(BpKind kind, bool rangesAllowed);
    // The common end of the macro entries: checks, enables and registers, or discards.
    std::uint32_t FinishMacroBreakpoint(CommonUleBreakpoint* breakpoint, const std::string& condition,
                                        const std::string& action);

private:
    BpKind kind_;
    std::string description_;
};

class CodeBpCategory : public UleBpCategory {
public:
    explicit CodeBpCategory(bool rangesAllowed);
    ~CodeBpCategory() override;
    static CodeBpCategory* Instance();
    const char* GetEnabledMarkName() const override { return "IDI_DBU_CODE_BP_MARK"; }
    const char* GetDisabledMarkName() const override { return "IDI_DBU_CODE_BP_MARK_DISABLED"; }
    std::uint32_t CreateFromMacro(const std::string& location, std::uint32_t skips, const std::string& condition,
                                  bool conditionTrue, const std::string& action);
};

class SimpleCodeBpCategory : public UleBpCategory {
public:
    SimpleCodeBpCategory();
    ~SimpleCodeBpCategory() override;
    static SimpleCodeBpCategory* Instance();
    const char* GetEnabledMarkName() const override { return "IDI_DBU_CODE_BP_MARK"; }
    const char* GetDisabledMarkName() const override { return "IDI_DBU_CODE_BP_MARK_DISABLED"; }
    std::uint32_t CreateFromMacro(const std::string& location, std::uint32_t skips, const std::string& condition,
                                  bool conditionTrue, const std::string& action);
};

class TraceBpCategory : public UleBpCategory {
public:
    explicit TraceBpCategory(bool rangesAllowed);
    ~TraceBpCategory() override;
    static TraceBpCategory* Instance();
    const char* GetEnabledMarkName() const override { return "IDI_DBU_TRACE_BP_MARK"; }
    const char* GetDisabledMarkName() const override { return "IDI_DBU_TRACE_BP_MARK_DISABLED"; }
};

class DataBpCategory : public UleBpCategory {
public:
    explicit DataBpCategory(bool rangesAllowed);
    ~DataBpCategory() override;
    static DataBpCategory* Instance();
    std::uint32_t CreateFromMacro(const std::string& location, std::uint32_t skips, const std::string& condition,
                                  bool conditionTrue, std::uint32_t accessCode, const std::string& action);
};

class ImmBpCategory : public UleBpCategory {
public:
    ImmBpCategory();
    ~ImmBpCategory() override;
    static ImmBpCategory* Instance();
    std::uint32_t CreateFromMacro(const std::string& location, std::uint32_t kind, const std::string& action);
};

}  // namespace Dbu

// A source location's file through $PROJ_DIR$ or $TOOLKIT_DIR$ (the longer folder wins when
// both hold it), as breakpoints are saved; and back, as they are loaded. Other locations stay.
DkUle DbuUleWithArgumentVariables(const DkUle& ule);
DkUle DbuUleWithExpandedPath(const DkUle& ule);

// The macro entries of the categories: the new breakpoint's identifier, or 0.
std::uint32_t DbuMacroSetCodeBreak(const std::string& location, std::uint32_t skips, const std::string& condition,
                                   bool conditionTrue, const std::string& action);
std::uint32_t DbuMacroSetDataBreak(const std::string& location, std::uint32_t skips, const std::string& condition,
                                   bool conditionTrue, std::uint32_t accessCode, const std::string& action);
std::uint32_t DbuMacroSetSimBreak(const std::string& location, std::uint32_t kind, const std::string& action);

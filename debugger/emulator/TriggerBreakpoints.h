#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "debugger/driverlib/BfUserBreakCategoryProvider.h"
#include "debugger/driverlib/BfUserBreakpointDescr.h"
#include "debugger/driverlib/DbuBreakpoints.h"

// Trigger breakpoints: the emulator's user breakpoints that do not stop the program but mark
// code addresses where the pod's trace (and timer) starts or stops recording. Two categories,
// "TriggerStart" and "TriggerStop", shown and saved like the other categories; each breakpoint
// places one pod trigger point (low-level kind 100, its role in the data word) per address its
// location resolves to.

class TriggerBpCategory;

// Not final: hosts reach breakpoints the driver module made, and their calls must go through the
// objects' own functions.
class TriggerBreakpoint : public Dbu::CommonUleBreakpoint {
public:
    enum Role : std::int32_t { kStart = 0, kStop = 1 };
    TriggerBreakpoint(const DkUle& ule, TriggerBpCategory* category);

    std::uint16_t GetType() const override { return Dbu::kTypeCode; }
    std::string Describe() const override;
    bool AddLowLevelBreaks(const DcLocation& location, std::uint32_t size) override;
    // A trigger point never stops the program.
    bool OnHit() override { return false; }
    std::int32_t Role() const { return role_; }
    void SetRole(std::int32_t role) { role_ = role; }

private:
    std::int32_t role_ = kStart;
};

// An editable copy of a trigger breakpoint, or of one still to be made.
class TriggerBreakpointDescr final : public BfUserBreakpointDescr {
public:
    // A new one, made on the start or the stop page.
    explicit TriggerBreakpointDescr(std::int32_t role, std::string location = {});
    explicit TriggerBreakpointDescr(TriggerBreakpoint& breakpoint);

    // The location parses and, once breakpoints are placed in the target, resolves into the
    // code zone.
    bool Validate() const override;
    // "TriggerStart @ " or "TriggerStop @ " and the location text.
    std::string GetText() const override;
    // Creates, changes or deletes the breakpoint.
    bool Apply() override;
    DkUle GetUle() const override;
    std::string GetTypeName() const { return role == TriggerBreakpoint::kStop ? "TriggerStop" : "TriggerStart"; }
    bool IsChanged() const { return modified_; }

    std::string locationText;
    std::int32_t role = TriggerBreakpoint::kStart;

private:
    TriggerBreakpoint* breakpoint_ = nullptr;
};

class TriggerBpCategory : public BfUserBreakCategoryProvider {
public:
    ~TriggerBpCategory() override;

    std::string GetName() const override { return name_; }
    std::string GetDescription() const override { return name_; }
    // Code breaks (1) and trigger points (100).
    bool SupportsType(std::uint16_t type) const override { return type == Dbu::kTypeCode || type == 100; }
    DkUleUserBreakpointBase* CreateBreakpoint(const DkUle& ule, std::uint16_t type) override;
    const char* GetEnabledMarkName() const override { return enabledMark_; }
    const char* GetDisabledMarkName() const override { return disabledMark_; }
    std::unique_ptr<BfUserBreakpointDescr> CreateDescriptor(DkUserBreakpointBase& breakpoint) const override;
    // Location text, enabled flag, role.
    bool SaveBreakpoint(IfPerOStream& out, DkUserBreakpointBase& breakpoint) override;
    bool LoadBreakpoint(IfPerIStream& in) override;
    std::int32_t Role() const { return role_; }

    // The breakpoint of this category, enabled as given and registered.
    TriggerBreakpoint* Make(const DkUle& ule, bool enabled);

    static TriggerBpCategory* Start();
    static TriggerBpCategory* Stop();
    // The driver's session start makes both categories once; answers whether they exist.
    static bool CreateStart();
    static bool CreateStop();
    // The session's end: every trigger breakpoint detached and deleted, then the categories.
    static void DestroyAll();

private:
    TriggerBpCategory(std::int32_t role);

    std::int32_t role_;
    std::string name_;
    const char* enabledMark_;
    const char* disabledMark_;
};

#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/driverlib/DbuBpCondition.h"
#include "debugger/driverlib/DbuLowLevelBreaks.h"
#include "debugger/kit/DkUle.h"
#include "debugger/kit/DkUleUserBreakpointBase.h"
#include "debugger/kit/DkValue.h"

class BfUserBreakCategoryProvider;

// Conditions and actions of the driver's breakpoints, evaluated by the kernel in its global
// (frame-less) context. Nothing compiled is kept between hits: a kept kernel handle would
// outlive the kernel when the library ends after it.
class DbuKernelBpEvaluator : public DbuBpEvaluator {
public:
    std::unique_ptr<DbuBpValue> Evaluate(const std::string& text) override;
    static bool Compiles(const std::string& text);
    static DbuKernelBpEvaluator& Instance();
};

namespace Dbu {

// The breakpoint codes the categories and the kernel exchange.
enum BreakType : std::uint16_t { kTypeCode = 1, kTypeRead = 2, kTypeWrite = 3, kTypeReadWrite = 4 };
// Access flags of data and immediate breakpoints.
enum Access : std::uint32_t { kRead = 1, kWrite = 2 };
// The kinds of driver break a breakpoint asks the registry for.
enum LowLevelKind : std::uint32_t { kLlCode = 0, kLlRead = 1, kLlWrite = 2, kLlImmRead = 4, kLlImmWrite = 5 };

// What every breakpoint kind of the driver library shares: the category that made it, the
// enabled flag, a condition with skip count, an action and a task filter.
class CommonBreakpoint : public virtual DkUserBreakpointBase {
public:
    explicit CommonBreakpoint(BfUserBreakCategoryProvider* category);
    ~CommonBreakpoint() override = default;

    virtual std::string GetCategoryName() const;
    // Arms with the current settings (re-arming an armed breakpoint), or disarms.
    virtual bool Activate(bool enable);
    virtual std::string Describe() const = 0;
    // True when execution must stop.
    virtual bool OnHit();
    virtual void SetCondition(const DbuBpConditionSettings& settings) { condition_.Set(settings); }
    DbuBpConditionSettings GetCondition() const { return condition_.Get(); }
    const DbuBpStdCondition& Condition() const { return condition_; }
    virtual bool CheckCondition();
    virtual void SetAction(const std::string& text) { action_.Set(text); }
    const DbuBpStdAction& GetAction() const { return action_; }
    virtual bool RunAction() { return action_.Run(); }
    bool IsTaskSpecific() const { return taskSpecific_; }
    std::uint32_t GetTask() const { return task_; }
    void SetTask(std::uint32_t task) {
        taskSpecific_ = true;
        task_ = task;
    }
    void ClearTask() { taskSpecific_ = false; }
    bool TaskMatches() const;

    bool IsEnabled() const override { return enabled_; }
    BfUserBreakCategoryProvider* Category() const { return category_; }

protected:
    BfUserBreakCategoryProvider* category_;
    bool enabled_ = false;
    DbuBpStdCondition condition_;
    DbuBpStdAction action_;
    bool taskSpecific_ = false;
    std::uint32_t task_ = 0;
};

class CommonUleBreakpoint;

// One registration of one location and one kind in the low-level break registry.
class UserLowLevelBreakpoint : public DbuLowLevelBreakHandler {
public:
    explicit UserLowLevelBreakpoint(CommonUleBreakpoint& owner) : owner_(owner) {}
    // A registration still held is given back, so the registry never calls a dead owner.
    ~UserLowLevelBreakpoint() override;
    std::int32_t OnHit(DbuBreakRegistration record) override;
    bool Set(const DcLocation& location, std::uint32_t kind, std::uint32_t count, std::int32_t extra);
    bool Clear();
    void GetUsageLines(std::vector<std::string>& lines) const;

private:
    CommonUleBreakpoint& owner_;
    DbuBreakRegistration registration_ = 0;
};

// A breakpoint placed by a location expression, set in the driver as one registration per
// location and kind.
class CommonUleBreakpoint : public CommonBreakpoint, public DkUleUserBreakpointBase {
public:
    CommonUleBreakpoint(const DkUle& ule, BfUserBreakCategoryProvider* category);

    virtual bool AddLowLevelBreaks(const DcLocation& location, std::uint32_t size) = 0;

    bool Detach() override { return SetEnabled(false); }
    bool IsEnabled() const override { return enabled_; }
    bool SetEnabled(bool enabled) override;
    DkUle& GetUle(DkUle& ule) const override {
        ule = ule_;
        return ule;
    }
    void SetUle(const DkUle& ule) override { ule_ = ule; }
    std::string GetText(bool longForm) const override;
    const DkUle& Ule() const { return ule_; }
    std::size_t RegistrationCount() const { return registrations_.size(); }

protected:
    // Whether the category was made to take ranges.
    bool RangesAllowed() const;
    // `extra` is the data word the driver gets with the break (a trigger point's role, say).
    bool RegisterKind(const DcLocation& location, std::uint32_t kind, std::uint32_t count, std::int32_t extra = 0);

private:
    std::vector<std::unique_ptr<UserLowLevelBreakpoint>> registrations_;
    DkUle ule_;
};

class CodeBreakpoint : public CommonUleBreakpoint {
public:
    using CommonUleBreakpoint::CommonUleBreakpoint;
    std::uint16_t GetType() const override { return kTypeCode; }
    std::string Describe() const override;
    bool AddLowLevelBreaks(const DcLocation& location, std::uint32_t size) override {
        return RegisterKind(location, kLlCode, RangesAllowed() ? size : 1);
    }
};

// Stops at every hit: no condition, no action, no task filter.
class SimpleCodeBreakpoint : public CommonUleBreakpoint {
public:
    using CommonUleBreakpoint::CommonUleBreakpoint;
    std::uint16_t GetType() const override { return kTypeCode; }
    std::string Describe() const override;
    bool AddLowLevelBreaks(const DcLocation& location, std::uint32_t) override {
        return RegisterKind(location, kLlCode, 1);
    }
};

// Writes a numbered message to the debug log at each hit and never stops.
class TraceBreakpoint : public CommonUleBreakpoint, private DkNotifySubscriber {
public:
    using CommonUleBreakpoint::CommonUleBreakpoint;
    std::uint16_t GetType() const override { return kTypeCode; }
    std::string Describe() const override;
    bool AddLowLevelBreaks(const DcLocation& location, std::uint32_t size) override {
        return RegisterKind(location, kLlCode, RangesAllowed() ? size : 1);
    }
    bool OnHit() override;
    const std::string& GetMessage() const { return message_; }
    void SetMessage(const std::string& text) { message_ = text; }
    bool IsMessageStyle() const { return messageStyle_; }
    void SetMessageStyle(bool on) { messageStyle_ = on; }

private:
    void OnNotify(std::uint32_t code) override;
    std::string MessagePart() const;

    std::string message_;
    bool messageStyle_ = false;
    std::uint32_t counter_ = 0;
};

// Stops on a read and/or write of a memory range.
class DataBreakpoint : public CommonUleBreakpoint {
public:
    using CommonUleBreakpoint::CommonUleBreakpoint;
    std::uint16_t GetType() const override;
    std::string Describe() const override;
    bool AddLowLevelBreaks(const DcLocation& location, std::uint32_t size) override;
    std::uint32_t GetAccess() const { return access_; }
    void SetAccess(std::uint32_t access) { access_ = access; }

private:
    std::uint32_t access_ = kRead | kWrite;
};

// Runs its action on a read or a write and lets execution go on.
class ImmBreakpoint : public CommonUleBreakpoint {
public:
    using CommonUleBreakpoint::CommonUleBreakpoint;
    std::uint16_t GetType() const override { return access_ == kRead ? kTypeRead : kTypeWrite; }
    std::string Describe() const override;
    bool AddLowLevelBreaks(const DcLocation& location, std::uint32_t size) override;
    bool OnHit() override;
    std::uint32_t GetAccess() const { return access_; }
    void SetAccess(std::uint32_t access) { access_ = access; }

private:
    std::uint32_t access_ = kRead;
};

}  // namespace Dbu

/*
 * Creates, describes, saves, loads and deletes the debugger's breakpoints for five kinds, and
 * serves the macros that set breakpoints. One class does the work and switches on its kind_; the
 * derived classes fix the kind and record themselves as the instance that the macro functions look
 * up. A breakpoint is made first, then given its settings, and registered last. SaveBreakpoint and
 * LoadBreakpoint share a field order that depends on the kind, so a change to one needs the same
 * change in the other.
 */
#include "debugger/driverlib/BfUserBreakCategoryProvider.h"

#include "debugger/driverlib/BfUserBreakpointDescr.h"
#include "debugger/driverlib/DbuBreakpoints.h"
#include "debugger/driverlib/DbuMessages.h"
#include "debugger/kit/DkUle.h"
#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"

namespace {

using Dbu::BpKind;

constexpr const char* kSimpleCodeMacroWarning =
    "The __setCodeBreak macro contains a condition and/or an action\nand that is not allowed for Simple Code "
    "breakpoints.\nThese things will be ignored.";  // 25706

struct KindData {
    const char* name;
    const char* description;
};

// The default branch stands for kImm, here and in the other switches on the kind, so a newly added
// kind would be treated as Imm until each switch gets a case.
KindData Data(BpKind kind) {
    switch (kind) {
    case BpKind::kCode: return {"STD_CODE", "Code"};                     // 25608
    case BpKind::kSimpleCode: return {"STD_SIMPLE_CODE", "Simple Code"};  // 25705
    case BpKind::kLog: return {"STD_LOG", "Log"};                        // 25619
    case BpKind::kData: return {"STD_DATA", "Data"};                     // 25616
    default: return {"STD_IMM", "Imm"};                                  // 25618
    }
}

// The kinds whose location can be a source file, and whose path is therefore rewritten on saving
// and loading.
bool IsCodeKind(BpKind kind) { return kind == BpKind::kCode || kind == BpKind::kSimpleCode || kind == BpKind::kLog; }

// The breakpoint as this category's kind, or null.
Dbu::CommonUleBreakpoint* OfKind(DkUserBreakpointBase& breakpoint, BpKind kind) {
    // The dynamic_cast is what makes the later static_casts to the concrete class valid: a
    // breakpoint of another kind comes back as null.
    switch (kind) {
    case BpKind::kCode: return dynamic_cast<Dbu::CodeBreakpoint*>(&breakpoint);
    case BpKind::kSimpleCode: return dynamic_cast<Dbu::SimpleCodeBreakpoint*>(&breakpoint);
    case BpKind::kLog: return dynamic_cast<Dbu::TraceBreakpoint*>(&breakpoint);
    case BpKind::kData: return dynamic_cast<Dbu::DataBreakpoint*>(&breakpoint);
    default: return dynamic_cast<Dbu::ImmBreakpoint*>(&breakpoint);
    }
}

// Kinds without an access setting yield 0, and SetAccess leaves them unchanged, so callers need no
// check of their own.
std::uint32_t AccessOf(Dbu::CommonUleBreakpoint& b) {
    if (auto* d = dynamic_cast<Dbu::DataBreakpoint*>(&b)) return d->GetAccess();
    if (auto* i = dynamic_cast<Dbu::ImmBreakpoint*>(&b)) return i->GetAccess();
    return 0;
}

void SetAccess(Dbu::CommonUleBreakpoint& b, std::uint32_t access) {
    if (auto* d = dynamic_cast<Dbu::DataBreakpoint*>(&b)) d->SetAccess(access);
    if (auto* i = dynamic_cast<Dbu::ImmBreakpoint*>(&b)) i->SetAccess(access);
}

}  // namespace

// Rewrites the file path of a source location in terms of $PROJ_DIR$ or $TOOLKIT_DIR$, keeping
// line and column. Locations that are not in source, or lie under neither directory, come back
// unchanged.
DkUle DbuUleWithArgumentVariables(const DkUle& ule) {
    DkSourceUle source = ule.AsSourceUle();
    if (!source.GetHandle()) return ule;
    const DkSourcePosition position = source.GetSourcePosition();
    std::string project, toolkit;
    const bool inProject = IfReverseExpandSingleArgVars("$PROJ_DIR$", position.GetFile(), project);
    const bool inToolkit = IfReverseExpandSingleArgVars("$TOOLKIT_DIR$", position.GetFile(), toolkit);
    std::string path;
    if (inProject && inToolkit) {
        // These start as the bare variables and are expanded in place, so that the lengths of the
        // real directories can be compared.
        std::string projectDir = "$PROJ_DIR$", toolkitDir = "$TOOLKIT_DIR$", failed;
        IfExpandSingleArgVars(projectDir, false, failed);
        IfExpandSingleArgVars(toolkitDir, false, failed);
        // Both directories contain the file, so one is nested in the other, and the longer path is
        // the closer one. With a project directory of 10 characters and a toolkit directory of 18,
        // the toolkit form is used; equal lengths give the project form.
        path = projectDir.size() < toolkitDir.size() ? toolkit : project;
    } else if (inProject || inToolkit) {
        path = inProject ? project : toolkit;
    } else {
        return ule;
    }
    return DkSourceUle(source, DkSourcePosition(path, position.GetLine(), position.GetColumn()));
}

// The inverse of DbuUleWithArgumentVariables, used on loading. If the expansion fails, the
// location is returned as it was read.
DkUle DbuUleWithExpandedPath(const DkUle& ule) {
    DkSourceUle source = ule.AsSourceUle();
    if (!source.GetHandle()) return ule;
    const DkSourcePosition position = source.GetSourcePosition();
    std::string path = position.GetFile(), failed;
    if (!IfExpandSingleArgVars(path, false, failed)) return ule;
    return DkSourceUle(source, DkSourcePosition(path, position.GetLine(), position.GetColumn()));
}

namespace {

// Writes skip count, expression and changed flag; ReadCondition must extract them in this order
// and with matching types.
void WriteCondition(IfPerOStream& out, const DbuBpConditionSettings& c) {
    out << static_cast<unsigned long>(c.skipCount) << c.expression << static_cast<int>(c.changed);
}

DbuBpConditionSettings ReadCondition(IfPerIStream& in) {
    unsigned long skips = 0;
    std::string text;
    int changed = 0;
    in >> skips >> text >> changed;
    // The one stored number fills both count fields, so a saved skip count of 5 loads as 5 and 5.
    // A changed flag other than zero becomes 1.
    return DbuBpConditionSettings{static_cast<std::uint32_t>(skips), static_cast<std::uint32_t>(skips),
                                  changed != 0 ? 1 : 0, text};
}

template <class Category>
Category*& InstanceOf() {
    // Each category class gets its own static pointer, null until an object is constructed. It is
    // returned by reference so that constructors and destructors can assign it.
    static Category* instance = nullptr;
    return instance;
}

}  // namespace

// Accepts only a breakpoint that belongs to this category. A null pointer also ends in false,
// since the cast then yields null.
bool BfUserBreakCategoryProvider::DeleteBreakpoint(DkUserBreakpointBase* breakpoint) {
    auto* b = dynamic_cast<Dbu::CommonUleBreakpoint*>(breakpoint);
    // Detach comes last, so a foreign breakpoint is not touched. If it refuses, the object is not
    // deleted and the pointer stays valid; after a result of true it must not be used again.
    if (!b || b->Category() != this || !b->Detach()) return false;
    delete b;
    return true;
}

namespace Dbu {

UleBpCategory::UleBpCategory(BpKind kind, bool rangesAllowed)
    : BfUserBreakCategoryProvider(rangesAllowed), kind_(kind), description_(Data(kind).description) {}

std::string UleBpCategory::GetName() const { return Data(kind_).name; }

bool UleBpCategory::SupportsType(std::uint16_t type) const {
    // The type has to match the kind: data breakpoints take read, write or both, and the code
    // kinds take only kTypeCode. Imm breakpoints match no type.
    if (kind_ == BpKind::kData) return type == kTypeRead || type == kTypeWrite || type == kTypeReadWrite;
    if (kind_ == BpKind::kImm) return false;
    return type == kTypeCode;
}

// Only allocates the object for the kind. The callers here must go on to register it, or detach
// and delete it when they give up.
CommonUleBreakpoint* UleBpCategory::Make(const DkUle& ule) {
    switch (kind_) {
    case BpKind::kCode: return new CodeBreakpoint(ule, this);
    case BpKind::kSimpleCode: return new SimpleCodeBreakpoint(ule, this);
    case BpKind::kLog: return new TraceBreakpoint(ule, this);
    case BpKind::kData: return new DataBreakpoint(ule, this);
    default: return new ImmBreakpoint(ule, this);
    }
}

DkUleUserBreakpointBase* UleBpCategory::CreateBreakpoint(const DkUle& ule, std::uint16_t type) {
    CommonUleBreakpoint* b = Make(ule);
    // A type other than plain read or plain write means both for data breakpoints, but no access
    // at all for Imm ones on the next line.
    if (kind_ == BpKind::kData) SetAccess(*b, type == kTypeRead ? kRead : type == kTypeWrite ? kWrite : kRead | kWrite);
    if (kind_ == BpKind::kImm) SetAccess(*b, type == kTypeRead ? kRead : type == kTypeWrite ? kWrite : 0);
    b->Register(*this);
    return b;
}

std::unique_ptr<BfUserBreakpointDescr> UleBpCategory::CreateDescriptor(DkUserBreakpointBase& breakpoint) const {
    // A breakpoint of another kind gives a null descriptor, which callers have to expect.
    CommonUleBreakpoint* b = OfKind(breakpoint, kind_);
    if (!b) return nullptr;
    switch (kind_) {
    case BpKind::kCode: return std::make_unique<CodeBreakpointDescr>(static_cast<CodeBreakpoint&>(*b));
    case BpKind::kSimpleCode: return std::make_unique<SimpleCodeBreakpointDescr>(static_cast<SimpleCodeBreakpoint&>(*b));
    case BpKind::kLog: return std::make_unique<TraceBreakpointDescr>(static_cast<TraceBreakpoint&>(*b));
    case BpKind::kData: return std::make_unique<DataBreakpointDescr>(static_cast<DataBreakpoint&>(*b));
    default: return std::make_unique<ImmBreakpointDescr>(static_cast<ImmBreakpoint&>(*b));
    }
}

// Writes location and enabled flag, then, except for simple code, task flag, task, access for data
// and Imm only, the condition, and finally message and style for a log or the action for the rest.
bool UleBpCategory::SaveBreakpoint(IfPerOStream& out, DkUserBreakpointBase& breakpoint) {
    CommonUleBreakpoint* b = OfKind(breakpoint, kind_);
    if (!b) return false;
    // Code locations are stored with directory variables, so the saved breakpoint still finds its
    // file when the project or toolkit directory has moved.
    const DkUle ule = IsCodeKind(kind_) ? DbuUleWithArgumentVariables(b->Ule()) : b->Ule();
    out << (kind_ == BpKind::kImm ? ule.GetText() : ule.GetLongText()) << b->IsEnabled();
    // Simple code breakpoints have no further settings, and LoadBreakpoint likewise reads nothing
    // more for them.
    if (kind_ == BpKind::kSimpleCode) return out.IsGood();
    out << b->IsTaskSpecific() << static_cast<unsigned long>(b->GetTask());
    if (kind_ == BpKind::kData || kind_ == BpKind::kImm) out << static_cast<unsigned long>(AccessOf(*b));
    WriteCondition(out, b->GetCondition());
    if (auto* log = dynamic_cast<TraceBreakpoint*>(b)) out << log->GetMessage() << log->IsMessageStyle();
    else out << b->GetAction().Get();
    return out.IsGood();
}

bool UleBpCategory::LoadBreakpoint(IfPerIStream& in) {
    std::string location;
    // These defaults stay in force for fields that the kind does not store; for simple code,
    // taskSpecific stays false and no task is set.
    bool enabled = false, taskSpecific = false;
    unsigned long task = 0, access = 0;
    in >> location >> enabled;
    if (kind_ != BpKind::kSimpleCode) in >> taskSpecific >> task;
    // Covers Imm as well as data: both store an access value and parse their location in the same
    // mode.
    const bool data = kind_ == BpKind::kData || kind_ == BpKind::kImm;
    if (data) in >> access;
    DkUle ule = DkUle::FromText(location, data);
    // The variables are expanded before Make, because the breakpoint is constructed with the
    // finished location.
    if (IsCodeKind(kind_)) ule = DbuUleWithExpandedPath(ule);
    CommonUleBreakpoint* b = Make(ule);
    // Has to come at this point, as it consumes the three condition fields that lie between the
    // access and the message or action.
    if (kind_ != BpKind::kSimpleCode) b->SetCondition(ReadCondition(in));
    if (auto* log = dynamic_cast<TraceBreakpoint*>(b)) {
        std::string message;
        bool style = false;
        in >> message >> style;
        log->SetMessage(message);
        log->SetMessageStyle(style);
    } else if (kind_ != BpKind::kSimpleCode) {
        std::string action;
        in >> action;
        b->SetAction(action);
    }
    // The order differs by kind: data and Imm breakpoints get task and access before the enabled
    // state is applied, while the code kinds are enabled first and get their task afterwards.
    if (data) {
        if (taskSpecific) b->SetTask(static_cast<std::uint32_t>(task));
        SetAccess(*b, static_cast<std::uint32_t>(access));
        b->SetEnabled(enabled);
    } else {
        b->SetEnabled(enabled);
        if (taskSpecific) b->SetTask(static_cast<std::uint32_t>(task));
    }
    b->Register(*this);
    return true;
}

// Last step for the macro functions. It takes over b: on success the breakpoint is registered, the
// change is broadcast and its id returned; on failure it is deleted and 0 returned.
std::uint32_t UleBpCategory::FinishMacroBreakpoint(CommonUleBreakpoint* b, const std::string& condition,
                                                   const std::string& action) {
    // Empty texts skip the compile check. The tests run from left to right, so enabling is
    // attempted only once condition and action have both compiled.
    if ((!condition.empty() && !DbuKernelBpEvaluator::Compiles(condition)) ||
        (!action.empty() && !DbuKernelBpEvaluator::Compiles(action)) || !b->SetEnabled(true)) {
        b->Detach();
        delete b;
        return 0;
    }
    b->Register(*this);
    DkBroadcastBreakpointChange();
    return b->GetId();
}

// ---- the five categories --------------------------------------------------------------------

#define DBU_INSTANCE(Class)                                   \
    Class::~Class() { InstanceOf<Class>() = nullptr; }        \
    Class* Class::Instance() { return InstanceOf<Class>(); }

// Each use defines a destructor that clears the class's instance pointer and the Instance() that
// reads it, so the macro functions see null once the category is gone.
DBU_INSTANCE(CodeBpCategory)
DBU_INSTANCE(SimpleCodeBpCategory)
DBU_INSTANCE(TraceBpCategory)
DBU_INSTANCE(DataBpCategory)
DBU_INSTANCE(ImmBpCategory)
#undef DBU_INSTANCE

CodeBpCategory::CodeBpCategory(bool rangesAllowed) : UleBpCategory(BpKind::kCode, rangesAllowed) {
    // Keep at most one object per class alive: a second one would replace the pointer, and
    // destroying either would clear it.
    InstanceOf<CodeBpCategory>() = this;
}
SimpleCodeBpCategory::SimpleCodeBpCategory() : UleBpCategory(BpKind::kSimpleCode, false) {
    InstanceOf<SimpleCodeBpCategory>() = this;
}
TraceBpCategory::TraceBpCategory(bool rangesAllowed) : UleBpCategory(BpKind::kLog, rangesAllowed) {
    InstanceOf<TraceBpCategory>() = this;
}
DataBpCategory::DataBpCategory(bool rangesAllowed) : UleBpCategory(BpKind::kData, rangesAllowed) {
    InstanceOf<DataBpCategory>() = this;
}
ImmBpCategory::ImmBpCategory() : UleBpCategory(BpKind::kImm, false) { InstanceOf<ImmBpCategory>() = this; }

// Sets a full code breakpoint and returns its id, or 0 if the location cannot be parsed or the
// final step fails.
std::uint32_t CodeBpCategory::CreateFromMacro(const std::string& location, std::uint32_t skips,
                                              const std::string& condition, bool conditionTrue,
                                              const std::string& action) {
    const DkUle ule = DkUle::FromText(location, false);
    if (!ule.GetHandle()) return 0;
    CommonUleBreakpoint* b = Make(ule);
    // The skip count goes into both count fields, and the flag is inverted into the changed
    // setting: 3 skips with conditionTrue false give 3, 3, 1.
    b->SetCondition(DbuBpConditionSettings{skips, skips, conditionTrue ? 0 : 1, condition});
    b->SetAction(action);
    return FinishMacroBreakpoint(b, condition, action);
}

// The skip count and the condition mode are unnamed because this kind cannot use them. A condition
// or action only brings up the warning; the breakpoint is still set.
std::uint32_t SimpleCodeBpCategory::CreateFromMacro(const std::string& location, std::uint32_t,
                                                    const std::string& condition, bool, const std::string& action) {
    const DkUle ule = DkUle::FromText(location, false);
    if (!ule.GetHandle()) return 0;
    if (!condition.empty() || !action.empty()) DbuWarningDontAsk("DBU_WARN_SIMPLE_CODE_MACRO", kSimpleCodeMacroWarning);
    // Empty strings are passed on, so an ignored condition or action that does not compile cannot
    // make the call fail.
    return FinishMacroBreakpoint(Make(ule), std::string(), std::string());
}

std::uint32_t DataBpCategory::CreateFromMacro(const std::string& location, std::uint32_t skips,
                                              const std::string& condition, bool conditionTrue,
                                              std::uint32_t accessCode, const std::string& action) {
    // The cast holds because this category is always constructed with kData, for which Make
    // returns a DataBreakpoint.
    auto* b = static_cast<DataBreakpoint*>(Make(DkUle::FromText(location, true)));
    // Access code 1 means read and 2 means write; any other value selects both.
    b->SetAccess(accessCode == 1 ? kRead : accessCode == 2 ? kWrite : kRead | kWrite);
    b->SetCondition(DbuBpConditionSettings{skips, skips, conditionTrue ? 0 : 1, condition});
    b->SetAction(action);
    return FinishMacroBreakpoint(b, condition, action);
}

std::uint32_t ImmBpCategory::CreateFromMacro(const std::string& location, std::uint32_t kind,
                                             const std::string& action) {
    auto* b = static_cast<ImmBreakpoint*>(Make(DkUle::FromText(location, true)));
    // Any kind other than kLlImmRead is taken as write. There is no condition here, so only the
    // action is checked at the end.
    b->SetAccess(kind == kLlImmRead ? kRead : kWrite);
    b->SetAction(action);
    return FinishMacroBreakpoint(b, std::string(), action);
}

}  // namespace Dbu

// The full code category takes precedence, and the simple one serves only when no full one exists.
// With neither, the result is 0, the same value as for a breakpoint that could not be set.
std::uint32_t DbuMacroSetCodeBreak(const std::string& location, std::uint32_t skips, const std::string& condition,
                                   bool conditionTrue, const std::string& action) {
    if (auto* code = Dbu::CodeBpCategory::Instance())
        return code->CreateFromMacro(location, skips, condition, conditionTrue, action);
    if (auto* simple = Dbu::SimpleCodeBpCategory::Instance())
        return simple->CreateFromMacro(location, skips, condition, conditionTrue, action);
    return 0;
}

std::uint32_t DbuMacroSetDataBreak(const std::string& location, std::uint32_t skips, const std::string& condition,
                                   bool conditionTrue, std::uint32_t accessCode, const std::string& action) {
    // The category may not exist in the current session; the macro then reports 0 instead of
    // failing harder.
    auto* data = Dbu::DataBpCategory::Instance();
    return data ? data->CreateFromMacro(location, skips, condition, conditionTrue, accessCode, action) : 0;
}

std::uint32_t DbuMacroSetSimBreak(const std::string& location, std::uint32_t kind, const std::string& action) {
    auto* imm = Dbu::ImmBpCategory::Instance();
    return imm ? imm->CreateFromMacro(location, kind, action) : 0;
}

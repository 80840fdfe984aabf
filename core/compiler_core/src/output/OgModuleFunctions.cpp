/*
 * Builds a table of the module's functions, keyed by label, and answers queries on it. A function
 * has to be in the table before calls or an inline-assembler mark can be attached to it. Close
 * merges the argument frames of the calls into the callees and sets the flag that Builder and
 * Query assert on, so filling comes strictly before reading. Function indices live in a map of
 * their own, so having an entry does not by itself mean having an index.
 */
#include "core/compiler_core/src/output/OgModuleFunctions.h"

#include <algorithm>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"

OgFrameKind* OgModuleFunctions::AddFrameKind(bool isStatic, const OgFrameSegment& segment, std::uint32_t info) {
    // Taken before the push, so the first kind gets 0 and the index equals the position FrameKind
    // looks up.
    const auto index = static_cast<std::uint32_t>(frameKinds_.size());
    frameKinds_.push_back(std::make_unique<OgFrameKind>(isStatic, segment, index, info));
    // The vector owns the kinds through pointers, so this address stays valid when later kinds
    // make it grow.
    return frameKinds_.back().get();
}

OgFrameKind* OgModuleFunctions::AddStackFrameKind(const OgFrameSegment& segment, std::uint32_t info) {
    return AddFrameKind(false, segment, info);
}

OgFrameKind* OgModuleFunctions::AddStaticFrameKind(const OgFrameSegment& segment, std::uint32_t info) {
    return AddFrameKind(true, segment, info);
}

OgModuleFunctions::FunctionInfo* OgModuleFunctions::Lookup(const OgAsmLabel* label) const {
    const auto found = functions_.find(label);
    // The cast lets the builder methods change the entry through the same lookup that the const
    // queries use.
    return found == functions_.end() ? nullptr : const_cast<FunctionInfo*>(&found->second);
}

OgModuleFunctions::FunctionInfo& OgModuleFunctions::Entry(OgAsmLabel* label) {
    // Creates an empty entry for a new label; an existing one keeps its contents, as its label is
    // only written again.
    FunctionInfo& info = functions_[label];
    info.definition.label = label;
    return info;
}

void OgModuleFunctions::AssignIndex(const OgAsmLabel* label) {
    // A label seen before keeps its number and the counter stays put, so indices are dense: A, B,
    // A gives 0, 1, 0.
    if (indices_.emplace(label, nextIndex_).second)
        ++nextIndex_;
}

void OgModuleFunctions::DefineFunction(const Definition& definition, OgSegmentPart* part, std::uint32_t offset) {
    // DeclareFunction and SetFdef create entries too, so for the same label they must come after
    // the definition.
    GeAssert(Lookup(definition.label) == nullptr, "OgModuleFunctions -- Function declared twice");
    FunctionInfo& info = Entry(definition.label);
    info.definition = definition;
    info.part = part;
    info.offset = offset;
    AssignIndex(definition.label);
    // Gathers the low three bits over the module: functions with 1 and 4 give 5.
    attributes_ |= definition.attributes & 7;
}

void OgModuleFunctions::AddCall(const CallInfo& call, OgSegmentPart* part, std::uint32_t offset) {
    FunctionInfo* caller = Lookup(call.caller);
    GeAssert(caller != nullptr, "OgModuleFunctions -- Unknown caller");
    if (caller == nullptr)
        return;
    // The part and offset given as arguments replace those in the caller's record, which is const
    // and therefore copied.
    CallInfo copy = call;
    copy.part = part;
    copy.offset = offset;
    caller->calls.push_back(std::move(copy));
    caller->definition.callFlags |= call.callee != nullptr ? kDirectCall : kIndirectCall;
}

void OgModuleFunctions::SetHasInlineAsm(OgAsmLabel* label) {
    FunctionInfo* info = Lookup(label);
    GeAssert(info != nullptr, "OgModuleFunctions -- SetHasInlineAsm for unknown function");
    if (info != nullptr)
        info->definition.callFlags |= kInlineAsm;
}

void OgModuleFunctions::DeclareFunction(OgAsmLabel* label) {
    if (Lookup(label) != nullptr)
        return;
    Entry(label);
    AssignIndex(label);
}

void OgModuleFunctions::SetFdef(OgAsmLabel* label, std::int32_t value) { Entry(label).definition.fdef = value; }

void OgModuleFunctions::MergeCalls() {
    // Declaring an external callee adds to the map while it is walked: std::map keeps the
    // iterators valid, and a new entry (no calls) may be visited or not without effect.
    for (auto& [label, info] : functions_) {
        for (const CallInfo& call : info.calls) {
            if (call.callee == nullptr)
                continue;
            // An external callee has no definition in this module; declaring it gives it an entry
            // and a function index.
            if (call.callee->Kind() == OgAsmLabelConcrete::kExternal)
                DeclareFunction(call.callee);
            // Runs once for each direct call, so the callee's argument frame takes in what all its
            // callers in this module pass.
            Entry(call.callee).definition.argFrame.MaxInto(call.calleeFrame);
        }
    }
}

OgFrameKind* OgModuleFunctionsQuery::FrameKind(std::size_t i) const {
    return i < frameKinds_.size() ? frameKinds_[i].get() : nullptr;
}

bool OgModuleFunctionsQuery::IsFrameSegment(const std::string& segmentName) const {
    for (const auto& kind : frameKinds_)
        if (kind->Segment().name == segmentName)
            return true;
    return false;
}

std::uint32_t OgModuleFunctionsQuery::FunctionIndex(const OgAsmLabel* label) const {
    const auto found = indices_.find(label);
    if (found == indices_.end()) {
        MsConsole::Instance().InternalError("OgModuleFunctions", "Unknown function: " + label->Name());
        // Zero is also the index of the first function, so the value alone does not show the
        // failure.
        return 0;
    }
    return found->second;
}

const OgFrameTable& OgModuleFunctionsQuery::ArgFrame(const OgAsmLabel* label) const {
    // Static because a reference is returned. Unlike LocMax and Enter, an unknown label is an
    // accepted case here and raises no assertion.
    static const OgFrameTable empty;
    const FunctionInfo* info = Lookup(label);
    return info != nullptr ? info->definition.argFrame : empty;
}

const OgModuleFunctions::FunctionInfo& OgModuleFunctionsQuery::Known(const OgAsmLabel* label, const char* what) const {
    const FunctionInfo* info = Lookup(label);
    if (info == nullptr) {
        GeAssert(false, "OgModuleFunctions -- %s: unknown function", what);
        // If the assertion returns, the accessors still get a valid reference: to an entry with
        // empty tables, no calls and an Fdef of 0.
        static const FunctionInfo none;
        return none;
    }
    return *info;
}

const OgFrameTable& OgModuleFunctionsQuery::LocMax(const OgAsmLabel* label) const {
    return Known(label, "LocMax").definition.localMax;
}

const OgFrameTable& OgModuleFunctionsQuery::Enter(const OgAsmLabel* label) const {
    return Known(label, "Enter").definition.enter;
}

std::int32_t OgModuleFunctionsQuery::Fdef(const OgAsmLabel* label) const { return Known(label, "Fdef").definition.fdef; }

OgModuleFunctionsQuery::CallRange OgModuleFunctionsQuery::Calls(const OgAsmLabel* label) const {
    const FunctionInfo& info = Known(label, "Calls");
    // The iterators point into the stored vector, so adding a call to this function would
    // invalidate them.
    return {info.calls.begin(), info.calls.end()};
}

std::uint32_t OgModuleFunctionsQuery::AttributeWord(const OgAsmLabel* label) const {
    // Bits of the word. The target describes no memory attribute of its functions to the output
    // settings, so none is marked in their function-attribute table.
    constexpr std::uint32_t kUnmarkedMemoryAttribute = 1u << 9;
    constexpr std::uint32_t kAnyCall = 1u << 12;
    // These names hide the class's call flags inside this function only; HasDirectCall and its
    // siblings still test bits 1, 2 and 4 of callFlags. With an Fdef of 0, a direct call and
    // inline assembler, the word is 0x200 + 0x1000 + 0x20000 + 0x80000 = 0xA1200.
    constexpr std::uint32_t kDirectCall = 1u << 17;
    constexpr std::uint32_t kIndirectCall = 1u << 18;
    constexpr std::uint32_t kInlineAssembler = 1u << 19;
    std::uint32_t word = static_cast<std::uint32_t>(Fdef(label)) | kUnmarkedMemoryAttribute;
    if (HasDirectCall(label)) word |= kDirectCall | kAnyCall;
    if (HasIndirectCall(label)) word |= kIndirectCall | kAnyCall;
    if (HasInlineAsm(label)) word |= kInlineAssembler;
    return word;
}

bool OgModuleFunctionsQuery::HasFlag(const OgAsmLabel* label, std::uint8_t flag) const {
    const FunctionInfo* info = Lookup(label);
    return info != nullptr && (info->definition.callFlags & flag) != 0;
}

OgModuleFunctions& OgModuleFunctionsConcrete::Builder() {
    GeAssert(!done_, "OgModuleFunctions -- Already done");
    return *this;
}

const OgModuleFunctionsQuery& OgModuleFunctionsConcrete::Query() const {
    GeAssert(done_, "OgModuleFunctions -- Not done yet");
    return *this;
}

void OgModuleFunctionsConcrete::Close() {
    // Called only for its assertion, which catches a second Close before the calls are merged
    // again.
    Builder();
    MergeCalls();
    done_ = true;
}

std::uint32_t OgModuleFunctionsQuery::LargestFrame() const {
    std::uint32_t largest = 0;
    // Walks a table by frame kind index; a module without functions leaves the result at 0.
    auto raise = [&](const OgFrameTable& table) {
        for (std::uint32_t i = 0; i < table.Size(); ++i) largest = std::max(largest, table.Find(i));
    };
    for (const auto& [label, function] : functions_) {
        raise(function.definition.argFrame);
        raise(function.definition.enter);
        raise(function.definition.localMax);
        for (const CallInfo& call : function.calls) {
            raise(call.callerFrame);
            raise(call.calleeFrame);
        }
    }
    return largest;
}

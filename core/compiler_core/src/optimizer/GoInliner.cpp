#include "core/compiler_core/src/optimizer/GoInliner.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/DiCallPoint.h"
#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/ir/GoScope.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaSymbolServices.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

// The callee's own request to be inlined (`inline` or the inline pragma).
bool Requested(const GoFunctionOptimizer& callee) {
    const quillc::PaFunctionSymbol* symbol = callee.Function();
    return symbol != nullptr && (symbol->IsInline() || symbol->IsForcedInline());
}

quillc::PaFunctionType* FunctionType(const GoFunctionOptimizer& callee) {
    quillc::PaType* type = callee.Function() != nullptr ? callee.Function()->Type() : nullptr;
    return type != nullptr ? type->AsFunctionType() : nullptr;
}

quillc::PaType* Plain(quillc::PaType* type) {
    return type != nullptr && type->HasMemoryAttribute() ? type->WithoutMemoryAttribute() : type;
}

DiSourceRange RangeOf(const DiStatement* statement) {
    return statement != nullptr ? statement->SourceRange() : DiSourceRange();
}

void Remark(int number, const DiStatement* statement, const GoFunctionOptimizer& callee) {
    const quillc::PaSymbol* symbol = callee.Function();
    MsConsole::Instance().Report(MsConsole::Level::Remark, MsMessageId("Go", number), RangeOf(statement), symbol,
                                 static_cast<const quillc::PaSymbol*>(nullptr));
}

// A site is remarked once, however often its test is asked. The key is the site's identity;
// nothing is ever walked in its order.
using Site = std::tuple<const GoFunctionOptimizer*, const GoFunctionOptimizer*, const DiStatement*>;
std::set<Site>& ReportedSites() {
    static std::set<Site> sites;
    return sites;
}

void RemarkSite(int number, const GoFunctionOptimizer& caller, const GoFunctionOptimizer& callee,
                const DiStatement* statement) {
    if (ReportedSites().insert(Site{&caller, &callee, statement}).second) Remark(number, statement, callee);
}

// The candidates in source order: remarks come out the same from run to run.
std::vector<DiStatement*> InSourceOrder(const std::set<DiStatement*>& statements) {
    std::vector<DiStatement*> ordered(statements.begin(), statements.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](DiStatement* a, DiStatement* b) { return RangeOf(a).Before(RangeOf(b)); });
    return ordered;
}

// The argument values of a call, first to last (a cell holds its value first, the rest second).
std::vector<GoExprCvm*> ArgumentCells(GoCallCvm* call) {
    std::vector<GoExprCvm*> cells;
    for (GoExprCvm* cell = call->Op2(); cell != nullptr && cell->Operation() == C::kArgument; cell = cell->Op2())
        cells.push_back(cell);
    return cells;
}

}  // namespace

bool GoCanInlineSite(GoFunctionOptimizer& callee, GoFunctionOptimizer& caller, GoCallCvm* call,
                     DiStatement* statement) {
    if (&callee == &caller) return false;
    const bool requested = Requested(callee);
    if (caller.Level() <= 2) {
        if (requested) RemarkSite(5, caller, callee, statement);
        return false;
    }
    if (!requested && !caller.Options().IsPassEnabled(4)) return false;
    if (caller.Options().IsPassEnabled(19)) return false;
    // With debug information calls stay calls. The copy's steps are written (an inlined-call
    // step, the callee's steps of the instance, a continuation), but where the call's own
    // statement keeps no code the copy begins at its address, and the debugger, stopped there,
    // names the call's line even at a breakpoint on the callee's.
    if (GoMain::Instance().DebugInformation()) {
        if (requested) RemarkSite(4, caller, callee, statement);
        return false;
    }
    if (!PaFunctionSpecialCallFlag(callee.Function())) return true;
    // A definition without prototype takes its arguments as the call passes them: only numbers,
    // and at least one for each parameter.
    std::size_t remaining = callee.Parameters().size();
    bool fails = false;
    for (GoExprCvm* cell : ArgumentCells(call)) {
        quillc::PaType* type = cell->Op1() != nullptr ? cell->Op1()->Type() : nullptr;
        if (type == nullptr || (type->AsIntegerType() == nullptr && type->AsFloatType() == nullptr)) fails = true;
        if (remaining > 0) --remaining;
    }
    if (remaining > 0) fails = true;
    if (!fails) return true;
    if (requested) RemarkSite(4, caller, callee, statement);
    return false;
}

int GoInlineNodeCount(GoFunctionOptimizer& callee, int limit) {
    int count = 0;
    std::set<const GoVar*> stored;
    GoCtrlFlow* flow = callee.Flow();
    for (GoBasicBlock* block = flow != nullptr ? flow->FirstBlock() : nullptr; block != nullptr;
         block = block->LayoutNext()) {
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            GoRootExprCvm* statement = root->AsRootExpr(C::kExpressionStatement);
            GoExprCvm* store = statement != nullptr ? statement->Expression() : nullptr;
            if (store != nullptr && store->Operation() == C::kStore && store->Op1() != nullptr) {
                GoVarAddrCvm* address = store->Op1()->AsVarAddr(C::kAutoAddress);
                // The first store to each temporary costs less: the copy mostly loses it.
                if (address != nullptr && address->Variable()->Symbol() == nullptr &&
                    stored.insert(address->Variable()).second)
                    count -= 4;
            }
            count += root->NodeCount();
            if (count > limit) return count;
        }
    }
    return count;
}

bool GoShouldInline(GoFunctionOptimizer& callee, int count, double weight, const std::set<DiStatement*>& candidates) {
    const GoTargetControlRecord& settings = GoMain::Instance().TargetControlRecord();
    const quillc::PaFunctionSymbol* symbol = callee.Function();
    const bool forSpeed = callee.Options().ForSpeed();
    // The two tests that pick limit A: a forced inline request, and the keyword's request.
    const bool firstTest = symbol != nullptr && symbol->IsForcedInline();
    const bool secondTest = symbol != nullptr && symbol->IsInline();
    const std::int32_t limitA = settings.InlineLimitA(forSpeed, firstTest, secondTest);
    const std::int32_t limitB = settings.InlineLimitB(forSpeed);
    const std::int32_t limitC = settings.InlineLimitC();
    quillc::PaFunctionType* type = FunctionType(callee);
    const bool returnsValue =
        type != nullptr && type->ReturnType() != nullptr && type->ReturnType()->AsVoidType() == nullptr;
    const std::int32_t overhead = GoInlineCallOverhead(callee.Parameters().size(), returnsValue);
    std::int32_t speed = 1;
    if (forSpeed) speed *= 2;
    if (secondTest) speed *= 2;
    const bool requested = Requested(callee);
    if (!requested && !callee.Options().IsPassEnabled(4)) return false;
    if (type == nullptr || type->IsVarArgs()) {
        if (requested) {
            for (DiStatement* statement : InSourceOrder(candidates)) Remark(4, statement, callee);
        }
        return false;
    }
    if (requested) return true;
    std::int32_t frame = 0;
    for (std::uint32_t i = callee.Variables().Size(); i-- > 1;) {
        GoVar* variable = callee.Variables().At(i);
        const quillc::PaDataSymbol* data = variable->Symbol() != nullptr ? variable->Symbol()->AsDataSymbol() : nullptr;
        if (data == nullptr || !data->IsAutomatic() || data->HasStaticStorage()) continue;
        const quillc::PaDataType* dataType = variable->Type() != nullptr ? variable->Type()->AsDataType() : nullptr;
        frame += dataType != nullptr ? static_cast<std::int32_t>(dataType->Size()) : 0;
        if (frame > limitB) return false;
    }
    const std::int32_t nodes = GoInlineNodeCount(callee, limitA);
    if (nodes > limitA) return false;
    if (nodes < limitC) return true;
    return GoInlineWeighs(nodes, count, weight, overhead, speed);
}

std::int32_t GoInlineCallOverhead(std::size_t parameters, bool returnsValue) {
    return 3 + 3 * static_cast<std::int32_t>(parameters) + (returnsValue ? 2 : 0);
}

bool GoInlineWeighs(std::int32_t nodes, std::int32_t count, double weight, std::int32_t overhead, std::int32_t speed) {
    const std::int32_t gain =
        static_cast<std::int32_t>(std::trunc(static_cast<double>(nodes + 2) * weight)) + overhead * count;
    return nodes * count <= gain || nodes * count < gain * speed;
}

namespace {

// The inline cloner whose copies of the callee's own variables (its parameters and locals) are
// temporaries of the caller: an inlined body has no debug records of its own yet, and a named
// variable of another instance would need them.
class GoInlineTemporaryCloner final : public GoInlineCloner {
public:
    explicit GoInlineTemporaryCloner(const GoInlineClonerRecord& record) : GoInlineCloner(record) {}

    GoVar* CopyOf(GoVar* old) {
        GoVar*& mapped = copies_[old];
        if (mapped == nullptr) {
            std::unique_ptr<GoVarAddrCvm> fresh(GoMakerBase::MakeTemporary(Plain(old->Type())));
            mapped = fresh->Variable();
        }
        return mapped;
    }

    GoCvm* Clone(GoVarAddrCvm* node) override {
        GoVar* old = node->Variable();
        const quillc::PaDataSymbol* data =
            old != nullptr && old->Symbol() != nullptr ? old->Symbol()->AsDataSymbol() : nullptr;
        if (data == nullptr || !data->IsAutomatic()) return GoUnrollMaker::Clone(node);
        return new GoVarAddrCvm(node->Operation(), CopyOf(old), node->Type());
    }

private:
    std::map<GoVar*, GoVar*> copies_;
};

// Copies one callee's blocks into one caller in place of one call.
class GoInliner {
public:
    GoInliner(GoFunctionOptimizer& callee, GoFunctionOptimizer& caller, GoCallCvm* call)
        : callee_(callee), caller_(caller), call_(call) {}
    bool Expand(DiStatement* statement);

private:
    GoBasicBlock* AddBlock(GoCvmList& roots) {
        previous_ = caller_.Flow()->NewBlock(roots, previous_);
        return previous_;
    }
    void AssignArguments(GoCvmList& entry, std::uint32_t base, GoScope* scope);

    GoFunctionOptimizer& callee_;
    GoFunctionOptimizer& caller_;
    GoCallCvm* call_;
    GoBasicBlock* previous_ = nullptr;
    GoInlineTemporaryCloner* cloner_ = nullptr;
};

void GoInliner::AssignArguments(GoCvmList& entry, std::uint32_t base, GoScope* scope) {
    const std::vector<quillc::PaVariableSymbol*>& parameters = callee_.Parameters();
    const std::vector<GoExprCvm*> cells = ArgumentCells(call_);
    // The last argument's assignment comes first, as the arguments are pushed.
    for (std::size_t i = cells.size(); i-- > 0;) {
        GoExprCvm* value = cells[i]->Op1();
        if (value == nullptr) continue;
        int position = 0;
        value->Cut(position);
        if (i >= parameters.size()) {
            // An argument no parameter takes is still evaluated, with the caller's own
            // variables: it is the caller's expression, moved out of the call before the call
            // goes.
            entry.AddLast(new GoRootExprConcreteCvm(C::kExpressionStatement, value));
            continue;
        }
        quillc::PaVariableSymbol* parameter = parameters[i];
        quillc::PaType* type = Plain(parameter->Type());
        // A parameter the body never reads still takes its argument's value, into a variable
        // of its own.
        GoVar* callee = callee_.Variables().Lookup(parameter, 0);
        GoVar* variable = callee != nullptr ? cloner_->CopyOf(callee) : caller_.Maker().MakeTemporary(type)->Variable();
        quillc::PaType* valueType = value->Type();
        if (valueType == nullptr || !valueType->Underlying()->Equals(*type->Underlying()))
            value = new GoExprConcreteCvm(C::kConvert, type, value, nullptr);
        GoVarAddrCvm* address =
            caller_.Maker().MakeVarAddrForVar(C::kAutoAddress, variable, variable->Type()->PointerTo());
        auto* store = GoMakerBase::MakeStore(type->Underlying(), address, value, scope);
        entry.AddLast(new GoRootExprConcreteCvm(C::kExpressionStatement, store));
    }
}

bool GoInliner::Expand(DiStatement* statement) {
    if (!GoCanInlineSite(callee_, caller_, call_, statement)) return false;
    GoCtrlFlow* calleeFlow = callee_.Flow();
    GoCtrlFlow* callerFlow = caller_.Flow();
    GoRootCvm* site = call_->EnclosingRoot();
    GoBasicBlock* home = site != nullptr ? site->Owner() : nullptr;
    GoEnterCvm* enter = calleeFlow != nullptr && calleeFlow->FirstBlock() != nullptr
                            ? calleeFlow->FirstBlock()->Statements().Head()->AsEnter()
                            : nullptr;
    GoScope* outer = call_->AliasKey();
    GoScope* calleeScope = enter != nullptr ? enter->BodyScope() : nullptr;
    if (callerFlow == nullptr || home == nullptr || enter == nullptr || outer == nullptr || calleeScope == nullptr)
        return false;
    std::unique_ptr<GoScopeMap> scopes = outer->CreateInlineMap(calleeScope);
    GoScope* mapped = scopes != nullptr ? scopes->Lookup(calleeScope) : nullptr;
    if (mapped == nullptr) {
        GoInternalError("GoInliner::Expand", "Unknown inlined scope");
        return false;
    }
    // The callee's instances 0 to m become the caller's b to b + m.
    const auto m = static_cast<std::uint32_t>(callee_.HighestInlineInstance());
    const auto base = static_cast<std::uint32_t>(caller_.HighestInlineInstance() + 1);
    caller_.SetHighestInlineInstance(static_cast<std::int32_t>(base + m));
    std::vector<std::uint32_t> indexMap;
    for (std::uint32_t i = 0; i <= m; ++i) indexMap.push_back(base + i);

    auto* returnLabel = new GoLabelCvm();
    quillc::PaFunctionType* type = FunctionType(callee_);
    quillc::PaType* resultType = type != nullptr ? type->ReturnType() : nullptr;
    GoVarAddrCvm* result = nullptr;
    if (resultType != nullptr && resultType->AsVoidType() == nullptr)
        result = caller_.Maker().MakeTemporary(resultType);
    // Without a call point the copy takes no debug steps: the front end gives calls none, and a
    // module with debug information inlines nothing.
    std::unique_ptr<DiInlineContext> context;
    if (call_->CallInfo() != nullptr)
        context = std::make_unique<DiInlineContext>(call_->CallInfo(), static_cast<int>(base));
    GoInlineClonerRecord record;
    record.resultDestination = result;
    record.returnLabel = returnLabel;
    record.resultType = resultType;
    record.scopeMap = scopes.get();
    record.statementCloner = context.get();
    record.caller = &caller_;
    record.callee = &callee_;
    record.indexMap = &indexMap;
    GoInlineTemporaryCloner cloner(record);
    cloner_ = &cloner;

    // The statements from the call's on go behind the return label, in a block of their own.
    GoCvmList& homeList = home->Statements();
    GoRootCvm* last = homeList.Last();
    GoCvmList rest;
    rest.AddLast(returnLabel);
    for (GoRootCvm* root = site;;) {
        GoRootCvm* next = root == last ? nullptr : root->RawNext();
        homeList.Remove(root);
        rest.AddLast(root);
        if (next == nullptr) break;
        root = next;
    }
    GoBasicBlock* continuation = callerFlow->NewBlock(rest, home);
    previous_ = home;

    std::vector<GoSyncInlineCallCvm*> regions;
    for (GoBasicBlock* block = calleeFlow->FirstBlock(); block != nullptr; block = block->LayoutNext()) {
        GoCvmList copy;
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            if (root->AsEnter() != nullptr) {
                GoCvmList entry;
                auto* first = new GoLabelCvm();
                auto* second = new GoLabelCvm();
                entry.AddLast(first);
                AssignArguments(entry, base, mapped);
                if (context != nullptr && context->InlinedCallStatement() != nullptr) {
                    auto* region = new GoSyncInlineCallCvm(context->InlinedCallStatement(), nullptr);
                    region->SetRange(static_cast<std::int32_t>(base), static_cast<std::int32_t>(base + m));
                    entry.AddLast(region);
                    regions.push_back(region);
                    cloner.SetInlineCall(region);
                }
                entry.AddLast(new GoJumpCvm(C::kGoto, second, nullptr));
                auto* jump = new GoJumpCvm(C::kGoto, first, nullptr);
                jump->SetOwner(previous_);
                previous_->Statements().AddLast(jump);
                AddBlock(entry);
                copy.AddLast(second);
                continue;
            }
            // A call inlined into the callee before, whose body is already gone, leaves only
            // its marks: they are not copied.
            if (GoSyncInlineCallCvm* inlined = root->AsSyncInlineCall()) {
                GoRootCvm* after = root->Next(list.Head());
                while (after != nullptr && after->AsSync() != nullptr && after->AsSyncInlineCall() == nullptr &&
                       after != inlined->ContinuationSync())
                    after = after->Next(list.Head());
                if (after != nullptr && after == inlined->ContinuationSync()) {
                    root = after;
                    continue;
                }
            }
            // The callee's debug steps come along only as steps of the inlined call: without
            // a call point they would be the callee's own (its beginning among them) inside
            // the caller, which the output takes for the callee's code.
            if (GoSyncCvm* sync = root->AsSync()) {
                const bool begins = sync->Statement() != nullptr && sync->Statement()->Kind() == kDiFuncBegin;
                if (context == nullptr || begins) continue;
            }
            GoCvm* cloned = root->Accept(cloner);
            GoRootCvm* copied = cloned != nullptr ? cloned->RootCvm() : nullptr;
            if (copied == nullptr) continue;
            copy.AddLast(copied);
            if (GoSyncInlineCallCvm* region = copied->AsSyncInlineCall()) {
                if (!regions.empty()) regions.back()->Syncs().insert(region);
                regions.push_back(region);
                cloner.SetInlineCall(region);
            } else if (GoSyncCvm* sync = copied->AsSync()) {
                if (sync->Statement() != nullptr && sync->Statement()->IsContinuation() && !regions.empty()) {
                    regions.pop_back();
                    cloner.SetInlineCall(regions.empty() ? nullptr : regions.back());
                }
            }
        }
        AddBlock(copy);
    }
    if (context != nullptr && context->Continuation() != nullptr) {
        GoSyncInlineCallCvm* region = regions.empty() ? nullptr : regions.back();
        auto* sync = new GoSyncConcreteCvm(context->Continuation(), region);
        if (region != nullptr) region->SetContinuationSync(sync);
        sync->PlaceBefore(previous_->Statements().Last());
        sync->SetOwner(previous_);
        cloner.SetInlineCall(nullptr);
    }
    (void)continuation;

    GoCvm* parent = call_->Parent();
    if (result != nullptr && parent != nullptr && parent->Operation() != C::kExpressionStatement) {
        auto* load = GoMakerBase::MakeLoad(resultType, static_cast<GoExprCvm*>(result->Accept(caller_.Maker())),
                                           call_->AliasKey());
        delete call_->ReplaceBy(load);
        delete result;
    } else {
        continuation->Statements().Remove(site);
        delete site;
        delete result;
    }
    caller_.MarkFlowStale();
    return true;
}

}  // namespace

bool GoInlineCallSite(GoFunctionOptimizer& callee, GoFunctionOptimizer& caller, GoCallCvm* call,
                      DiStatement* statement) {
    GoInliner inliner(callee, caller, call);
    return inliner.Expand(statement);
}

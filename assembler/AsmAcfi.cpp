#include "assembler/AsmAcfi.h"

#include <cctype>

#include "ToolUtil/check/GeAssert.h"

namespace quilla {
namespace {

// The engine whose internal-error report answers failed checks of the shared code (the
// handler of those checks is one per process, as the engine is).
AsmAcfi::Host* g_checkedEngine = nullptr;

void ReportFailedCheck(const char* text) {
    if (g_checkedEngine) g_checkedEngine->CfiInternalError("GeInternalError", text ? text : "");
}

}  // namespace

AsmAcfi::AsmAcfi(Host& host) : a_(host) { ClaimChecks(); }

AsmAcfi::~AsmAcfi() {
#ifdef QUILLA_WITH_CFI
    AcfiRunAbandon();
#endif
    ReleaseChecks();
}

void AsmAcfi::ClaimChecks() {
    if (g_checkedEngine == &a_) return;
    previousEngine_ = g_checkedEngine;
    previousHandler_ = GeSetInternalErrorHandler(ReportFailedCheck);
    g_checkedEngine = &a_;
}

void AsmAcfi::ReleaseChecks() {
    if (g_checkedEngine != &a_) return;
    g_checkedEngine = previousEngine_;
    GeSetInternalErrorHandler(previousHandler_);
    previousEngine_ = nullptr;
    previousHandler_ = nullptr;
}

int AsmAcfi::ParseDirective() {
#ifdef QUILLA_WITH_CFI
    return AcfiParseDirective(*this);
#else
    ReportText("CFI directives are not available in this build");
    return 0;
#endif
}

void AsmAcfi::ModuleStart() {
#ifdef QUILLA_WITH_CFI
    AcfiModuleStart(*this);
#endif
}

void AsmAcfi::ModuleEnd() {
#ifdef QUILLA_WITH_CFI
    AcfiModuleEnd(*this);
#endif
}

void AsmAcfi::RunEnd() {
#ifdef QUILLA_WITH_CFI
    AcfiRunEnd();
#endif
}

void AsmAcfi::ReportMessage(const std::optional<std::string>& text) { ReportText(text ? *text : std::string()); }

void AsmAcfi::ReportText(const std::string& text) {
    a_.CfiError(text);
    a_.CfiSkipLine();
}

void AsmAcfi::RequestPositionCallback(PositionCallback callback) {
    Stmt* s = a_.CfiStatement();
    if (!s) a_.CfiInternalError("get_backend_ptr_AI00", "get_backend_ptr_AI00() not valid");
    s->kind = S_BACKEND;
    s->AddExtras().backend = std::move(callback);
}

void AsmAcfi::InsertBackTrace(const WriteBackTrace& write, AcfiStatement* statement,
                              const std::optional<std::string>& functionName) {
    int32_t index = -1;
    if (functionName) {
        Label* l = a_.CfiSymbol(*functionName);
        // A local function gets its number with its symbol record, which only a module with debug
        // information writes: without one there is no number to name it by, and its block names
        // no function (as a block of NoFunction does) instead of ending the assembly.
        if (l && (l->attrs & A_FUNCTION)) index = l->funcIndex;
    }
    std::vector<uint8_t> bytes;
    write(index, bytes);
    if (bytes.empty()) return;
    Stmt* s = reinterpret_cast<Stmt*>(statement);
    if (!s) s = a_.CfiStatement();
    if (!s) a_.CfiInternalError("InsertBackTrace - AcfiAfe", "no statement");
    s->AddExtras().after.insert(s->AddExtras().after.end(), bytes.begin(), bytes.end());
}

AcfiStatement* AsmAcfi::CurrentStatement() { return reinterpret_cast<AcfiStatement*>(a_.CfiStatement()); }

bool AsmAcfi::SegmentTypeOf(const std::string& name, int32_t& type) {
    const Segment* s = a_.CfiSegmentNamed(name);
    if (!s) return false;
    type = s->type;
    return true;
}

bool AsmAcfi::LocalLabelPosition(const std::string& name, int32_t& segment, uint32_t& offset) {
    Label* l = a_.CfiSymbol(name);
    if (!l || (l->attrs & (A_EXTERN | A_UNDEFINED)) || !l->value) return false;
    a_.CfiSolve(l->value);
    if (l->value->type != X_RELOC) return false;
    segment = l->value->seg - 2;
    offset = static_cast<uint32_t>(l->value->value);
    return true;
}

std::optional<std::string> AsmAcfi::CurrentSegmentName() {
    const Segment* s = a_.CfiCurrentSegment();
    if (!s || s->reloc != 1) return std::nullopt;
    return s->name;
}

int32_t AsmAcfi::SegmentCount() { return a_.CfiSegmentOpenings(); }
int32_t AsmAcfi::ModuleCount() { return a_.CfiModuleCount(); }
void AsmAcfi::NextToken() { a_.CfiNext(); }
void AsmAcfi::SkipBlanks() { a_.CfiSkipBlanks(); }

std::optional<std::string> AsmAcfi::TokenAsName() {
    if (a_.CfiToken().code == T_NAME) return a_.CfiToken().text;
    if (a_.CfiOperatorWord(a_.CfiToken()) && !a_.CfiToken().text.empty() && std::isalpha(static_cast<unsigned char>(a_.CfiToken().text[0])))
        return a_.CfiToken().text;
    return std::nullopt;
}

std::optional<std::string> AsmAcfi::FunctionLabelName() {
    if (a_.CfiToken().code != T_NAME) return std::nullopt;
    Label* l = a_.CfiSymbol(a_.CfiToken().text);
    if (!l || !(l->attrs & (A_PUBLIC | A_LOCAL | A_FUNCTION))) return std::nullopt;
    return a_.CfiToken().text;
}

bool AsmAcfi::SegmentKindKeyword(int32_t& value) {
    if (a_.CfiToken().code != T_NAME) return false;
    Entry* e = a_.CfiKeyword(a_.CfiToken().text, 5);
    if (!e || e->kind != K_SEGTYPE) return false;
    value = static_cast<int32_t>(e->value);
    return true;
}

bool AsmAcfi::IsComma() { return a_.CfiToken().code == T_COMMA; }
bool AsmAcfi::IsOpenParen() { return a_.CfiToken().code == T_LPAR; }
bool AsmAcfi::IsCloseParen() { return a_.CfiToken().code == T_RPAR; }
bool AsmAcfi::IsPlus() { return a_.CfiToken().code == T_PLUS; }
bool AsmAcfi::IsMinus() { return a_.CfiToken().code == T_MINUS; }

bool AsmAcfi::TokenAsNumber(int32_t& value) {
    if (a_.CfiToken().code != T_NUMBER && a_.CfiToken().code != T_CHAR) return false;
    value = a_.CfiToken().value;
    return true;
}

void AsmAcfi::SkipLine() { a_.CfiSkipLine(); }

bool AsmAcfi::EndOfDirective() {
    a_.CfiSkipBlanks();
    if (a_.CfiToken().code == T_EOL || a_.CfiToken().code == T_EOF) {
        a_.CfiSkipLine();
        return true;
    }
    ReportText("Syntax error");
    return false;
}

bool AsmAcfi::TakeColon() {
    a_.CfiNext();
    a_.CfiSkipBlanks();
    return a_.CfiToken().code == T_COLON;
}

bool AsmAcfi::Expression(int32_t& value) {
    bool ok = false;
    value = a_.CfiAbsolute(ok);
    if (!ok) a_.CfiSkipLine();
    return ok;
}

bool AsmAcfi::ExpressionBeforeParen(int32_t& value) { return Expression(value); }

}  // namespace quilla

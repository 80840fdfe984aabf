#include "assembler/AsmAcfi.h"

#include <cctype>

#include "ToolUtil/check/GeAssert.h"
#include "assembler/AsmEngine.h"

namespace quilla {
namespace {

// The engine whose internal-error report answers failed checks of the shared code (the
// handler of those checks is one per process, as the engine is).
AsmEngine* g_checkedEngine = nullptr;

void ReportFailedCheck(const char* text) {
    if (g_checkedEngine) g_checkedEngine->InternalError("GeInternalError", text ? text : "", 0, 0);
}

}  // namespace

AsmAcfi::AsmAcfi(AsmEngine& engine) : a_(engine) {
    g_checkedEngine = &engine;
    GeSetInternalErrorHandler(ReportFailedCheck);
}

AsmAcfi::~AsmAcfi() {
#ifdef QUILLA_WITH_CFI
    AcfiRunAbandon();
#endif
    if (g_checkedEngine == &a_) {
        g_checkedEngine = nullptr;
        GeSetInternalErrorHandler(nullptr);
    }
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
    a_.UserError(103, text);
    a_.SkipLine();
}

void AsmAcfi::RequestPositionCallback(PositionCallback callback) {
    if (!a_.curStmt) a_.InternalError("get_backend_ptr_AI00", "get_backend_ptr_AI00() not valid");
    a_.curStmt->kind = S_BACKEND;
    a_.curStmt->AddExtras().backend = std::move(callback);
}

void AsmAcfi::InsertBackTrace(const WriteBackTrace& write, AcfiStatement* statement,
                              const std::optional<std::string>& functionName) {
    int32_t index = -1;
    if (functionName) {
        Label* l = a_.UserSymbol(*functionName, false, false);
        if (l && (l->attrs & A_FUNCTION)) {
            if (l->funcIndex == -1) a_.InternalError("InsertBackTrace - AcfiAfe", "findex == -1");
            index = l->funcIndex;
        }
    }
    std::vector<uint8_t> bytes;
    write(index, bytes);
    if (bytes.empty()) return;
    Stmt* s = reinterpret_cast<Stmt*>(statement);
    if (!s) s = a_.curStmt;
    if (!s) a_.InternalError("InsertBackTrace - AcfiAfe", "no statement");
    s->AddExtras().after.insert(s->AddExtras().after.end(), bytes.begin(), bytes.end());
}

AcfiStatement* AsmAcfi::CurrentStatement() { return reinterpret_cast<AcfiStatement*>(a_.curStmt); }

bool AsmAcfi::SegmentTypeOf(const std::string& name, int32_t& type) {
    std::string key = a_.SymbolKey(name);
    for (size_t i = 2; i < a_.segments.size(); ++i)
        if (a_.segments[i].name == key) {
            type = a_.segments[i].type;
            return true;
        }
    return false;
}

bool AsmAcfi::LocalLabelPosition(const std::string& name, int32_t& segment, uint32_t& offset) {
    Label* l = a_.UserSymbol(name, false, false);
    if (!l || (l->attrs & (A_EXTERN | A_UNDEFINED)) || !l->value) return false;
    a_.Exprs().Solve(l->value);
    if (l->value->type != X_RELOC) return false;
    segment = l->value->seg - 2;
    offset = static_cast<uint32_t>(l->value->value);
    return true;
}

std::optional<std::string> AsmAcfi::CurrentSegmentName() {
    if (a_.curSeg < 2 || a_.curSeg >= static_cast<int>(a_.segments.size())) return std::nullopt;
    const Segment& s = a_.segments[static_cast<size_t>(a_.curSeg)];
    if (s.reloc != 1) return std::nullopt;
    return s.name;
}

int32_t AsmAcfi::SegmentCount() { return a_.segmentOpenings; }
int32_t AsmAcfi::ModuleCount() { return a_.moduleCount; }
void AsmAcfi::NextToken() { a_.Next(); }
void AsmAcfi::SkipBlanks() { a_.SkipBlanks(); }

std::optional<std::string> AsmAcfi::TokenAsName() {
    if (a_.tok.code == T_NAME) return a_.tok.text;
    int cls = 0;
    if (a_.OperatorOf(a_.tok, &cls) && !a_.tok.text.empty() && std::isalpha(static_cast<unsigned char>(a_.tok.text[0])))
        return a_.tok.text;
    return std::nullopt;
}

std::optional<std::string> AsmAcfi::FunctionLabelName() {
    if (a_.tok.code != T_NAME) return std::nullopt;
    Label* l = a_.UserSymbol(a_.tok.text, false, false);
    if (!l || !(l->attrs & (A_PUBLIC | A_LOCAL | A_FUNCTION))) return std::nullopt;
    return a_.tok.text;
}

bool AsmAcfi::SegmentKindKeyword(int32_t& value) {
    if (a_.tok.code != T_NAME) return false;
    Entry* e = a_.Lookup(a_.tok.text, 5);
    if (!e || e->kind != K_SEGTYPE) return false;
    value = static_cast<int32_t>(e->value);
    return true;
}

bool AsmAcfi::IsComma() { return a_.tok.code == T_COMMA; }
bool AsmAcfi::IsOpenParen() { return a_.tok.code == T_LPAR; }
bool AsmAcfi::IsCloseParen() { return a_.tok.code == T_RPAR; }
bool AsmAcfi::IsPlus() { return a_.tok.code == T_PLUS; }
bool AsmAcfi::IsMinus() { return a_.tok.code == T_MINUS; }

bool AsmAcfi::TokenAsNumber(int32_t& value) {
    if (a_.tok.code != T_NUMBER && a_.tok.code != T_CHAR) return false;
    value = a_.tok.value;
    return true;
}

void AsmAcfi::SkipLine() { a_.SkipLine(); }

bool AsmAcfi::EndOfDirective() {
    a_.SkipBlanks();
    if (a_.AtEnd()) {
        a_.SkipLine();
        return true;
    }
    ReportText("Syntax error");
    return false;
}

bool AsmAcfi::TakeColon() {
    a_.Next();
    a_.SkipBlanks();
    return a_.tok.code == T_COLON;
}

bool AsmAcfi::Expression(int32_t& value) {
    bool ok = false;
    value = a_.AbsoluteOperand(ok);
    if (!ok) a_.SkipLine();
    return ok;
}

bool AsmAcfi::ExpressionBeforeParen(int32_t& value) { return Expression(value); }

}  // namespace quilla

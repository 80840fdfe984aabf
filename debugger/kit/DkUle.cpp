/*
 * Gives the kernel's ule objects value semantics: each wrapper owns its handle, copying clones it
 * and destruction frees it. The typed views are clones as well, made only when the kernel's kind
 * code matches, so view and original are freed separately. Results that arrive in kernel arrays
 * are copied into C++ objects before the array is given back. DkExpandSourceLocation builds on all
 * this to turn one source position into a ule per function found there.
 */
#include "debugger/kit/DkUle.h"

#include <set>

#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/kit/DkValue.h"

namespace {

constexpr std::size_t kTextBuffer = 2048;
constexpr std::uint32_t kKernelSource = 0;
constexpr std::uint32_t kKernelAbsolute = 1;
constexpr std::uint32_t kKernelExpression = 2;

const DkKernelFunctions_1* Kernel() { return DkKernelTable(); }

DkUleHandle* Copy(DkUleHandle* handle) { return handle && Kernel() ? Kernel()->CloneUle(handle) : nullptr; }

DkUleHandle* Parse(const std::string& text, bool zoneGiven, std::uint32_t zone, std::uint32_t pointerKind) {
    if (!Kernel()) return nullptr;
    return Kernel()->ParseUle(text.c_str(), nullptr, zoneGiven, zone, pointerKind);
}

}  // namespace

DkUle::DkUle(const DkUle& other) : handle_(Copy(other.handle_)) {}

DkUle& DkUle::operator=(const DkUle& other) {
    if (this == &other) return *this;
    // Cloning comes before the free, and the old handle is released even when the source is empty.
    DkUleHandle* copy = Copy(other.handle_);
    if (handle_ && Kernel()) Kernel()->FreeUle(handle_);
    handle_ = copy;
    return *this;
}

DkUle::~DkUle() {
    if (handle_ && Kernel()) Kernel()->FreeUle(handle_);
}

DkUle DkUle::FromText(const std::string& text, bool data) { return DkUle(Parse(text, false, 0, data ? 0 : 1)); }

DkUle DkUle::FromTextInZone(const std::string& text, std::uint32_t zone) { return DkUle(Parse(text, true, zone, 0)); }

// 42 matches none of the three kernel codes above, so without a handle each typed view comes out
// empty.
std::uint32_t DkUle::KernelKind() const { return handle_ && Kernel() ? Kernel()->GetUleKind(handle_) : 42; }

DkSourceUle DkUle::AsSourceUle() const {
    return KernelKind() == kKernelSource ? DkSourceUle(Copy(handle_)) : DkSourceUle();
}
DkAbsoluteUle DkUle::AsAbsoluteUle() const {
    return KernelKind() == kKernelAbsolute ? DkAbsoluteUle(Copy(handle_)) : DkAbsoluteUle();
}
DkExpressionUle DkUle::AsExpressionUle() const {
    return KernelKind() == kKernelExpression ? DkExpressionUle(Copy(handle_)) : DkExpressionUle();
}

DkUle::Kind DkUle::GetKind() const {
    switch (KernelKind()) {
        case kKernelAbsolute: return kAbsolute;
        case kKernelExpression: return kExpression;
        // A missing handle and an unknown code also land here, so kSource alone does not prove
        // that AsSourceUle will give a handle.
        default: return kSource;
    }
}

std::string DkUle::GetText() const {
    // Zero-filled, so the text is empty when there is no handle or kernel to write it.
    char text[kTextBuffer] = {};
    if (handle_ && Kernel()) Kernel()->UleToText(handle_, text, sizeof text, 0);
    return text;
}

std::string DkUle::GetLongText() const {
    char text[kTextBuffer] = {};
    if (handle_ && Kernel()) Kernel()->UleToText(handle_, text, sizeof text, 1);
    return text;
}

std::vector<DcLocation> DkUle::GetLocations(bool lookup) const {
    std::vector<DcLocation> locations;
    if (!handle_ || !Kernel()) return locations;
    DkLocationRecord* array = nullptr;
    const std::uint32_t count = Kernel()->GetUleLocations(handle_, &array, lookup);
    // Zone and address are copied out of each record, since the array is freed right after the
    // loop. A count without an array gives no locations.
    for (std::uint32_t i = 0; i < count && array; ++i) locations.push_back(DcLocation(array[i].zone, array[i].address));
    if (array) Kernel()->FreeArray5(array);
    return locations;
}

std::uint32_t DkUle::Resolve() const { return handle_ && Kernel() ? Kernel()->ResolveUle(handle_, 1) : 1; }
std::uint32_t DkUle::Update() const { return handle_ && Kernel() ? Kernel()->UpdateUle(handle_) : 1; }
void DkUle::SetResolved(std::uint32_t size) {
    if (handle_ && Kernel()) Kernel()->SetUleResolved(handle_, size);
}
// The same kernel call as in Resolve, but with 0 as its argument; a zero answer means the ule
// still needs resolving. Without a handle the answer is false.
bool DkUle::NeedsResolving() const { return handle_ && Kernel() && Kernel()->ResolveUle(handle_, 0) == 0; }

DkSourceUle::DkSourceUle(const DkSourcePosition& position) {
    if (!Kernel()) return;
    const DkSourcePositionRecord record{position.GetLine(), position.GetColumn(), position.GetFile().c_str()};
    *this = DkSourceUle(Kernel()->NewSourceUle(&record));
}

// Carries the resolved size and the function restriction of the other ule over to a new position.
// The delegated constructor runs first because both setters need a handle to work on. If the other
// has no function name, the new ule stays unrestricted.
DkSourceUle::DkSourceUle(const DkSourceUle& other, const DkSourcePosition& position) : DkSourceUle(position) {
    SetResolved(other.Resolve());
    std::string function;
    if (other.GetFunctionName(function)) SetFunctionName(function);
}

DkSourcePosition DkSourceUle::GetSourcePosition() const {
    DkSourcePositionRecord record{};
    if (!GetHandle() || !Kernel() || !Kernel()->GetSourceUlePosition(GetHandle(), &record)) return {};
    DkSourcePosition position(record.file ? record.file : "", record.line, record.column);
    // The file text belongs to this call and is freed only after the position has been built from
    // it.
    if (record.file) Kernel()->FreeArray5(const_cast<char*>(record.file));
    return position;
}

bool DkSourceUle::SetFunction(const DkSymbol& function) { return SetFunctionName(function.GetName()); }

bool DkSourceUle::SetFunctionName(const std::string& name) {
    return GetHandle() && Kernel() && Kernel()->SetSourceUleFunction(GetHandle(), name.c_str()) != 0;
}

// The name is overwritten even on false, when it becomes empty.
bool DkSourceUle::GetFunctionName(std::string& name) const {
    char text[kTextBuffer] = {};
    if (GetHandle() && Kernel()) Kernel()->GetSourceUleFunction(GetHandle(), text, sizeof text);
    name = text;
    return !name.empty();
}

// Makes the same kernel call as GetFunctionName, but keeps the returned handle and drops the text.
DkFunctionSymbol DkSourceUle::GetFunction() const {
    char text[kTextBuffer] = {};
    return DkFunctionSymbol(GetHandle() && Kernel() ? Kernel()->GetSourceUleFunction(GetHandle(), text, sizeof text) : nullptr);
}

bool DkSourceUle::GetStatements(std::vector<DkStatement>& statements) const {
    if (!GetHandle() || !Kernel()) return false;
    DkStatementHandle** array = nullptr;
    const std::uint32_t count = Kernel()->GetSourceUleStatements(GetHandle(), &array);
    // Statements are appended to what the vector already holds. Only the array is freed below; its
    // handles live on in the DkStatement objects.
    for (std::uint32_t i = 0; i < count && array; ++i) statements.emplace_back(array[i]);
    if (array) Kernel()->FreeArray5(array);
    return count > 0;
}

DkAbsoluteUle::DkAbsoluteUle(const DcLocation& location, std::uint32_t size) {
    if (!Kernel()) return;
    const DkLocationRecord record = location.Record();
    *this = DkAbsoluteUle(Kernel()->NewAbsoluteUle(&record));
    // A size of 0 or 1 leaves the new ule as the kernel made it.
    if (size > 1) SetResolved(size);
}

DcLocation DkAbsoluteUle::GetLocation() const {
    DkLocationRecord record{};
    if (!GetHandle() || !Kernel() || !Kernel()->GetAbsoluteUleLocation(GetHandle(), &record)) return {};
    return DcLocation(record.zone, record.address);
}

std::uint16_t DkExpressionUle::GetValue(DkValue& value) const {
    if (!GetHandle() || !Kernel()) return kDkFailed;
    // The kernel fills a separate value, so the caller's own changes only on success.
    DkValue fresh;
    const std::uint16_t status = DkStatus(Kernel()->GetExpressionUleValue(GetHandle(), fresh.GetHandle()));
    if (status == kDkOk) value = fresh;
    return status;
}

// Appends to the vector and returns how many were added, which is at least one. Statements in
// functions f, g and f again give two ules, one restricted to f and one to g, and the result is 2.
std::uint32_t DkExpandSourceLocation(const DkSourcePosition& position, std::vector<DkSourceUle>& out) {
    const DkSourceUle plain(position);
    std::vector<DkStatement> statements;
    // With no statements at the position, the unrestricted ule still stands for it.
    if (!plain.GetStatements(statements)) {
        out.push_back(plain);
        return 1;
    }
    const std::size_t first = out.size();
    std::set<std::string> handled;
    for (const DkStatement& statement : statements) {
        const DkSymbol function(statement.GetFunction());
        if (!function.GetHandle()) {
            out.push_back(plain);
            continue;
        }
        const std::string name = function.GetName();
        // Several statements of one function share its name, and only the first of them adds a
        // ule.
        if (!handled.insert(name).second) continue;
        DkSourceUle restricted(position);
        restricted.SetFunction(function);
        out.push_back(restricted);
    }
    const std::size_t appended = out.size() - first;
    // A lone result needs no function to tell it from others, so it is rebuilt from its position
    // alone. The index is counted from the old size: with 3 entries there before and 1 added,
    // out[3] is replaced.
    if (appended == 1) out[first] = DkSourceUle(out[first].GetSourcePosition());
    return static_cast<std::uint32_t>(appended);
}

/*
 * Wraps the kernel's statements and their location records in shared objects, and fetches source
 * text between two positions. Raw handles come from a kernel query or search, a constructor takes
 * them over, and the destructor of the shared record hands them back when the last copy goes. A
 * second, independent object therefore needs a kernel clone, not the same handle. A statement's
 * description is fetched in its constructor, so kind, location and source range are answered from
 * memory, whereas successors, callees and call targets are asked of the kernel each time.
 */
#include "debugger/kit/DkStatement.h"

#include <cstdlib>

#include "debugger/kit/DkKit.h"

std::uint32_t DkSourceRange::Lookup(std::string& text, bool wholeLines) const {
    text.clear();
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel || start_.GetLine() == 0 || end_.GetLine() < start_.GetLine()) return 0;
    const auto line = [](const DkSourcePosition& p) { return static_cast<std::int32_t>(p.GetLine()) - 1; };
    // Column -1 asks for whole lines. A position whose column is 0 also comes out as -1 and so
    // makes the same request.
    const auto column = [&](const DkSourcePosition& p) {
        return wholeLines ? -1 : static_cast<std::int32_t>(p.GetColumn()) - 1;
    };
    char* found = kernel->LookupText(start_.GetFile().c_str(), line(start_), column(start_), line(end_), column(end_));
    // The text is copied before the kernel's buffer is given back; a null result leaves the string
    // cleared above.
    if (found) text = found;
    kernel->FreeArray(found);
    return end_.GetLine() - start_.GetLine() + 1;
}

DkStatementRef::DkStatementRef(DkStatementLocationHandle* handle, DkStatementHandle* statement)
    // Built in place: a temporary record would release the handles when it went.
    : record_(handle ? std::make_shared<Record>(handle, statement) : nullptr) {
    // Without a location handle no record was made, so no destructor would ever release the
    // statement. The constructor has taken it over all the same and has to free it here.
    if (!handle && statement)
        if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->FreeStatementHandle(statement);
}

// Runs when the last sharing reference goes. The record cannot be copied, which keeps this to one
// release for each pair of handles.
DkStatementRef::Record::~Record() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return;
    kernel->FreeStatement(handle);
    kernel->FreeStatementHandle(statement);
}

// A record is made even for a null handle. IsEmpty looks at the handle inside the record, so such
// a statement still counts as empty. The file names that the kernel puts into the description
// belong to the record from here on.
DkStatement::DkStatement(DkStatementHandle* handle) : record_(std::make_shared<Record>()) {
    record_->handle = handle;
    if (const DkKernelFunctions_1* kernel = DkKernelTable(); kernel && handle)
        kernel->GetStatementKind(handle, &record_->description);
}

DkStatement::DkStatement(const DkStatementRef& reference) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    // A clone is taken because the reference goes on owning its handle and frees it on its own.
    // The assignment passes the temporary's record on to this object, so the clone outlives the
    // temporary.
    if (kernel && reference.StatementHandle()) *this = DkStatement(kernel->CloneStatement(reference.StatementHandle(), nullptr));
}

DkStatement DkStatement::Clone() const {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel || IsEmpty()) return DkStatement();
    return DkStatement(kernel->CloneStatement(Handle(), nullptr));
}

DkStatement::Record::~Record() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel || !handle) return;
    kernel->FreeStatementHandle(handle);
    // The two file names are kernel arrays of their own and are not covered by releasing the
    // handle.
    kernel->FreeArray(description.startFile);
    kernel->FreeArray(description.endFile);
}

std::uint32_t DkStatement::GetKind() const {
    if (IsEmpty()) return 0;
    const std::uint32_t kind = record_->description.kind;
    // A result of 0 thus covers both an empty statement and a kind outside the range, such as 13.
    return kind >= 1 && kind <= 12 ? kind : 0;
}

DcLocation DkStatement::GetLocation() const {
    if (IsEmpty()) return DcLocation();
    const DkLocationRecord& l = record_->description.location;
    return DcLocation(l.zone, l.address);
}

bool DkStatement::GetSourceRange(DkSourceRange& range) const {
    if (IsEmpty()) return false;
    const DkStatementDescription& d = record_->description;
    // Both file names are required; if one is missing, `range` stays untouched. The positions copy
    // the names into strings, so the range remains usable after the statement has gone.
    if (!d.startFile || !d.endFile) return false;
    range = DkSourceRange(DkSourcePosition(d.startFile, d.startLine, d.startColumn),
                          DkSourcePosition(d.endFile, d.endLine, d.endColumn));
    return true;
}

namespace {

// Runs one kernel query on a statement and gives a null or zero result when there is no kernel or
// no statement. The `*DkKernelTable()` in the return type is only inspected for its type and never
// executed, so a null table does no harm there.
template <typename Call>
auto Ask(const DkStatement& s, Call call) -> decltype(call(*DkKernelTable(), s.Handle())) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel || s.IsEmpty()) return {};
    return call(*kernel, s.Handle());
}

}  // namespace

DkStatement DkStatement::GetNext() const {
    // A null handle from the kernel becomes an empty statement, so a walk along the successors can
    // end on IsEmpty().
    return DkStatement(Ask(*this, [](const DkKernelFunctions_1& k, DkStatementHandle* h) { return k.GetNextStatement(h); }));
}

DkStatementRef DkStatement::GetStatementLocation() const {
    // The reference frees whatever it is given, so it gets a clone and not this statement's own
    // handle. If the kernel returns no location record, the DkStatementRef constructor frees the
    // clone and the reference is empty.
    return DkStatementRef(
        Ask(*this, [](const DkKernelFunctions_1& k, DkStatementHandle* h) { return k.GetStatementLocation(h); }),
        Ask(*this, [](const DkKernelFunctions_1& k, DkStatementHandle* h) { return k.CloneStatement(h, nullptr); }));
}

DkSymbolHandle* DkStatement::GetFunction() const {
    return Ask(*this, [](const DkKernelFunctions_1& k, DkStatementHandle* h) { return k.GetStatementObject(h); });
}

DkSymbolHandle* DkStatement::GetCalledFunction() const {
    return Ask(*this, [](const DkKernelFunctions_1& k, DkStatementHandle* h) { return k.GetCalledFunction(h); });
}

const void* DkStatement::GetCallWord() const {
    return Ask(*this, [](const DkKernelFunctions_1& k, DkStatementHandle* h) { return k.GetStatementCallWord(h); });
}

std::vector<DkStatement> DkStatement::GetCallees() const {
    std::vector<DkStatement> callees;
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel || IsEmpty()) return callees;
    DkStatementHandle** array = nullptr;
    const std::uint32_t count = kernel->GetStatementCallees(Handle(), &array);
    for (std::uint32_t i = 0; array && i < count; ++i) callees.emplace_back(array[i]);
    // Only the array goes back here; the handles that were in it now belong to the statements in
    // `callees`.
    kernel->FreeArray4(array);
    return callees;
}

DkStatement DkStatement::GetCallTarget(DcLocation* location) const {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel || IsEmpty()) return DkStatement();
    DkLocationRecord callee;
    DkStatement target(kernel->GetStatementCallTarget(Handle(), &callee));
    if (location) *location = DcLocation(callee.zone, callee.address);
    return target;
}

namespace {

// A search slot's list copied out by its copy slot, one handle per entry.
template <typename Handle, typename Search, typename Copy, typename Wrap>
std::uint16_t CopyList(Search search, Copy copy, Wrap wrap) {
    std::uint32_t count = 0;
    DkHandleList* list = nullptr;
    const std::uint16_t status = DkStatus(search(&count, &list));
    // On failure nothing is copied or wrapped, so the caller's output list keeps its contents.
    if (status != kDkOk) return status;
    // The copy slot is given no length, so the vector must already have `count` entries when its
    // storage is handed over: a count of 3 makes three null entries for the slot to fill.
    std::vector<Handle*> handles(count, nullptr);
    copy(list, handles.data());
    // From here each handle belongs to whatever `wrap` does with it; the vector itself releases
    // nothing.
    for (Handle* h : handles) wrap(h);
    return kDkOk;
}

}  // namespace

std::uint16_t DkStatement::ListAtLocation(const DcLocation& location, std::vector<DkStatement>& out) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return kDkFailed;
    // A named record is needed because the search takes its address while CopyList runs.
    const DkLocationRecord at = location.Record();
    return CopyList<DkStatementHandle>(
        [&](std::uint32_t* n, DkHandleList** l) { return kernel->FindFunctionsAtSource(&at, n, l); },
        [&](DkHandleList* l, DkStatementHandle** a) { kernel->CopyFunctionList(l, a); },
        [&](DkStatementHandle* h) { out.emplace_back(h); });
}

std::uint16_t DkStatement::ListAtSource(const DkSourcePosition& position, std::vector<DkStatement>& out) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return kDkFailed;
    // The record points into the position's own file name, which stays alive for the whole call.
    const DkSourcePositionRecord at{position.GetLine(), position.GetColumn(), position.GetFile().c_str()};
    return CopyList<DkStatementHandle>(
        [&](std::uint32_t* n, DkHandleList** l) { return kernel->FindStatementsAtFileLine(&at, n, l); },
        [&](DkHandleList* l, DkStatementHandle** a) { kernel->CopyFunctionList(l, a); },
        [&](DkStatementHandle* h) { out.emplace_back(h); });
}

// Searches the same location twice and pairs the results by index. Three records and three
// statements give three full references; three records and two statements give three references
// with null statements. The handles wait in plain vectors until the sizes have been compared,
// because a DkStatementRef takes over both of its handles at once.
std::uint16_t DkStatement::FindAtLocation(const DcLocation& location, std::vector<DkStatementRef>& out) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return kDkFailed;
    const DkLocationRecord at = location.Record();
    std::vector<DkStatementLocationHandle*> records;
    const std::uint16_t status = CopyList<DkStatementLocationHandle>(
        [&](std::uint32_t* n, DkHandleList** l) { return kernel->FindStatementsAtLocation(&at, n, l); },
        [&](DkHandleList* l, DkStatementLocationHandle** a) { kernel->CopyStatementList(l, a); },
        [&](DkStatementLocationHandle* h) { records.push_back(h); });
    if (status != kDkOk) return status;
    std::vector<DkStatementHandle*> statements;
    // A failure of this search is not returned: `statements` stays empty and the size check that
    // follows handles it like any other mismatch.
    CopyList<DkStatementHandle>(
        [&](std::uint32_t* n, DkHandleList** l) { return kernel->FindFunctionsAtSource(&at, n, l); },
        [&](DkHandleList* l, DkStatementHandle** a) { kernel->CopyFunctionList(l, a); },
        [&](DkStatementHandle* h) { statements.push_back(h); });
    // Lists that do not pair up leave the references without statements.
    if (statements.size() != records.size()) {
        // These handles have no owning object yet, so they must be freed by hand before nulls take
        // their place.
        for (DkStatementHandle* h : statements) kernel->FreeStatementHandle(h);
        statements.assign(records.size(), nullptr);
    }
    for (std::size_t i = 0; i < records.size(); ++i) out.emplace_back(records[i], statements[i]);
    return kDkOk;
}

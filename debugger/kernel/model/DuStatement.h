#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"
#include "debugger/kernel/model/DcLocation.h"
#include "debugger/kernel/model/DuStatInfo.h"
#include "debugger/kernel/model/OgStatementStep.h"

class DuSourceLocation;
namespace dbginfo { class PaSymbol; }

// What the kernel's statement-location handles hold: a program entry, the entry's index and
// the location at which it was found (base = location minus the entry's offset).
struct DuStatementLocation {
    const DuStatInfo::Program* program = nullptr;
    DcLocation base;
    std::uint32_t entry = 0;
    DcLocation location;
};

// An owning, deep-copying handle on a statement-location record (null allowed).
class DuStatementLocationPtr {
public:
    DuStatementLocationPtr() = default;
    explicit DuStatementLocationPtr(const DuStatementLocation& record)
        : record_(std::make_unique<DuStatementLocation>(record)) {}
    DuStatementLocationPtr(const DuStatementLocationPtr& other)
        : record_(other.record_ ? std::make_unique<DuStatementLocation>(*other.record_) : nullptr) {}
    DuStatementLocationPtr& operator=(const DuStatementLocationPtr& other) {
        if (this != &other) record_ = other.record_ ? std::make_unique<DuStatementLocation>(*other.record_) : nullptr;
        return *this;
    }
    const DuStatementLocation* Get() const { return record_.get(); }
    const DuStatementLocation* operator->() const { return record_.get(); }
    explicit operator bool() const { return record_ != nullptr; }

private:
    std::unique_ptr<DuStatementLocation> record_;
};

class DuStatementPtr;

// One statement of one program, as the stepping engine and the kernel's clients see it: its
// step record, kind, location, and the representative statement-like entry that stands for it.
class DuStatement {
public:
    // The statement of entry `entry` of the program, at `location`.
    DuStatement(const DuStatInfo::Program* program, std::uint32_t entry, const DcLocation& location);

    std::int32_t Kind() const { return kind_; }
    bool IsExit() const;
    const DcLocation& Location() const { return location_; }
    std::uint32_t EntryIndex() const { return entry_; }
    std::uint32_t RepresentativeIndex() const { return representative_; }
    const DuStatInfo::Program* Program() const { return program_; }
    const OgStatementStep& Step() const { return step_; }
    const dbginfo::PaSymbol* FunctionSymbol() const;
    const dbginfo::PaSymbol* CallTarget() const;
    const void* StepWord() const;
    bool IsBlockKind() const;
    DuStatementLocationPtr StatementLocation() const;
    DuStatementPtr Next() const;
    void StepInfo(std::vector<DiSourceRange>& ranges) const;
    void Successors(std::vector<DuStatementPtr>& out) const;
    bool SuccessorsIfAny(std::vector<DuStatementPtr>& out) const;
    // Where control goes from this statement; only direct calls write `location`.
    DuStatementPtr Target(DcLocation& location) const;

private:
    const DuStatInfo::Program* program_;
    DcLocation base_;
    OgStatementStep step_;
    std::int32_t kind_;
    std::uint32_t entry_;
    std::uint32_t representative_;
    DcLocation location_;
};

// An owning, deep-copying pointer to a statement (null allowed).
class DuStatementPtr {
public:
    DuStatementPtr() = default;
    explicit DuStatementPtr(const DuStatement& statement) : statement_(std::make_unique<DuStatement>(statement)) {}
    DuStatementPtr(const DuStatementPtr& other)
        : statement_(other.statement_ ? std::make_unique<DuStatement>(*other.statement_) : nullptr) {}
    DuStatementPtr& operator=(const DuStatementPtr& other) {
        if (this != &other) statement_ = other.statement_ ? std::make_unique<DuStatement>(*other.statement_) : nullptr;
        return *this;
    }
    DuStatementPtr(DuStatementPtr&&) noexcept = default;
    DuStatementPtr& operator=(DuStatementPtr&&) noexcept = default;

    const DuStatement* Get() const { return statement_.get(); }
    const DuStatement* operator->() const { return statement_.get(); }
    explicit operator bool() const { return statement_ != nullptr; }

    // Same program and same entry (two null holders are equal).
    bool operator==(const DuStatementPtr& other) const;
    bool operator!=(const DuStatementPtr& other) const { return !(*this == other); }

private:
    std::unique_ptr<DuStatement> statement_;
};

// Queries over the current model.
int StatementsAt(const DcLocation& location, std::vector<DuStatementLocationPtr>& out);
DuStatementPtr MakeStatement(const DuStatementLocation& record);
const dbginfo::PaSymbol* FunctionAt(const DuStatementLocation& record);
bool SameSourceStep(const DuStatementLocation& a, const DuStatementLocation& b);
inline bool DifferentSourceStep(const DuStatementLocation& a, const DuStatementLocation& b) { return !SameSourceStep(a, b); }
int StatementsAtSource(const DuSourceLocation& position, std::vector<DuStatementPtr>& out);
int StatementsStartingAt(const DcLocation& location, std::vector<DuStatementPtr>& out);

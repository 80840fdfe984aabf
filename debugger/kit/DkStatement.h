#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKernelFunctions.h"

// A position in a source file as the kernel reports it (lines and columns from 1). Copies share
// one record. Positions order by line, then column; the file takes part in equality only.
class DkSourcePosition {
public:
    DkSourcePosition() : DkSourcePosition(std::string(), 0, 0) {}
    DkSourcePosition(std::string file, std::uint32_t line, std::uint32_t column)
        : record_(std::make_shared<const Record>(Record{std::move(file), line, column})) {}
    const std::string& GetFile() const { return record_->file; }
    std::uint32_t GetLine() const { return record_->line; }
    std::uint32_t GetColumn() const { return record_->column; }

    bool operator==(const DkSourcePosition& o) const {
        return GetFile() == o.GetFile() && GetLine() == o.GetLine() && GetColumn() == o.GetColumn();
    }
    bool operator!=(const DkSourcePosition& o) const { return !(*this == o); }
    bool operator<(const DkSourcePosition& o) const {
        return GetLine() != o.GetLine() ? GetLine() < o.GetLine() : GetColumn() < o.GetColumn();
    }
    bool operator>(const DkSourcePosition& o) const { return o < *this; }
    bool operator<=(const DkSourcePosition& o) const { return !(o < *this); }
    bool operator>=(const DkSourcePosition& o) const { return !(*this < o); }

private:
    struct Record {
        std::string file;
        std::uint32_t line;
        std::uint32_t column;
    };
    std::shared_ptr<const Record> record_;
};

// The source between two positions (both included).
class DkSourceRange {
public:
    DkSourceRange() = default;
    DkSourceRange(DkSourcePosition start, DkSourcePosition end) : start_(std::move(start)), end_(std::move(end)) {}
    const DkSourcePosition& GetStart() const { return start_; }
    const DkSourcePosition& GetEnd() const { return end_; }
    // The text from the start to the end position; the number of lines it spans.
    std::uint32_t GetText(std::string& text) const { return Lookup(text, false); }
    // The whole lines from the start line to the end line.
    std::uint32_t GetLines(std::string& text) const { return Lookup(text, true); }

private:
    std::uint32_t Lookup(std::string& text, bool wholeLines) const;
    DkSourcePosition start_;
    DkSourcePosition end_;
};

class DkStatement;

// A statement-location record of the kernel, shared by copies; released with the last one.
// The kernel turns no location record into a statement, so a reference keeps the statement it
// was found with (a kernel statement handle, or null), from which DkStatement makes its copies.
class DkStatementRef {
public:
    DkStatementRef() = default;
    // Takes over both kernel handles.
    explicit DkStatementRef(DkStatementLocationHandle* handle, DkStatementHandle* statement = nullptr);
    DkStatementLocationHandle* Handle() const { return record_ ? record_->handle : nullptr; }
    DkStatementHandle* StatementHandle() const { return record_ ? record_->statement : nullptr; }

private:
    struct Record {
        Record(DkStatementLocationHandle* h, DkStatementHandle* s) : handle(h), statement(s) {}
        Record(const Record&) = delete;
        Record& operator=(const Record&) = delete;
        ~Record();
        DkStatementLocationHandle* handle;
        DkStatementHandle* statement;
    };
    std::shared_ptr<Record> record_;
};

// A statement of the loaded program: its kind (1 to 12, 0 for anything else), location and
// first source range, copied once when the handle is made. Copies share the kernel handle.
class DkStatement {
public:
    DkStatement() = default;
    // Takes over a kernel statement handle (null: an empty statement).
    explicit DkStatement(DkStatementHandle* handle);
    // The statement of a reference, under a handle of its own (empty when the reference has none).
    explicit DkStatement(const DkStatementRef& reference);
    // A copy of the statement under its own kernel handle.
    DkStatement Clone() const;

    bool IsEmpty() const { return !record_ || !record_->handle; }
    std::uint32_t GetKind() const;
    DcLocation GetLocation() const;
    // False when the statement has no source position.
    bool GetSourceRange(DkSourceRange& range) const;
    DkStatement GetNext() const;
    DkStatementRef GetStatementLocation() const;
    DkSymbolHandle* GetFunction() const;
    DkSymbolHandle* GetCalledFunction() const;
    const void* GetCallWord() const;
    std::vector<DkStatement> GetCallees() const;
    // The statement a call or overlay leads to; `location` (may be null) gets the callee's
    // location for a direct call.
    DkStatement GetCallTarget(DcLocation* location) const;
    DkStatementHandle* Handle() const { return record_ ? record_->handle : nullptr; }

    // Statuses of the kernel; on success one statement per entry is appended.
    static std::uint16_t ListAtLocation(const DcLocation& location, std::vector<DkStatement>& out);
    static std::uint16_t ListAtSource(const DkSourcePosition& position, std::vector<DkStatement>& out);
    // The statement-location records at a location, each with its statement (the kernel lists
    // both in one order from one search).
    static std::uint16_t FindAtLocation(const DcLocation& location, std::vector<DkStatementRef>& out);

private:
    struct Record {
        DkStatementHandle* handle = nullptr;
        DkStatementDescription description;
        ~Record();
    };
    std::shared_ptr<Record> record_;
};

#pragma once
#include <string>

// A file in which the source browser has seen text. Records belong to the file table of one
// database and are never removed while it lives; entities refer to them by identity.
class PbFileRecord {
public:
    explicit PbFileRecord(std::string path) : path_(std::move(path)) {}
    PbFileRecord(const PbFileRecord&) = delete;
    PbFileRecord& operator=(const PbFileRecord&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Where an entity is declared: line, column and file record. Line -1 means no location; an
// invalid location equals nothing, not even itself.
class PbLocation {
public:
    PbLocation() = default;
    PbLocation(const PbFileRecord* file, int line, int column) : line_(line), column_(column), file_(file) {}

    void Set(const PbFileRecord* file, int line, int column)
    {
        file_ = file;
        line_ = line;
        column_ = column;
    }
    bool IsValid() const { return line_ != -1; }
    std::string FileName() const { return IsValid() && file_ != nullptr ? file_->Path() : std::string(); }
    const PbFileRecord* File() const { return file_; }
    int Line() const { return line_; }
    int Column() const { return IsValid() ? column_ : -1; }

    bool operator==(const PbLocation& other) const
    {
        return IsValid() && other.IsValid() && line_ == other.line_ && column_ == other.column_ && file_ == other.file_;
    }
    bool operator!=(const PbLocation& other) const { return !(*this == other); }
    // Orders by line, then column; the file is not compared. Both must be valid.
    bool operator<(const PbLocation& other) const;

private:
    int line_ = -1;
    int column_ = -1;
    const PbFileRecord* file_ = nullptr;
};

// The scanner's location record that travels with every token and grammar symbol: a leading
// word, the first and last line and column (the column of the next character after the text)
// and the path of the file the text comes from. Trivial, as the parser's stack items need.
struct PbLocationRecord {
    int leading;
    int first_line;
    int last_line;
    int first_column;
    int last_column;
    const char* file;
};

// A token's text (as a rule the scanner's arena copy) with the location it was matched at.
struct PbToken {
    const char* text;
    PbLocationRecord location;
};

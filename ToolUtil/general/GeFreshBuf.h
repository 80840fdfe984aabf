#pragma once
#include <ostream>
#include <string>

#include "ToolUtil/general/GeForwardingStreambuf.h"

// A forwarding stream buffer that counts the output column (characters since the last line
// feed; a tab counts as one), so that text can be tabbed to a column. Every live GeFreshBuf is
// known to one process-wide registry, which decides whether a stream writes through one: the
// column operations act only on such streams and do nothing on others.
class GeFreshBuf : public GeForwardingStreambuf {
public:
    explicit GeFreshBuf(std::basic_ios<char>& stream);
    ~GeFreshBuf() override;

    int Column() const { return column_; }
    // A line feed first when the column is past n; then blanks up to column n.
    void TabTo(int n);

    // The GeFreshBuf that the stream writes through, or null.
    static GeFreshBuf* Of(const std::basic_ios<char>& stream);
    // The stream's current column; 0 for a stream without a GeFreshBuf.
    static int ColumnOf(const std::basic_ios<char>& stream);

protected:
    int_type overflow(int_type c) override;

private:
    int column_ = 0;
};

// Manipulator: tabs the stream to a column when it writes through a GeFreshBuf.
struct GeTab {
    int column;
};
std::ostream& operator<<(std::ostream& stream, GeTab tab);

// Insertable multi-line text whose every line starts at the column (hanging indentation).
// Lines after the first are ended with std::endl. On a stream without a GeFreshBuf the lines
// are written without their indenting blanks.
struct GeIndentedText {
    int column;
    std::string text;
};
std::ostream& operator<<(std::ostream& stream, const GeIndentedText& text);

// For a scope: gives the stream a GeFreshBuf unless it already writes through one.
class GeFreshStreamGuard {
public:
    explicit GeFreshStreamGuard(std::basic_ios<char>& stream);
    ~GeFreshStreamGuard();
    GeFreshStreamGuard(const GeFreshStreamGuard&) = delete;
    GeFreshStreamGuard& operator=(const GeFreshStreamGuard&) = delete;

private:
    GeFreshBuf* installed_ = nullptr;
};

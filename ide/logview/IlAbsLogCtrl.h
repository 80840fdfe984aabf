#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "ide/logview/IlLogBuffer.h"

// A source link inside a line: the text [start, end) of the line refers to `line` of `path`.
struct IlLogLink {
    std::string path;
    int line = 0;
    uint32_t start = 0, end = 0;
    friend bool operator==(const IlLogLink&, const IlLogLink&) = default;
};

struct IlLogLine {
    IfLogServer::Entry entry;  // its text rewritten for display
    std::vector<IlLogLink> links;
};

class IlAbsLogCtrl;

// What a log model tells its list: lines appended (first, count), all lines about to go (a
// session started, the category cleared), all lines rebuilt.
struct IlAbstractLogEvent {
    enum Kind { Appended = 0, SessionStarted = 1, Cleared = 2, Rebuilt = 3 };
    Kind kind;
    int first = 0, count = 0;
};
using IlAbstractLogEventOf = GeSubjectEvent<IlAbstractLogEvent, IlAbsLogCtrl*>;

// The window-independent model of one log window: a line per shown entry of its category,
// kept in step with the log buffer, with the source references that tools embed in their
// texts turned into links; and the line-level operations of the window.
class IlAbsLogCtrl : private GeEvent<IlLogBufferEvent>::Handler {
public:
    explicit IlAbsLogCtrl(std::string category);

    const std::string& Category() const { return category_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    const IlLogLine& Line(int index) const { return lines_.at(index); }
    bool LineText(int index, std::string& text) const;
    bool LineLocation(int index, std::string& path, int& line, int& column) const;
    bool LineSeverity(int index, int& severity) const;
    bool LineLinks(int index, std::vector<IlLogLink>& links) const;
    bool GoToLine(int index);
    bool NextMessageLine(int& index);
    bool PreviousMessageLine(int& index);

    // The display form of an entry: each well-formed source reference replaced by its display
    // text and recorded as a link; tabs shown as blanks. A malformed reference ends the
    // processing and stays as it is.
    static IlLogLine MakeLine(const IfLogServer::Entry& entry);

private:
    void HandleEvent(const IlLogBufferEvent& event) override;
    void Fill();
    bool Shows(const IfLogServer::Entry& entry) const;
    bool MessageLine(int& index, bool forward);

    std::string category_;
    std::vector<IlLogLine> lines_;
};

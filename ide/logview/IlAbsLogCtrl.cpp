/*
 * Turns the log buffer's entries of one category into display lines and keeps them in step with
 * it. The first fill and every later addition pass through MakeLine, which strips source
 * references and records them as links. HandleEvent appends, empties or rebuilds the lines and
 * passes the change on to the window's list. Stepping between messages is left to the buffer, and
 * its answer is mapped back to a line by entry id.
 */
#include "ide/logview/IlAbsLogCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

constexpr char kMark = '\x01';

}  // namespace

IlAbsLogCtrl::IlAbsLogCtrl(std::string category) : category_(std::move(category)) { Fill(); }

IlLogLine IlAbsLogCtrl::MakeLine(const IfLogServer::Entry& entry)
{
    IlLogLine line{entry, {}};
    // Most lines hold neither markup nor tabs: they are taken as they are.
    if (entry.Text().find_first_of(std::string_view("\x01\t", 2)) == std::string::npos)
        return line;
    std::string text = entry.Text();
    // The markup, parsed strictly: 0x01 "<SRCREF line=" N " file=" '"' P '"' 0x01 ">" D 0x01
    // "</SRCREF" 0x01 ">". The first mark that does not start it ends the processing.
    const std::string open = std::string(1, kMark) + "<SRCREF line=";
    const std::string close = std::string(1, kMark) + "</SRCREF" + kMark + ">";
    // References are replaced from left to right and p moves past each display text, so a link's
    // offsets are not shifted by later replacements.
    for (size_t p = text.find(kMark); p != std::string::npos; p = text.find(kMark, p)) {
        if (text.compare(p, open.size(), open) != 0)
            break;
        int number = 0;
        size_t at = p + open.size();
        const size_t digits = at;
        // At most nine digits are taken, so the largest number, 999999999, still fits an int. A
        // tenth digit fails the comparison that follows and ends the processing.
        while (at < text.size() && at - digits < 9 && text[at] >= '0' && text[at] <= '9')
            ++at;
        if (at == digits || text.compare(at, 7, " file=\"") != 0)
            break;
        number = std::atoi(text.substr(digits, at - digits).c_str());
        const size_t pathStart = at + 7;
        const size_t pathEnd = text.find('"', pathStart);
        if (pathEnd == std::string::npos || text.compare(pathEnd + 1, 2, std::string(1, kMark) + ">") != 0)
            break;
        // Skips the closing quote, the mark and the bracket just checked.
        const size_t displayStart = pathEnd + 3;
        const size_t displayEnd = text.find(close, displayStart);
        // The first mark after the display text has to be the closing one, so a display text that
        // holds a mark itself is malformed.
        if (displayEnd == std::string::npos || text.find(kMark, displayStart) != displayEnd)
            break;
        // Both parts are copied out before the replacement below moves the characters they are
        // read from.
        const std::string display = text.substr(displayStart, displayEnd - displayStart);
        const std::string path = text.substr(pathStart, pathEnd - pathStart);
        text.replace(p, displayEnd + close.size() - p, display);
        line.links.push_back({path, number, static_cast<uint32_t>(p), static_cast<uint32_t>(p + display.size())});
        p += display.size();
    }
    // Each tab becomes exactly one blank, which keeps the link offsets valid.
    std::replace(text.begin(), text.end(), '\t', ' ');
    if (text != entry.Text())
        line.entry.SetText(text);
    return line;
}

// Has to agree with IlLogBuffer::CollectLines, or appended lines would differ from those after a
// refill. With a filter of 2, a Build entry of severity 1 is left out while 2 and 3 are shown;
// other categories ignore the filter.
bool IlAbsLogCtrl::Shows(const IfLogServer::Entry& entry) const
{
    return entry.Category() == category_ && (category_ != "Build" || entry.Severity() >= IlLogOptionsMgr::Instance().MessageFilter());
}

// Sends no event; a caller with listeners has to notify them itself.
void IlAbsLogCtrl::Fill()
{
    std::vector<IfLogServer::Entry> entries;
    IlLogBuffer::Instance().CollectLines(entries, category_);
    lines_.clear();
    lines_.reserve(entries.size());
    for (const IfLogServer::Entry& e : entries)
        lines_.push_back(MakeLine(e));
}

void IlAbsLogCtrl::HandleEvent(const IlLogBufferEvent& event)
{
    const bool named = std::find(event.names.begin(), event.names.end(), category_) != event.names.end();
    switch (event.kind) {
    case IlLogBufferEvent::Appended: {
        const int before = LineCount();
        const auto& entries = IlLogBuffer::Instance().Entries();
        // The second bound keeps the index valid should the buffer hold fewer entries than the
        // event's range names.
        for (size_t i = event.first; i < event.end && i < entries.size(); ++i)
            if (Shows(entries[i]))
                lines_.push_back(MakeLine(entries[i]));
        // Sent even when no entry matched, then with a count of 0. With 10 lines before and two of
        // three new entries shown, it carries 10 and 2.
        IlAbstractLogEventOf::Notify({IlAbstractLogEvent::Appended, before, LineCount() - before}, this);
        break;
    }
    case IlLogBufferEvent::SessionsStarted:
        if (named) {
            // Listeners are told before the lines go, so they can still read them during the call.
            IlAbstractLogEventOf::Notify({IlAbstractLogEvent::SessionStarted}, this);
            lines_.clear();
        }
        break;
    case IlLogBufferEvent::Cleared:
        // Clearing a category in the buffer sends this event twice, once for entries and once for
        // messages; the second finds no lines left.
        if (named) {
            IlAbstractLogEventOf::Notify({IlAbstractLogEvent::Cleared}, this);
            lines_.clear();
        }
        break;
    case IlLogBufferEvent::FilterChanged:
        // Here the lines are rebuilt before the notice, so that listeners read the new ones.
        Fill();
        IlAbstractLogEventOf::Notify({IlAbstractLogEvent::Rebuilt}, this);
        break;
    default: break;
    }
}

bool IlAbsLogCtrl::LineText(int index, std::string& text) const
{
    text.clear();
    if (index < 0 || index >= LineCount())
        return false;
    text = lines_[index].entry.Text();
    return true;
}

bool IlAbsLogCtrl::LineLocation(int index, std::string& path, int& line, int& column) const
{
    if (index < 0 || index >= LineCount()) {
        path.clear();
        return false;
    }
    const IfLogServer::Entry& e = lines_[index].entry;
    if (e.Path().empty())
        return false;
    path = e.Path();
    line = e.Line();
    column = e.Col();
    return true;
}

bool IlAbsLogCtrl::LineSeverity(int index, int& severity) const
{
    severity = 0;
    if (index < 0 || index >= LineCount())
        return false;
    severity = lines_[index].entry.Severity();
    return true;
}

bool IlAbsLogCtrl::LineLinks(int index, std::vector<IlLogLink>& links) const
{
    if (index < 0 || index >= LineCount() || lines_[index].links.empty())
        return false;
    // Adds to what the caller's vector already holds.
    links.insert(links.end(), lines_[index].links.begin(), lines_[index].links.end());
    return true;
}

bool IlAbsLogCtrl::GoToLine(int index)
{
    // Also false for a shown line that is no message of the buffer or has no mark in the editor.
    return index >= 0 && index < LineCount() && IlLogBuffer::Instance().GoToMessage(lines_[index].entry);
}

// Moves the buffer's current message as a side effect. The index is written only when the chosen
// message is among the lines.
bool IlAbsLogCtrl::MessageLine(int& index, bool forward)
{
    // Carries only the category into the buffer, which overwrites it with the chosen message.
    IfLogServer::Entry chosen(category_, {}, {}, 0, {}, 0, 0, 0, 0);
    const bool found = forward ? IlLogBuffer::Instance().NextMessage(chosen) : IlLogBuffer::Instance().PreviousMessage(chosen);
    if (!found)
        return false;
    for (int i = 0; i < LineCount(); ++i)
        if (lines_[i].entry.EntryId() == chosen.EntryId()) {
            index = i;
            return true;
        }
    return false;
}

bool IlAbsLogCtrl::NextMessageLine(int& index) { return MessageLine(index, true); }
bool IlAbsLogCtrl::PreviousMessageLine(int& index) { return MessageLine(index, false); }

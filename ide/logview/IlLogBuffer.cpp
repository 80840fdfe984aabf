/*
 * Holds the log entries of all categories in one list, and for each category the messages a user
 * can step through, with their marks in the editor. The Deliver methods change this state and tell
 * the listeners through GeEvent. Entries and messages are cleared separately, which lets the
 * messages be rebuilt from the entries when the filter changes. Stepping chooses a message,
 * remembers it as current and shows its mark.
 */
#include "ide/logview/IlLogBuffer.h"

#include <algorithm>
#include <iterator>

#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/framework/gui/IfPositionHistory.h"

namespace {

constexpr const char* kBuild = "Build";
constexpr const char* kFind = "Find in Files";
enum MarkType : int32_t { kPlain = 0, kFindHit = 2, kBuildError = 3, kBuildWarning = 5 };

IlLogBuffer*& Current()
{
    static IlLogBuffer* buffer = nullptr;
    return buffer;
}

}  // namespace

IlLogBuffer& IlLogBuffer::Instance()
{
    if (!Current())
        Current() = new IlLogBuffer;
    return *Current();
}

// A later call of Instance() makes a new, empty buffer, so references obtained before this call
// must not be used again.
void IlLogBuffer::Release()
{
    delete Current();
    Current() = nullptr;
}

IlLogBuffer::IlLogBuffer() { AnnounceCategories(); }

IlLogBuffer::~IlLogBuffer()
{
    Shutdown();
    // Given back last, so that editor_ is still usable while Shutdown runs.
    if (editor_)
        editor_->Release();
}

IScribepad* IlLogBuffer::Editor()
{
    // The dispatch is the IDE program's; it is asked when first needed, as tests and hosts
    // may publish it after the module loaded.
    if (!editor_)
        if (IfUnknown* dispatch = IfComponentRegistry::Lookup("EditorDispatch"))
            editor_ = static_cast<IScribepad*>(dispatch->QueryInterface(IfScribepadCLSID()));
    // Null as long as no editor is found; a failed lookup is not remembered, so the next call asks
    // again.
    return editor_;
}

// Null means that the category has no message list, which differs from an empty list. The pointer
// leads into the buffer's own map and must not be kept past the removal of the category.
const std::vector<IlLogBuffer::Message>* IlLogBuffer::Messages(const std::string& category) const
{
    auto found = messages_.find(category);
    return found == messages_.end() ? nullptr : &found->second;
}

// In Build only severities count: with a filter of 3 just severity 3, otherwise 2 and 3. Elsewhere
// a path is enough, so a find hit of severity 0 is a message too.
bool IlLogBuffer::IsMessage(const Entry& entry) const
{
    if (entry.Category() == kBuild)
        return IlLogOptionsMgr::Instance().MessageFilter() == 3 ? entry.Severity() == 3 : entry.Severity() == 3 || entry.Severity() == 2;
    return !entry.Path().empty() || entry.Severity() == 3 || entry.Severity() == 2;
}

// Null is a normal result: the message is still listed and counted, but GoToMessage cannot show
// it.
EdTextMark* IlLogBuffer::MakeMark(const Entry& entry)
{
    if (entry.Category().empty() || entry.Path().empty())
        return nullptr;
    int32_t type = -1;
    if (entry.Category() == kBuild && entry.Severity() == 3)
        type = kBuildError;
    else if (entry.Category() == kBuild && entry.Severity() == 2)
        type = kBuildWarning;
    else if (entry.Category() == kFind)
        type = kFindHit;
    // The editor is looked up only for an entry that has a mark type.
    IScribepad* editor = type < 0 ? nullptr : Editor();
    if (!editor)
        return nullptr;
    const EdIfPos at{entry.Line(), entry.Col()};
    EdTextMark* mark = nullptr;
    if (editor->CreateMark(entry.Path().c_str(), &at, &at, type, &mark) != EdStatus::kOk)
        return nullptr;
    return mark;
}

void IlLogBuffer::AddMessage(const Entry& entry)
{
    // From here the message list is responsible for the mark, which has to be deleted through the
    // editor before the message is dropped.
    messages_[entry.Category()].push_back({MakeMark(entry), entry});
    ++counts_[entry.Category()][entry.Severity()];
}

void IlLogBuffer::DeliverEntries(std::vector<Entry>&& entries)
{
    // With 100 entries held and 3 delivered, the event names the range [100, 103).
    const size_t first = entries_.size();
    entries_.insert(entries_.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    // Listeners can read the new entries now, but the messages, marks and counts for them are made
    // only afterwards.
    GeEvent<IlLogBufferEvent>::Notify({IlLogBufferEvent::Appended, first, entries_.size(), {}});
    for (size_t i = first; i < entries_.size(); ++i)
        if (IsMessage(entries_[i]))
            AddMessage(entries_[i]);
}

void IlLogBuffer::DeliverAddedCategories(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        categories_.push_back(name);
        // Creates the list if there is none, so Messages() returns an empty list for a new
        // category and not null.
        messages_[name].clear();
    }
    GeEvent<IlLogBufferEvent>::Notify({IlLogBufferEvent::CategoriesAdded, 0, 0, names});
}

void IlLogBuffer::DeliverRemovedCategories(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        auto found = std::find(categories_.begin(), categories_.end(), name);
        if (found != categories_.end())
            categories_.erase(found);
        // The marks go with the messages, whichever server reached the removal first.
        if (auto messages = messages_.find(name); messages != messages_.end()) {
            // Uses editor_ and not Editor(), since a mark can exist only if the editor was already
            // found.
            if (editor_)
                for (const Message& m : messages->second)
                    if (m.mark)
                        editor_->DeleteMark(m.mark);
            messages_.erase(messages);
        }
    }
    GeEvent<IlLogBufferEvent>::Notify({IlLogBufferEvent::CategoriesRemoved, 0, 0, names});
}

void IlLogBuffer::DeliverStartedSessions(const std::vector<std::string>& names)
{
    // Sent while the old entries and messages still exist. The two clearing calls for each name
    // then send their own Cleared events.
    GeEvent<IlLogBufferEvent>::Notify({IlLogBufferEvent::SessionsStarted, 0, 0, names});
    for (const std::string& name : names) {
        ClearMessages(name);
        ClearEntries(name);
    }
}

void IlLogBuffer::ClearCategory(const std::string& category)
{
    ClearEntries(category);
    ClearMessages(category);
}

void IlLogBuffer::ClearEntries(const std::string& category)
{
    // Sent before the entries are erased, so listeners can still read them.
    GeEvent<IlLogBufferEvent>::Notify({IlLogBufferEvent::Cleared, 0, 0, {category}});
    SetCurrent(category, {});
    // Later entries move down, so index ranges from earlier Appended events no longer hold.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.Category() == category; }), entries_.end());
}

// Leaves entries_ alone, which HandleEvent needs to build the messages again.
void IlLogBuffer::ClearMessages(const std::string& category)
{
    GeEvent<IlLogBufferEvent>::Notify({IlLogBufferEvent::Cleared, 0, 0, {category}});
    SetCurrent(category, {});
    auto found = messages_.find(category);
    if (found != messages_.end()) {
        if (IScribepad* editor = editor_)
            for (const Message& m : found->second)
                if (m.mark)
                    editor->DeleteMark(m.mark);
        // The emptied list stays in the map, so the category remains known to Messages().
        found->second.clear();
    }
    for (auto& [severity, count] : counts_[category])
        count = 0;
}

// Adds to out without clearing it. For Build, entries below the filter are left out.
void IlLogBuffer::CollectLines(std::vector<Entry>& out, const std::string& category) const
{
    const int filter = IlLogOptionsMgr::Instance().MessageFilter();
    for (const Entry& e : entries_)
        if (e.Category() == category && (category != kBuild || e.Severity() >= filter))
            out.push_back(e);
}

// Only Build and Find in Files remember a current message. For other categories the id is dropped,
// so Choose starts from the first or last message each time.
void IlLogBuffer::SetCurrent(const std::string& category, std::optional<uint64_t> id)
{
    if (category == kBuild)
        currentBuild_ = id;
    else if (category == kFind)
        currentFind_ = id;
}

std::optional<uint64_t> IlLogBuffer::CurrentMessage(const std::string& category) const
{
    if (category == kBuild)
        return currentBuild_;
    if (category == kFind)
        return currentFind_;
    return {};
}

void IlLogBuffer::RecordPosition()
{
    if (IfPositionHistory* history = IfPositionHistoryDB::Instance().GetHistory("NorvikScribepad"))
        history->AddPosition();
}

bool IlLogBuffer::GoToMessage(const Entry& entry)
{
    if (entry.Path().empty())
        return false;
    auto found = messages_.find(entry.Category());
    if (found == messages_.end())
        return false;
    for (const Message& m : found->second) {
        if (m.entry.EntryId() != entry.EntryId())
            continue;
        // The message becomes current even when there is no editor or mark to show it with, so
        // stepping goes on from here.
        SetCurrent(entry.Category(), entry.EntryId());
        IScribepad* editor = Editor();
        if (!editor || !m.mark)
            return false;
        // Recorded before the editor moves, so that the history gets the place being left.
        RecordPosition();
        editor->ShowMark(m.mark, 1);
        return true;
    }
    return false;
}

// Only the category of entry is read, and entry is then overwritten with the choice. It stays
// untouched when false is returned.
bool IlLogBuffer::Choose(Entry& entry, bool forward)
{
    auto found = messages_.find(entry.Category());
    if (found == messages_.end() || found->second.empty())
        return false;
    const std::vector<Message>& list = found->second;
    const std::optional<uint64_t> current = CurrentMessage(entry.Category());
    // Without a current message, stepping forward begins at the first message and stepping back at
    // the last.
    size_t chosen = forward ? 0 : list.size() - 1;
    if (current) {
        auto at = std::find_if(list.begin(), list.end(), [&](const Message& m) { return m.entry.EntryId() == *current; });
        // A current message that is no longer in the list gives no starting point.
        if (at == list.end())
            return false;
        const size_t index = static_cast<size_t>(at - list.begin());
        // Wraps at both ends: with three messages, forward from index 2 gives (2 + 1) % 3 = 0, and
        // back from index 0 gives 2.
        chosen = forward ? (index + 1) % list.size() : (index == 0 ? list.size() - 1 : index - 1);
    }
    entry = list[chosen].entry;
    GoToMessage(entry);
    // GoToMessage returns before setting the current message when the entry has no path. Without
    // this line, stepping would stay stuck at such a message.
    SetCurrent(entry.Category(), entry.EntryId());
    return true;
}

bool IlLogBuffer::NextMessage(Entry& entry) { return Choose(entry, true); }
bool IlLogBuffer::PreviousMessage(Entry& entry) { return Choose(entry, false); }

void IlLogBuffer::GoToLocation(const std::string& path, int line)
{
    IScribepad* editor = Editor();
    if (!editor)
        return;
    RecordPosition();
    // The location has no column, so the mark is put at column 1.
    const EdIfPos at{line, 1};
    EdTextMark* mark = nullptr;
    if (editor->CreateMark(path.c_str(), &at, &at, kPlain, &mark) != EdStatus::kOk || !mark)
        return;
    editor->ShowMark(mark, 1);
    // The mark serves only to move the editor and belongs to no message, so it is deleted at once.
    editor->DeleteMark(mark);
}

int IlLogBuffer::ErrorCount() const
{
    auto found = counts_.find(kBuild);
    // The severity is looked for first because at() throws when it is missing.
    return found == counts_.end() || !found->second.count(3) ? 0 : found->second.at(3);
}

// Counts messages and not entries, so with a filter of 3 the result is 0 even if the entries hold
// warnings.
int IlLogBuffer::WarningCount() const
{
    auto found = counts_.find(kBuild);
    return found == counts_.end() || !found->second.count(2) ? 0 : found->second.at(2);
}

void IlLogBuffer::HandleEvent(const IlLogOptionsEvent& event)
{
    if (event.kind != 0)
        return;
    // Deletes the old marks and sets the counts to zero; without it, the loop below would add
    // every Build message a second time.
    ClearMessages(kBuild);
    for (const Entry& e : entries_)
        if (e.Category() == kBuild && IsMessage(e))
            AddMessage(e);
    // Sent last, so listeners that refill find messages and counts that already match the new
    // filter.
    GeEvent<IlLogBufferEvent>::Notify({IlLogBufferEvent::FilterChanged, 0, 0, {}});
}

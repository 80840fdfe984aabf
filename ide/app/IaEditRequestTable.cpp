/*
 * Files each request under an id and pairs it with a mark in the built-in editor when that editor
 * is loaded. The request outlives its mark: marks can all be released and later made again from
 * the stored path, positions and value.
 */
#include "ide/app/IaEditRequestTable.h"

#include <utility>

namespace {

IaEditRequestTable*& TheTable()
{
    static IaEditRequestTable* table = nullptr;
    return table;
}

}  // namespace

IaEditRequestTable::IaEditRequestTable() { TheTable() = this; }

IaEditRequestTable::~IaEditRequestTable()
{
    // Only the registered table clears the pointer, so destroying an older one does not unregister
    // its successor.
    if (TheTable() == this)
        TheTable() = nullptr;
}

IaEditRequestTable* IaEditRequestTable::Instance() { return TheTable(); }

IScribepad* IaEditRequestTable::TextEditor()
{
    // Asked afresh each time: the editor module may have been unloaded, taking its marks.
    IfUnknown* editor = IfComponentRegistry::Lookup("scribepad");
    return editor ? static_cast<IScribepad*>(editor->QueryInterface(IfScribepadCLSID())) : nullptr;
}

uint32_t IaEditRequestTable::Register(const std::string& path, const EdIfPos& start, const EdIfPos& end, int32_t value)
{
    // Ids count upwards and are not given out again after Remove, so a stale id finds nothing.
    const uint32_t id = next_++;
    requests_[id] = {path, start, end, value, nullptr};
    return id;
}

uint32_t IaEditRequestTable::RegisterWithMark(const std::string& path, const EdIfPos& start, const EdIfPos& end,
                                              int32_t value)
{
    const uint32_t id = Register(path, start, end, value);
    EditorMarkOf(id);
    return id;
}

// The pointer stays valid while other requests come and go, until this one is removed or the table
// is cleared.
const IaEditRequestTable::Request* IaEditRequestTable::Query(uint32_t id) const
{
    auto found = requests_.find(id);
    return found == requests_.end() ? nullptr : &found->second;
}

uint16_t IaEditRequestTable::Remove(uint32_t id)
{
    auto found = requests_.find(id);
    if (found == requests_.end())
        return kNoRequest;
    if (found->second.mark)
        if (IScribepad* editor = TextEditor()) {
            editor->DeleteMark(found->second.mark);
            editor->Release();
        }
    requests_.erase(found);
    return 0;
}

EdTextMark* IaEditRequestTable::EditorMarkOf(uint32_t id)
{
    auto found = requests_.find(id);
    if (found == requests_.end())
        return nullptr;
    Request& request = found->second;
    if (!request.mark)
        if (IScribepad* editor = TextEditor()) {
            EdTextMark* mark = nullptr;
            // On failure the mark stays null, so a later call tries again.
            if (editor->CreateMark(request.path.c_str(), &request.start, &request.end, request.value, &mark) ==
                EdStatus::kOk)
                request.mark = mark;
            editor->Release();
        }
    return request.mark;
}

void IaEditRequestTable::ReleaseEditorMarks()
{
    IScribepad* editor = TextEditor();
    if (!editor)
        return;
    // Setting each mark to null lets CreateMissingMarks recreate it later.
    for (auto& [id, request] : requests_)
        if (request.mark)
            editor->DeleteMark(std::exchange(request.mark, nullptr));
    editor->Release();
}

void IaEditRequestTable::CreateMissingMarks()
{
    // EditorMarkOf neither adds nor erases entries, so calling it during this loop is allowed.
    for (auto& [id, request] : requests_)
        if (!request.mark)
            EditorMarkOf(id);
}

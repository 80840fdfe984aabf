/*
 * Presents itself to the IDE as an IScribepad and splits the calls three ways. Opening, saving,
 * views, and creating or showing marks go to the back end in editor_, which follows the stored
 * editor type. Mark types, plug-ins, tool tips, file extensions and keyword files go to the
 * built-in editor whatever the type is. Deleting a mark and asking about it are answered from
 * requests_, since a mark handle given out here stands for a request id and not for an editor's
 * own mark.
 */
#include "ide/app/IaGenericEditorInterfaceObj.h"

#include <algorithm>

namespace {

constexpr const char* kName = "EditorDispatch";

// The call on the built-in editor, or "not found" without one.
template <typename Call>
uint16_t Forward(IScribepad* editor, Call call)
{
    // Takes over the reference BuiltIn obtained and releases it after the call, so call must not
    // keep the editor.
    if (!editor)
        return EdStatus::kNotFound;
    const uint16_t status = call(*editor);
    editor->Release();
    return status;
}

}  // namespace

const IfGuid& IGenericEditorConfig::IID()
{
    static const IfGuid iid{0x5c0e7a21, 0x3b4d, 0x4f6a, {0x9e, 0x12, 0x7d, 0x40, 0xa3, 0x5b, 0x11, 0xc8}};
    return iid;
}

IaGenericEditorInterfaceObj::IaGenericEditorInterfaceObj()
{
    type_ = IaReadEditorNumber("EditorType", "Type");
    editor_ = CreateEditorInterface(type_);
    // Registered through the IScribepad base; the destructor compares with the same cast, as
    // another base of the object may have a different address.
    IfComponentRegistry::Register(kName, static_cast<IScribepad*>(this));
}

void IaGenericEditorInterfaceObj::SetEditorType(int type)
{
    type_ = type;
    // The old back end goes first, and with it any DDE retries still pending, before the new one's
    // constructor runs. The type is stored as given; a value the factory does not know selects the
    // built-in editor.
    editor_.reset();
    editor_ = CreateEditorInterface(type);
    IaWriteEditorNumber("EditorType", "Type", type);
}

IaGenericEditorInterfaceObj::~IaGenericEditorInterfaceObj()
{
    // An entry that no longer points to this object belongs to another one and is left in place.
    if (IfComponentRegistry::Lookup(kName) == static_cast<IScribepad*>(this))
        IfComponentRegistry::Unregister(kName);
}

void* IaGenericEditorInterfaceObj::QueryInterface(const IfGuid& iid)
{
    if (iid == IfScribepadCLSID())
        return static_cast<IScribepad*>(this);
    if (iid == IGenericEditorConfig::IID())
        return static_cast<IGenericEditorConfig*>(this);
    return nullptr;
}

IScribepad* IaGenericEditorInterfaceObj::BuiltIn()
{
    // Looked up on each call instead of being held, so the built-in editor may be registered or
    // removed while this object lives.
    IfUnknown* editor = IfComponentRegistry::Lookup("scribepad");
    return editor ? static_cast<IScribepad*>(editor->QueryInterface(IfScribepadCLSID())) : nullptr;
}

uint16_t IaGenericEditorInterfaceObj::OpenFile(const char* path, uint32_t, IfUnknown** view)
{
    // No back end returns a view from OpenFile, so the caller gets null even when the file was
    // opened.
    if (view)
        *view = nullptr;
    IaEditParams params;
    params.path = path ? path : "";
    return editor_->OpenFile(params);
}

uint16_t IaGenericEditorInterfaceObj::SaveAll(bool ask)
{
    IaEditParams params;
    // The flag travels in value, which only the built-in back end reads; the external ones answer
    // 0 without saving anything.
    params.value = ask;
    return editor_->SaveAll(params);
}

uint16_t IaGenericEditorInterfaceObj::CloseAll() { return editor_->SaveModified({}); }

uint16_t IaGenericEditorInterfaceObj::GetView(int selector, IfUnknown* view, IfUnknown** out)
{
    return editor_->GetView(selector, view, out);
}

uint16_t IaGenericEditorInterfaceObj::RegisterMarkType(int32_t backgroundKind, uint32_t backgroundColour, int32_t textKind, uint32_t textColour,
                                                       int16_t priority, uint16_t flags, const QIcon* icon, int32_t* number)
{
    return Forward(BuiltIn(), [&](IScribepad& e) {
        return e.RegisterMarkType(backgroundKind, backgroundColour, textKind, textColour, priority, flags, icon, number);
    });
}

uint16_t IaGenericEditorInterfaceObj::UnregisterMarkType(int32_t number)
{
    return Forward(BuiltIn(), [&](IScribepad& e) { return e.UnregisterMarkType(number); });
}

uint16_t IaGenericEditorInterfaceObj::CreateMark(const char* path, const EdIfPos* start, const EdIfPos* end, int32_t type, EdTextMark** mark)
{
    IaEditParams params;
    params.path = path ? path : "";
    params.start = start ? *start : EdIfPos{};
    // Without an end the mark is an empty range at its start; without either, both are the default
    // position.
    params.end = end ? *end : params.start;
    params.value = type;
    uint32_t id = 0;
    const uint16_t status = editor_->CreateMark(params, id);
    if (mark)
        *mark = HandleOf(id);
    return status;
}

// Only the table entry is removed; the back end is not told.
uint16_t IaGenericEditorInterfaceObj::DeleteMark(EdTextMark* mark) { return requests_.Remove(IdOf(mark)); }

uint16_t IaGenericEditorInterfaceObj::GetMarkType(EdTextMark* mark, int32_t* type)
{
    const IaEditRequestTable::Request* request = requests_.Query(IdOf(mark));
    if (!request)
        return IaEditRequestTable::kNoRequest;
    if (type)
        *type = request->value;
    return 0;
}

uint16_t IaGenericEditorInterfaceObj::ShowMark(EdTextMark* mark, uint32_t flags)
{
    IaEditParams params;
    params.id = IdOf(mark);
    // The built-in back end turns the id into its mark and passes on the flags; the external ones
    // look up the request and ignore them.
    params.value2 = flags;
    return editor_->GotoMark(params);
}

uint16_t IaGenericEditorInterfaceObj::GetMarkInfo(EdTextMark* mark, char* path, EdIfPos* start, EdIfPos* end)
{
    const IaEditRequestTable::Request* request = requests_.Query(IdOf(mark));
    if (!request)
        return IaEditRequestTable::kNoRequest;
    // The caller's buffer holds a path of the system's length, its terminating zero included.
    constexpr size_t kPathBuffer = 260;
    if (path) {
        // A longer path is cut without an error: 300 bytes give 259 and the zero, and the status
        // stays 0.
        const size_t n = std::min(request->path.size(), kPathBuffer - 1);
        request->path.copy(path, n);
        path[n] = '\0';
    }
    if (start)
        *start = request->start;
    if (end)
        *end = request->end;
    return 0;
}

uint16_t IaGenericEditorInterfaceObj::AddPlugIn(IfUnknown* plugIn) { return Forward(BuiltIn(), [&](IScribepad& e) { return e.AddPlugIn(plugIn); }); }

uint16_t IaGenericEditorInterfaceObj::RemovePlugIn(IfUnknown* plugIn)
{
    return Forward(BuiltIn(), [&](IScribepad& e) { return e.RemovePlugIn(plugIn); });
}

uint16_t IaGenericEditorInterfaceObj::RefreshToolTips() { return Forward(BuiltIn(), [&](IScribepad& e) { return e.RefreshToolTips(); }); }

uint16_t IaGenericEditorInterfaceObj::AddFileExtensions(int language, const char* list)
{
    return Forward(BuiltIn(), [&](IScribepad& e) { return e.AddFileExtensions(language, list); });
}

uint16_t IaGenericEditorInterfaceObj::RemoveFileExtensions(int language, const char* list)
{
    return Forward(BuiltIn(), [&](IScribepad& e) { return e.RemoveFileExtensions(language, list); });
}

uint16_t IaGenericEditorInterfaceObj::AddKeywordFile(int language, const char* path)
{
    return Forward(BuiltIn(), [&](IScribepad& e) { return e.AddKeywordFile(language, path); });
}

uint16_t IaGenericEditorInterfaceObj::RemoveKeywordFile(int language, const char* path)
{
    return Forward(BuiltIn(), [&](IScribepad& e) { return e.RemoveKeywordFile(language, path); });
}

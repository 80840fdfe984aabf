#include "ide/app/IaGenericEditorInterfaceObj.h"

namespace {

constexpr const char* kName = "EditorDispatch";

// The call on the built-in editor, or "not found" without one.
template <typename Call>
uint16_t Forward(IScribepad* editor, Call call)
{
    if (!editor)
        return EdStatus::kNotFound;
    const uint16_t status = call(*editor);
    editor->Release();
    return status;
}

}  // namespace

IaGenericEditorInterfaceObj::IaGenericEditorInterfaceObj() { IfComponentRegistry::Register(kName, this); }

IaGenericEditorInterfaceObj::~IaGenericEditorInterfaceObj()
{
    if (IfComponentRegistry::Lookup(kName) == this)
        IfComponentRegistry::Unregister(kName);
}

void* IaGenericEditorInterfaceObj::QueryInterface(const IfGuid& iid)
{
    return iid == IfScribepadCLSID() ? static_cast<IScribepad*>(this) : nullptr;
}

IScribepad* IaGenericEditorInterfaceObj::BuiltIn()
{
    IfUnknown* editor = IfComponentRegistry::Lookup("scribepad");
    return editor ? static_cast<IScribepad*>(editor->QueryInterface(IfScribepadCLSID())) : nullptr;
}

uint16_t IaGenericEditorInterfaceObj::OpenFile(const char* path, uint32_t flags, IfUnknown** view)
{
    if (view)
        *view = nullptr;
    return Forward(BuiltIn(), [&](IScribepad& e) { return e.OpenFile(path, flags, view); });
}

uint16_t IaGenericEditorInterfaceObj::SaveAll(bool ask) { return Forward(BuiltIn(), [&](IScribepad& e) { return e.SaveAll(ask); }); }
uint16_t IaGenericEditorInterfaceObj::CloseAll() { return Forward(BuiltIn(), [&](IScribepad& e) { return e.CloseAll(); }); }

uint16_t IaGenericEditorInterfaceObj::GetView(int selector, IfUnknown* view, IfUnknown** out)
{
    return Forward(BuiltIn(), [&](IScribepad& e) { return e.GetView(selector, view, out); });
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
    return Forward(BuiltIn(), [&](IScribepad& e) { return e.CreateMark(path, start, end, type, mark); });
}

uint16_t IaGenericEditorInterfaceObj::DeleteMark(EdTextMark* mark) { return Forward(BuiltIn(), [&](IScribepad& e) { return e.DeleteMark(mark); }); }

uint16_t IaGenericEditorInterfaceObj::GetMarkType(EdTextMark* mark, int32_t* type)
{
    return Forward(BuiltIn(), [&](IScribepad& e) { return e.GetMarkType(mark, type); });
}

uint16_t IaGenericEditorInterfaceObj::ShowMark(EdTextMark* mark, uint32_t flags)
{
    return Forward(BuiltIn(), [&](IScribepad& e) { return e.ShowMark(mark, flags); });
}

uint16_t IaGenericEditorInterfaceObj::GetMarkInfo(EdTextMark* mark, char* path, EdIfPos* start, EdIfPos* end)
{
    return Forward(BuiltIn(), [&](IScribepad& e) { return e.GetMarkInfo(mark, path, start, end); });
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

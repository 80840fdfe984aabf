#pragma once
#include <memory>

#include "ide/app/IaEditRequestTable.h"
#include "ide/app/IaGenEditorInterface.h"
#include "ide/editor/IScribepad.h"

// The dispatch's second face: which editor serves the requests.
class IGenericEditorConfig : public IfUnknown {
public:
    static const IfGuid& IID();
    virtual int GetEditorType() = 0;
    virtual void SetEditorType(int type) = 0;

protected:
    ~IGenericEditorConfig() = default;
};

// The IDE's editor dispatch, published as "EditorDispatch": modules that show a place in a
// source file or mark one call it instead of the editor, so that the user's choice of editor
// (the built-in one, a command-line editor or a DDE editor; "EditorType"/"Type" of the Global
// settings) is made in one place. Marks are requests of the request table: the handle a
// caller gets for a mark is the request's id, whichever editor serves it.
class IaGenericEditorInterfaceObj : public IScribepad, public IGenericEditorConfig {
public:
    IaGenericEditorInterfaceObj();
    ~IaGenericEditorInterfaceObj();

    void* QueryInterface(const IfGuid& iid) override;
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }

    int GetEditorType() override { return type_; }
    void SetEditorType(int type) override;

    uint16_t OpenFile(const char* path, uint32_t flags, IfUnknown** view) override;
    uint16_t SaveAll(bool ask) override;
    uint16_t CloseAll() override;
    uint16_t GetView(int selector, IfUnknown* view, IfUnknown** out) override;
    uint16_t RegisterMarkType(int32_t backgroundKind, uint32_t backgroundColour, int32_t textKind, uint32_t textColour, int16_t priority,
                              uint16_t flags, const QIcon* icon, int32_t* number) override;
    uint16_t UnregisterMarkType(int32_t number) override;
    uint16_t CreateMark(const char* path, const EdIfPos* start, const EdIfPos* end, int32_t type, EdTextMark** mark) override;
    uint16_t DeleteMark(EdTextMark* mark) override;
    uint16_t Unsupported11(void*, void*) override { return EdStatus::kNotSupported; }
    uint16_t GetMarkType(EdTextMark* mark, int32_t* type) override;
    uint16_t ShowMark(EdTextMark* mark, uint32_t flags) override;
    uint16_t GetMarkInfo(EdTextMark* mark, char* path, EdIfPos* start, EdIfPos* end) override;
    uint16_t AddPlugIn(IfUnknown* plugIn) override;
    uint16_t RemovePlugIn(IfUnknown* plugIn) override;
    uint16_t RefreshToolTips() override;
    uint16_t AddFileExtensions(int language, const char* list) override;
    uint16_t RemoveFileExtensions(int language, const char* list) override;
    uint16_t Unsupported20(void*, void*, void*, void*) override { return EdStatus::kNotSupported; }
    uint16_t AddKeywordFile(int language, const char* path) override;
    uint16_t RemoveKeywordFile(int language, const char* path) override;
    uint16_t Unsupported23(int, void*, void*, void*) override { return EdStatus::kNotSupported; }

    IaEditRequestTable& Requests() { return requests_; }
    static EdTextMark* HandleOf(uint32_t id) { return reinterpret_cast<EdTextMark*>(static_cast<uintptr_t>(id)); }
    static uint32_t IdOf(EdTextMark* mark) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mark)); }

private:
    // The built-in editor's interface, asked afresh at every call (the module may come and go).
    static IScribepad* BuiltIn();

    IaEditRequestTable requests_;
    int type_ = 0;
    std::unique_ptr<IaGenEditorInterface> editor_;
};

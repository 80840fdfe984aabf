#pragma once
#include <cstdint>
#include <string>

#include "ide/framework/gui/IfGuiExport.h"

// An interface identifier, as the modules' shared interfaces are named.
struct SHELLKITGUI_API IfGuid {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
    friend bool operator==(const IfGuid&, const IfGuid&) = default;
};

// The base of every object a module publishes for other modules: asked for an interface by
// identifier, it answers a pointer to it (with a reference added) or null.
class SHELLKITGUI_API IfUnknown {
public:
    virtual void* QueryInterface(const IfGuid& iid) = 0;
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;

protected:
    ~IfUnknown() = default;
};

// The identifiers of the editor's interfaces.
SHELLKITGUI_API const IfGuid& IfScribepadCLSID();
SHELLKITGUI_API const IfGuid& IfEditorViewCLSID();
SHELLKITGUI_API const IfGuid& IfScribepadPlugInCLSID();
SHELLKITGUI_API const IfGuid& IfEditorViewPlugInCLSID();

// Where GUI modules, which never link each other, publish objects under a name ("Debugger",
// "EditorDispatch", "SrcDriver", ...) and look them up. The registry holds plain pointers and
// counts no references, so a module withdraws its object before the object goes away.
class SHELLKITGUI_API IfComponentRegistry {
public:
    // Replaces an earlier entry of the name; a null pointer leaves the entry as it was.
    static void Register(const std::string& name, IfUnknown* object);
    static IfUnknown* Lookup(const std::string& name);
    static void Unregister(const std::string& name);
};

/*
 * Passes the project manager's calls on to the module's session object. SetUp copies the names and
 * arguments, and Debug needs a successful SetUp first, because it starts the session from those
 * copies before it loads the file.
 */
#include "debugger/gui/module/DgDebuggerInterface.h"

#include "debugger/gui/module/DgDebuggerModuleImpl.h"
#include "ide/framework/gui/IfDesktop.h"

// {00000000-0000-0000-C000-000000000046}
constexpr IfGuid kIUnknownIID{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

void* DgDebuggerInterface::QueryInterface(const IfGuid& iid) {
    return iid == kIDebuggerIID || iid == kIUnknownIID ? this : nullptr;
}

bool DgDebuggerInterface::SetUp(const char* kernel, const char* processor, const char* driver, int argc,
                                const char* const* argv, const char*, const char*) {
    // A null argv is accepted only with a count of zero. A refused call leaves the earlier set-up
    // as it was.
    if (!kernel || !processor || !driver || argc < 0 || (argc > 0 && !argv)) return false;
    kernel_ = kernel;
    processor_ = processor;
    driver_ = driver;
    arguments_.assign(argv, argv + argc);
    setUp_ = true;
    return true;
}

bool DgDebuggerInterface::Debug(const char* file) {
    DgDebuggerModuleImpl* session = DgDebuggerModuleImpl::Instance();
    bool loaded = false;
    // StartSession refuses while a session exists, so Debug then returns false. The last argument
    // marks a fresh start, whose names are kept for Restart.
    if (session && setUp_ && file && session->StartSession(kernel_, processor_, driver_, arguments_, false))
        loaded = session->LoadApplication(file);
    // LoadApplication may have switched the desktop off before it failed.
    if (!loaded) IfDesktop::Instance().SetState(IfDesktop::Workspace);
    return loaded;
}

void DgDebuggerInterface::EndSession() {
    if (DgDebuggerModuleImpl* session = DgDebuggerModuleImpl::Instance()) session->EndSession();
}

void DgDebuggerInterface::ShutDown() {
    EndSession();
    // Debug refuses from here until the next SetUp.
    setUp_ = false;
    arguments_.clear();
}

bool DgDebuggerInterface::IsSessionActive() {
    const DgDebuggerModuleImpl* session = DgDebuggerModuleImpl::Instance();
    return session && session->SessionState() != DgDebuggerModuleImpl::State::kNone;
}

void DgDebuggerInterface::Register() { IfComponentRegistry::Register(kDebuggerComponentName, this); }

void DgDebuggerInterface::Unregister() { IfComponentRegistry::Unregister(kDebuggerComponentName); }

#pragma once
#include "ide/projectmanager/engine/project/PmToolChain.h"

class IScribepad;

// Keeps the editor's colouring in step with the active configuration's tool chain: without an
// active configuration the editor knows a fixed set of C/C++ extensions; with one it also
// knows the extensions the chain's compiler and assembler take (with the user's overrides) and
// the keyword files of the chain's installation. At most one chain is applied at a time.
class PgEditorSyntaxSetup {
public:
    static constexpr int kLanguageC = 1, kLanguageAssembler = 2;
    static constexpr const char* kCSources = ".c;.cp;.cxx;.cpp";
    static constexpr const char* kCHeaders = ".h;.hp;.hxx;.hpp;.";

    // The module's one instance, made on first use; Destroy at module end.
    static PgEditorSyntaxSetup& Instance();
    static void Destroy();
    ~PgEditorSyntaxSetup();
    PgEditorSyntaxSetup(const PgEditorSyntaxSetup&) = delete;
    PgEditorSyntaxSetup& operator=(const PgEditorSyntaxSetup&) = delete;

    void Activate(const PmToolChain& toolChain);
    void Deactivate();
    bool IsActive() const { return active_; }

    // The C/C++ and assembler extension lists of the chain's compiler and assembler.
    static void ToolExtensions(const PmToolChain& toolChain, std::string& cList, std::string& asmList);

private:
    PgEditorSyntaxSetup();
    void ApplySyntaxFiles(bool remove, const PmToolChain& toolChain);
    void ApplyToolExtensions(bool remove, const PmToolChain& toolChain);

    bool active_ = false;
    PmToolChain toolChain_;
    IScribepad* editor_ = nullptr;
};

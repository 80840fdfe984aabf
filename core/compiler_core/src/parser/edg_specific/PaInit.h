#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/compiler_core/src/parser/edg_specific/PaSetupAccessor.h"

class ClGroupParser;
class ClParser;
struct PaEDGOptions;

// The front-end set-up object's implementation: checks every value the target gives, keeps
// it, and later moves it into the front end (SetEDGVariables before the front end starts,
// CompleteEDGSetup once it has built its basic types).
class PaInit : public virtual PaTypeInit, public virtual PaSetupAccessor {
public:
    struct Impl;

    // The front end's option parser and the language options prepared for each dialect level;
    // `assemblerMode` when the front end serves the assembler.
    PaInit(ClGroupParser& parser, const std::array<ClParser*, 4>& dialectGroups, bool assemblerMode);
    ~PaInit() override;
    PaInit(const PaInit&) = delete;
    PaInit& operator=(const PaInit&) = delete;

    void InitChar(const char* name, const SsAbstractType* signedType, const SsAbstractType* unsignedType,
                  std::uint16_t signedParst, std::uint16_t unsignedParst, std::uint16_t size, std::uint16_t alignment,
                  std::uint32_t speedRank, bool plainCharSigned) override;
    void InitInteger(const char* name, const SsAbstractType* signedType, const SsAbstractType* unsignedType,
                     std::uint16_t signedParst, std::uint16_t unsignedParst, std::uint16_t size,
                     std::uint16_t alignment, std::uint32_t speedRank) override;
    void InitBool(const char* name) override;
    void InitBool(const char* name, std::uint16_t parst) override;
    void InitWchar_t(const char* name) override;
    void InitWchar_t(const char* name, std::uint16_t parst) override;
    void InitFloat(const char* name, const SsAbstractType* type, std::uint16_t parst, std::uint16_t size,
                   std::uint16_t alignment) override;
    void InitFixedPoint(const char* name, const SsAbstractType* type, std::uint16_t parst, std::uint16_t size,
                        std::uint16_t alignment) override;
    void InitFunctionMemoryAttr(const char* name, const SsAbstractType* pointerType, std::uint16_t parst,
                                std::uint16_t size, std::uint16_t alignment, std::uint16_t memory,
                                bool extendedLanguage, const char* hint) override;
    void InitDataMemoryAttr(const char* name, const SsAbstractType* pointerType, std::uint16_t parst,
                            std::uint16_t size, std::uint16_t alignment, std::uint16_t memory,
                            const char* indexTypeName, bool extendedLanguage, const char* hint) override;
    void InitDataTypeAttr(const char* name, std::uint16_t number, bool extendedLanguage, const char* hint) override;
    void InitFunctionTypeAttr(const char* name, std::uint16_t number, bool extendedLanguage,
                              const char* hint) override;
    void InitDataObjectAttr(const char* name, std::uint16_t number, bool extendedLanguage,
                            const char* hint) override;
    void InitFunctionObjectAttr(const char* name, std::uint16_t number, bool extendedLanguage,
                                const char* hint) override;
    void InitVoid(std::uint16_t parst) override;
    void InitUnion(std::uint16_t parst) override;
    void InitStructureClass(std::uint16_t parst, std::uint16_t size, std::uint16_t alignment,
                            const char* name) override;
    void InitStruct(std::uint16_t parst) override;
    void UseSingleFieldStructRule() override;
    void InitFunction(std::uint16_t parst) override;
    void InitArray(std::uint16_t parst) override;
    void SetMinStructureAlignment(std::uint16_t alignment) override;
    void EnablePragmaPack(bool on) override;
    void InitShiftCount(std::uint16_t parst) override;
    void InitShiftCount(const char* name) override;
    void SetDefaultPointerMemory(std::uint8_t memory) override;
    void InitPtrdiffT(std::uint16_t parst) override;
    void InitSizeT(std::uint16_t parst) override;
    void InitIntPtrT(std::uint16_t parst) override;
    void InitIntPtrT(const char* name) override;
    void InitJmpBuf(std::uint16_t parst, std::uint32_t count) override;
    void InitJmpBuf(const char* name, std::uint32_t count) override;
    void InitVtableMemory(std::uint8_t memory) override;
    void EnableInterrupt(bool enable, bool underscoreOnly) override;
    void EnableTrap(bool enable, bool underscoreOnly) override;
    void EnableMonitor(bool enable, bool underscoreOnly) override;
    void EnableTask(bool enable, bool underscoreOnly) override;
    void EnableNoInit(bool enable, bool underscoreOnly) override;
    void AllowMemoryPragma(bool on) override;
    void AllowFunctionPragma(bool on) override;
    void SetTargetControl(quillc::PaTargetControl* control) override;
    void VaArgUsesIncrement(bool on) override;
    void InitCDialectAllowed(int level) override;
    void InitPredefinedMacros(const char* name, const char* value) override;
    void SetPreIncludeText(const char* text) override;
    void AllowFixedPointTypes() override;
    void InitObjectPragmas(const char* name) override;
    void DisableMinimalEnums() override;
    void SetLittleEndian(bool on) override;

    void SetTid(std::uint32_t tid) override;
    void SetVer(std::uint32_t version) override;
    void SetIncludeEnvName(const std::string& name) override;
    void SetSourceExtension(const std::string& extension) override;

    const std::string& IncludeEnvName() const;
    const std::string& SourceExtension() const;
    bool AssemblerMode() const;
    // The choice of "const_string_literals" (true) or "no_const_string_literals" (false).
    void SetConstStringLiterals(bool on);

    // Checks that the target said everything the front end needs.
    void Initialize();
    // Phase one: the option values and the target's description into the front end's
    // configuration, before the primary source is read.
    void SetEDGVariables(const PaEDGOptions& options);
    // Phase two, once the front end is started: keywords, type mapping, predefined macros,
    // pre-include text, object pragmas.
    void CompleteEDGSetup();

    const Impl& State() const { return *impl_; }

private:
    Impl* impl_;
};

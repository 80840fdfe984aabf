/*
 * Pure interface through which a target's set-up code hands over its C type description; it holds
 * no state and does no work itself. Types are identified by C name or by the target's parst
 * number, and several settings have an overload for each. The name forms refer back to integers
 * described through InitChar and InitInteger, so a name has to match one of those. Implementers
 * and callers both rely on the declaration order, so a new operation must not be slipped in
 * between existing ones without changing the target's table too.
 */
#pragma once
#include <cstdint>

class SsAbstractType;
namespace quillc {
// This is quillc's target control. The PaTargetControl declared at global scope is a separate
// type, and a pointer to one does not convert to the other.
class PaTargetControl;
}  // namespace quillc

// The operations through which a target describes its C types and language extensions to the
// front end (sizes, alignments, parse-tree numbers, value types, memories, attributes, switches),
// in the order the target set-up's table of operations has them.
class PaTypeInit {
public:
    virtual ~PaTypeInit() = default;

    // Plain char is a type of its own beside signed and unsigned char, and plainCharSigned picks
    // which of the two it copies. With signedParst 1, unsignedParst 2 and plainCharSigned false,
    // plain char is registered with parst 2.
    virtual void InitChar(const char* name, const SsAbstractType* signedType, const SsAbstractType* unsignedType,
                          std::uint16_t signedParst, std::uint16_t unsignedParst, std::uint16_t size,
                          std::uint16_t alignment, std::uint32_t speedRank, bool plainCharSigned) = 0;
    virtual void InitInteger(const char* name, const SsAbstractType* signedType, const SsAbstractType* unsignedType,
                             std::uint16_t signedParst, std::uint16_t unsignedParst, std::uint16_t size,
                             std::uint16_t alignment, std::uint32_t speedRank) = 0;
    virtual void InitBool(const char* name) = 0;
    virtual void InitBool(const char* name, std::uint16_t parst) = 0;
    virtual void InitWchar_t(const char* name) = 0;
    // An explicit parst takes precedence over the named integer's own at registration, while the
    // value type still comes from that integer.
    virtual void InitWchar_t(const char* name, std::uint16_t parst) = 0;
    virtual void InitFloat(const char* name, const SsAbstractType* type, std::uint16_t parst, std::uint16_t size,
                           std::uint16_t alignment) = 0;
    virtual void InitFixedPoint(const char* name, const SsAbstractType* type, std::uint16_t parst,
                                std::uint16_t size, std::uint16_t alignment) = 0;
    virtual void InitFunctionMemoryAttr(const char* name, const SsAbstractType* pointerType, std::uint16_t parst,
                                        std::uint16_t size, std::uint16_t alignment, std::uint16_t memory,
                                        bool extendedLanguage, const char* hint) = 0;
    // An empty indexTypeName leaves the memory without a registered index type; otherwise the
    // signed kind of the named integer is registered for it.
    virtual void InitDataMemoryAttr(const char* name, const SsAbstractType* pointerType, std::uint16_t parst,
                                    std::uint16_t size, std::uint16_t alignment, std::uint16_t memory,
                                    const char* indexTypeName, bool extendedLanguage, const char* hint) = 0;
    // The number serves as registry index and as the bit the attribute sets, so two data type
    // attributes with one number could not be told apart. Function type attributes are registered
    // separately and may reuse the numbers.
    virtual void InitDataTypeAttr(const char* name, std::uint16_t number, bool extendedLanguage,
                                  const char* hint) = 0;
    virtual void InitFunctionTypeAttr(const char* name, std::uint16_t number, bool extendedLanguage,
                                      const char* hint) = 0;
    virtual void InitDataObjectAttr(const char* name, std::uint16_t number, bool extendedLanguage,
                                    const char* hint) = 0;
    virtual void InitFunctionObjectAttr(const char* name, std::uint16_t number, bool extendedLanguage,
                                        const char* hint) = 0;
    virtual void InitVoid(std::uint16_t parst) = 0;
    virtual void InitUnion(std::uint16_t parst) = 0;
    virtual void InitStructureClass(std::uint16_t parst, std::uint16_t size, std::uint16_t alignment,
                                    const char* name) = 0;
    virtual void InitStruct(std::uint16_t parst) = 0;
    virtual void UseSingleFieldStructRule() = 0;
    virtual void InitFunction(std::uint16_t parst) = 0;
    virtual void InitArray(std::uint16_t parst) = 0;
    virtual void SetMinStructureAlignment(std::uint16_t alignment) = 0;
    virtual void EnablePragmaPack(bool on) = 0;
    virtual void InitShiftCount(std::uint16_t parst) = 0;
    // The prefix "unsigned " selects the unsigned kind of the integer named after it; without the
    // prefix the signed kind is used.
    virtual void InitShiftCount(const char* name) = 0;
    // The value 255 means no memory was chosen, in which case registration asks the target control
    // for its default data memory.
    virtual void SetDefaultPointerMemory(std::uint8_t memory) = 0;
    virtual void InitPtrdiffT(std::uint16_t parst) = 0;
    virtual void InitSizeT(std::uint16_t parst) = 0;
    virtual void InitIntPtrT(std::uint16_t parst) = 0;
    virtual void InitIntPtrT(const char* name) = 0;
    virtual void InitJmpBuf(std::uint16_t parst, std::uint32_t count) = 0;
    virtual void InitJmpBuf(const char* name, std::uint32_t count) = 0;
    virtual void InitVtableMemory(std::uint8_t memory) = 0;
    virtual void EnableInterrupt(bool enable, bool underscoreOnly) = 0;
    virtual void EnableTrap(bool enable, bool underscoreOnly) = 0;
    virtual void EnableMonitor(bool enable, bool underscoreOnly) = 0;
    virtual void EnableTask(bool enable, bool underscoreOnly) = 0;
    virtual void EnableNoInit(bool enable, bool underscoreOnly) = 0;
    virtual void AllowMemoryPragma(bool on) = 0;
    virtual void AllowFunctionPragma(bool on) = 0;
    // The pointer is kept in the pointer-conversion query, so the object must stay alive for as
    // long as types are converted.
    virtual void SetTargetControl(quillc::PaTargetControl* control) = 0;
    virtual void VaArgUsesIncrement(bool on) = 0;
    virtual void InitCDialectAllowed(int level) = 0;
    virtual void InitPredefinedMacros(const char* name, const char* value) = 0;
    virtual void SetPreIncludeText(const char* text) = 0;
    virtual void AllowFixedPointTypes() = 0;
    virtual void InitObjectPragmas(const char* name) = 0;
    virtual void DisableMinimalEnums() = 0;
    virtual void SetLittleEndian(bool on) = 0;
};

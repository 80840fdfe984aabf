#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class SsAbstractType;

namespace quillc {

class PaType;
class PaScalarType;
class PaIntegerType;
class PaFloatType;
class PaTargetControl;

// The mapping from the front end's types to the back end's two views of them: the target value
// type and the parse-tree type number ("parst"). The front-end set-up fills it once per
// compilation with the target's basic types (by basic-type code: 1 char ... 11 unsigned long
// long, 12 float, 13 double, 14 long double, 17 to 22 fixed point), the pointer of each memory
// attribute, the structure classes and the readable names of the parsts.
class PaTypeToOther {
public:
    struct Entry {
        const SsAbstractType* type = nullptr;
        std::uint16_t parst = 0;
    };
    struct MemoryRecord {
        std::uint16_t pointerParst = 0;
        std::uint16_t secondParst = 0;
        std::uint8_t flag = 0;
    };

    static PaTypeToOther& Instance();
    // Back to the empty mapping (a new compilation in the same process, and tests).
    void Clear();

    void InsertInteger(int basicCode, std::uint16_t parst, const SsAbstractType* type);
    void InsertFloat(int basicCode, std::uint16_t parst, const SsAbstractType* type);
    // Takes the first free fixed-point code (17 to 22); nothing when all six are taken.
    void InsertFixedPointName(const std::string& name, std::uint16_t parst, const SsAbstractType* type);
    void InsertPointer(std::uint16_t memory, std::uint16_t parst, const SsAbstractType* type,
                       std::uint16_t secondParst, std::uint8_t flag);
    void SetVoidParst(std::uint16_t parst) { voidParst_ = parst; }
    void SetUnionParst(std::uint16_t parst) { unionParst_ = parst; }
    void SetStructParst(std::uint16_t parst) { structParst_ = parst; }
    void SetFunctionParst(std::uint16_t parst) { functionParst_ = parst; }
    void SetArrayParst(std::uint16_t parst) { arrayParst_ = parst; }
    void InsertStructureClass(std::uint16_t parst, std::uint16_t size, std::uint16_t alignment, const char* name);
    void SetParstName(std::uint16_t parst, const std::string& name) { names_[parst] = name; }

    // The registrations with the front end's type: the slot of the type's basic-type code,
    // the parst's type and the list of registered scalar types.
    void InsertInteger(PaIntegerType* type, std::uint16_t parst, const SsAbstractType* ssType);
    void InsertFloat(PaFloatType* type, std::uint16_t parst, const SsAbstractType* ssType);
    // The handle of the fixed-point class named `name`; the first one of a name stays.
    void InsertFixedPointType(const std::string& name, PaScalarType* type);
    // A structure with one field of its own size and alignment is handled as that field.
    void UseSingleFieldStructRule(bool on) { singleFieldStructRule_ = on; }
    bool SingleFieldStructRule() const { return singleFieldStructRule_; }
    // Answers the parst-equivalence query of the canonical parsts.
    void SetTargetControl(const PaTargetControl* control) { control_ = control; canonical_.clear(); canonicalBuilt_ = false; }

    // The entry of a scalar type; null for other types.
    const Entry* Find(const PaType& type) const;
    std::uint16_t ParstType(const PaType& type) const;
    const SsAbstractType* SsType(const PaType& type) const;
    // The registered type of a parst; null for an unknown parst.
    PaScalarType* TypeOfParst(std::uint16_t parst) const;
    // The representative of the parsts the target treats as one representation.
    std::uint16_t CanonicalParst(std::uint16_t parst);
    // The memory's two pointer parsts; false for an unknown memory.
    bool PointerParsts(std::uint16_t memory, std::uint16_t& first, std::uint16_t& second) const;
    // The memory's flag; 0 for an unknown memory.
    std::uint8_t PointerFlag(std::uint16_t memory) const;
    // Calls `visit` for every registered integer, float and fixed-point type in registration order.
    void VisitScalarTypes(const std::function<void(PaScalarType&)>& visit) const;

    // The registered name, else "Parst%d".
    std::string ParstName(std::uint16_t parst) const;
    const Entry* Integer(int basicCode) const;
    const Entry* Float(int basicCode) const;
    const Entry* Pointer(std::uint16_t memory) const;
    bool HasPointerParst(std::uint16_t memory) const { return memories_.count(memory) != 0; }
    const SsAbstractType* ValueTypeOfParst(std::uint16_t parst) const;
    // 17 + the index of `className` among the fixed-point names, else 0.
    int FixedPointCode(const std::string& className) const;
    bool IsAggregateParst(std::uint16_t parst) const {
        return parst == structParst_ || parst == unionParst_ || parst == arrayParst_;
    }
    std::uint16_t VoidParst() const { return voidParst_; }
    std::uint16_t FunctionParst() const { return functionParst_; }

private:
    static constexpr int kCodes = 23;
    Entry integers_[kCodes] = {};
    bool hasInteger_[kCodes] = {};
    Entry floats_[kCodes] = {};
    bool hasFloat_[kCodes] = {};
    Entry fixedPoints_[kCodes] = {};
    bool hasFixedPoint_[kCodes] = {};
    std::string fixedPointNames_[6];
    std::map<std::uint16_t, Entry> pointers_;
    std::map<std::uint16_t, MemoryRecord> memories_;
    std::map<std::uint16_t, const SsAbstractType*> valueTypes_;
    std::map<std::uint16_t, std::string> names_;
    std::multimap<std::uint16_t, std::pair<std::uint16_t, std::uint16_t>> structureClasses_;
    std::uint16_t voidParst_ = 0, unionParst_ = 0, structParst_ = 0, functionParst_ = 0, arrayParst_ = 0;
    std::map<std::uint16_t, PaScalarType*> parstTypes_;  // null: a fixed-point name without class
    std::vector<PaScalarType*> registered_;
    bool singleFieldStructRule_ = false;
    const PaTargetControl* control_ = nullptr;
    std::map<std::uint16_t, std::uint16_t> canonical_;
    bool canonicalBuilt_ = false;
};

}  // namespace quillc

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKernelFunctions.h"
#include "debugger/kit/DkStatement.h"
#include "debugger/kit/DkSymbol.h"

class DkSourceUle;
class DkAbsoluteUle;
class DkExpressionUle;
class DkValue;

// A user location expression as this library holds it: one kernel handle, owned (null means no
// expression). Copies ask the kernel for a copy; the kernel parses, prints and resolves.
class DkUle {
public:
    // The kit's kind numbers (the kernel numbers them otherwise).
    enum Kind : std::uint32_t { kSource = 0, kExpression = 1, kAbsolute = 2 };

    DkUle() = default;
    // Takes the handle over.
    explicit DkUle(DkUleHandle* handle) : handle_(handle) {}
    DkUle(const DkUle& other);
    DkUle& operator=(const DkUle& other);
    virtual ~DkUle();

    // A text in the current context: a bare number lies in the default zone for data or for
    // code. Empty when the kernel refuses the text (it says why in the debug log).
    static DkUle FromText(const std::string& text, bool data);
    static DkUle FromTextInZone(const std::string& text, std::uint32_t zone);

    DkSourceUle AsSourceUle() const;
    DkAbsoluteUle AsAbsoluteUle() const;
    DkExpressionUle AsExpressionUle() const;
    Kind GetKind() const;
    std::string GetText() const;
    // With the size suffix when a size is set.
    std::string GetLongText() const;
    std::vector<DcLocation> GetLocations(bool lookup) const;
    // The effective size.
    std::uint32_t Resolve() const;
    // The size of the object an expression designates now (0 when it cannot be evaluated); 1
    // for the other kinds.
    std::uint32_t Update() const;
    // 0 makes the size automatic.
    void SetResolved(std::uint32_t size);
    bool NeedsResolving() const;
    void Invalidate() { SetResolved(0); }
    DkUleHandle* GetHandle() const { return handle_; }

protected:
    std::uint32_t KernelKind() const;

private:
    DkUleHandle* handle_ = nullptr;
};

class DkSourceUle : public DkUle {
public:
    DkSourceUle() = default;
    explicit DkSourceUle(DkUleHandle* handle) : DkUle(handle) {}
    explicit DkSourceUle(const DkSourcePosition& position);
    // At another position, with the other's effective size set and its function, if any.
    DkSourceUle(const DkSourceUle& other, const DkSourcePosition& position);

    DkSourcePosition GetSourcePosition() const;
    bool SetFunction(const DkSymbol& function);
    bool SetFunctionName(const std::string& name);
    bool GetFunctionName(std::string& name) const;
    // The function the name resolves to; none without a name or when it names none.
    DkFunctionSymbol GetFunction() const;
    // Appends the statements at the position: true when there is one at least.
    bool GetStatements(std::vector<DkStatement>& statements) const;
};

class DkAbsoluteUle : public DkUle {
public:
    DkAbsoluteUle() = default;
    explicit DkAbsoluteUle(DkUleHandle* handle) : DkUle(handle) {}
    // The size is set only when it is above 1.
    DkAbsoluteUle(const DcLocation& location, std::uint32_t size);
    DcLocation GetLocation() const;
};

class DkExpressionUle : public DkUle {
public:
    DkExpressionUle() = default;
    explicit DkExpressionUle(DkUleHandle* handle) : DkUle(handle) {}
    // Evaluates the expression now in the current context: the kernel's status; `value` is
    // replaced by a fresh value only on success.
    std::uint16_t GetValue(DkValue& value) const;
};

// One source expression per function whose code lies at the position (the plain form when
// there is one function or none); the number appended.
std::uint32_t DkExpandSourceLocation(const DkSourcePosition& position, std::vector<DkSourceUle>& out);

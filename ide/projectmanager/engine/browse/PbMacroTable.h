#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using PbTokenTexts = std::vector<std::string>;

// One macro: object-like (kind 0) or function-like (kind 1) with its parameter names, and the
// replacement as the preprocessing-token texts of its definition.
struct PbMacroDefinition {
    enum Kind : int { kObjectLike = 0, kFunctionLike = 1 };
    int kind = kObjectLike;
    PbTokenTexts parameters;
    PbTokenTexts replacement;

    std::string Expand() const;
    std::string Expand(const std::vector<PbTokenTexts>& arguments) const;
    bool operator==(const PbMacroDefinition& other) const = default;
};

// Told of every name the table is asked about (with the definition it has then, or null) and
// of every name whose definition may change, so that a scan can tell what its output depended
// on. A definition is read before it is made: the first definition of a name stays.
class PbMacroObserver {
public:
    virtual ~PbMacroObserver() = default;
    virtual void Read(std::string_view name, const PbMacroDefinition* definition) = 0;
    virtual void Wrote(std::string_view name) = 0;
};

// The macros in force while the source browser scans a translation unit. The first
// definition of a name stays until it is undefined. Replacements come back as plain text for
// the caller to rescan.
class PbMacroTable {
public:
    void DefineObjectLike(const std::string& name, PbTokenTexts replacement);
    void DefineFunctionLike(const std::string& name, PbTokenTexts parameters, PbTokenTexts replacement);
    void DefinePredefined(const std::string& name, const std::string& value);
    int Undefine(const std::string& name);
    void Clear() { macros_.clear(); }
    bool IsDefined(const std::string& name) const { return Find(name) != nullptr; }
    bool IsMacro(std::string_view name, int kind) const;
    std::string ExpandObjectLike(const std::string& name) const;
    std::string ExpandFunctionLike(const std::string& name, const std::vector<PbTokenTexts>& arguments) const;
    // The value of an #if expression; 0 when it does not parse.
    std::int32_t Evaluate(const std::string& expression) const;

    // The definition of a name, or null; told to the observer.
    const PbMacroDefinition* Find(std::string_view name) const;
    // Makes a name's definition what it is given (none: undefined).
    void Assign(const std::string& name, const PbMacroDefinition* definition);
    void SetObserver(PbMacroObserver* observer) { observer_ = observer; }

private:
    // Asked for every identifier the scanner meets: hashed, and by a view of its text.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, PbMacroDefinition, Hash, std::equal_to<>> macros_;
    PbMacroObserver* observer_ = nullptr;
};

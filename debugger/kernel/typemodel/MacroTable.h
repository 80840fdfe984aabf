#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

// The preprocessor macros that the debug information describes, module by module, so that the
// debugger can show the value of a macro in the module of the current source position. Equal
// texts are shared: every name and replacement text is stored once, and every (name, text) pair
// once, however many modules define it.
//
// A value type: copying a table copies its definitions.
class MacroTable {
public:
    MacroTable();
    MacroTable(const MacroTable& other);
    MacroTable& operator=(MacroTable other);
    ~MacroTable();
    void swap(MacroTable& other) noexcept { impl_.swap(other.impl_); }

    // Adds the definition to the module; a pair the module already has is not added twice.
    void Define(const std::string& name, const std::string& text, std::uint32_t module);
    // The module's replacement text of the name (the smallest, when the module defines the name
    // more than once), or null.
    const std::string* Lookup(const std::string& name, std::uint32_t module) const;
    // The stored text equal to `text`, or null.
    const std::string* FindString(const std::string& text) const;

    std::size_t StringCount() const;
    std::size_t DefinitionCount() const;

    // Every module's definitions, then "<lines> total, <strings> strings, <definitions> defs".
    void Dump(std::ostream& stream) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

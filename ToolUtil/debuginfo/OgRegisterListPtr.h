#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"
#include "ToolUtil/debuginfo/OgCfiResourceRef.h"
#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"

// The registers, in order, that together hold a register-located variable's value (such as the
// two 8-bit halves of a 16-bit value), with a flag and a word that the register-list record
// carries. Shared by reference count.
class OgRegisterList : public GeRcObjectShare {
public:
    OgRegisterList(std::vector<OgCfiResourceRef> registers, bool flag, std::int32_t word)
        : registers_(std::move(registers)), flag_(flag), word_(word) {}
    ~OgRegisterList() override = default;

    const std::vector<OgCfiResourceRef>& Registers() const { return registers_; }
    void Append(const OgCfiResourceRef& resource) { registers_.push_back(resource); }
    bool Flag() const { return flag_; }
    std::int32_t Word() const { return word_; }
    // The names block the registers belong to, kept alive with the list: a list can outlive the
    // convention that named its registers (the debug records are written after the functions).
    void KeepNames(const OgCfiNamesPtr& names) { names_ = names; }
    const OgCfiNamesPtr& Names() const { return names_; }

private:
    std::vector<OgCfiResourceRef> registers_;
    bool flag_;
    std::int32_t word_;
    OgCfiNamesPtr names_;
};

// Counted handle on a register list. Lists compare by their registers alone.
class OgRegisterListPtr {
public:
    OgRegisterListPtr() = default;
    explicit OgRegisterListPtr(OgRegisterList* list) : list_(list) {}

    // A new, empty list (flag false, word -1) held by this handle.
    void MakeNew() { list_ = GeRcPtr<OgRegisterList>(new OgRegisterList({}, false, -1)); }

    bool IsSet() const { return static_cast<bool>(list_); }
    OgRegisterList* Get() const { return list_.Get(); }
    std::uint32_t Count() const { return static_cast<std::uint32_t>(list_->Registers().size()); }
    const OgCfiResourceRef& At(std::uint32_t index) const { return list_->Registers().at(index); }

    // Equal counts and equal registers at every index.
    friend bool operator==(const OgRegisterListPtr& a, const OgRegisterListPtr& b);
    // Lexicographic over the registers; a proper prefix is less.
    friend bool operator<(const OgRegisterListPtr& a, const OgRegisterListPtr& b);

private:
    GeRcPtr<OgRegisterList> list_;
};

// One shared register list per distinct register sequence. The pool holds a reference on every
// list it enters, so pooled lists live at least as long as the pool.
class OgRegisterPool {
public:
    // The pooled list of these registers, made (flag false, word -1) on first use.
    OgRegisterListPtr Intern(const std::vector<OgCfiResourceRef>& registers);
    // The same with the flag and word of a new list; a list already pooled keeps its own.
    OgRegisterListPtr Intern(const std::vector<OgCfiResourceRef>& registers, bool flag, std::int32_t word);

private:
    struct RegistersLess {
        bool operator()(const std::vector<OgCfiResourceRef>& a, const std::vector<OgCfiResourceRef>& b) const;
    };
    std::map<std::vector<OgCfiResourceRef>, OgRegisterListPtr, RegistersLess> pool_;
};

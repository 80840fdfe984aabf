#pragma once
#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"
#include "ToolUtil/debuginfo/OgRegisterListPtr.h"
#include "ToolUtil/tavroformat/TvPut.h"

// Gives the names block that the resource numbers of a resource-tuple record index.
class TvCfiNamesProvider {
public:
    virtual ~TvCfiNamesProvider() = default;
    // A null handle for an index no names block has.
    virtual OgCfiNamesPtr NamesBlock(std::uint32_t index) const = 0;
};

// The resource-tuple records (tag 0xD9) of a module: each body is read into an interned tuple
// (a register list: the resources, in order, that hold a value together, and an optional old
// value) and numbered in read order; other records refer to tuples by that number. Bodies from
// files are checked: counts against the bytes left, resource numbers against the names block. A
// body that fails raises std::runtime_error after the internal-error report.
class TvResourceTupleTavroReader {
public:
    explicit TvResourceTupleTavroReader(const TvCfiNamesProvider& names) : names_(names) {}

    std::uint32_t Read(const std::uint8_t* begin, const std::uint8_t* end);
    // A ULEB128 length, then the body.
    std::uint32_t Read(std::istream& in);
    // Null after the internal error "Resource Tuple Lookup with non-existant regnum." for an
    // index never read.
    OgRegisterListPtr Lookup(std::uint32_t index) const;
    std::uint32_t Count() const { return static_cast<std::uint32_t>(tuples_.size()); }

    void Dump(const std::uint8_t* begin, const std::uint8_t* end, std::ostream& out) const;

    // "R0:R1", then "::" and the old value when there is one.
    static void Print(const OgRegisterListPtr& tuple, std::ostream& out);

private:
    const TvCfiNamesProvider& names_;
    OgRegisterPool pool_;
    std::vector<OgRegisterListPtr> tuples_;
};

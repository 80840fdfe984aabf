/*
 * Decodes resource tuple records and hands the resulting register lists out again by number. Read
 * runs the bytes through a Body cursor, lets ReadHeader take the leading fields, resolves each
 * resource number in the record's names block, and stores the list interned in the pool at the end
 * of tuples_. Lookup indexes that same vector, so records must be read in the order in which they
 * are numbered, and each names block must be available before a tuple that refers to it. Dump
 * shares the header decoding but stores nothing.
 */
#include "ToolUtil/debuginfo/TvResourceTupleTavroReader.h"

#include <stdexcept>
#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/tavroformat/TvCountedBytes.h"
#include "ToolUtil/tavroformat/TvLeb.h"

namespace {

// The throw makes sure that control does not come back even if GeInternalError returns; the
// callers go on without a test of their own.
[[noreturn]] void Fail(const std::string& text) {
    GeInternalError(text.c_str());
    throw std::runtime_error(text);
}

class Body {
public:
    Body(const std::uint8_t* begin, const std::uint8_t* end) : at_(begin), end_(end) {}
    std::uint64_t Uleb() {
        // Running out of bytes inside a number makes the decoder return no value, which ends in
        // Fail. An empty record therefore fails at its first field.
        const std::optional<std::uint64_t> value = TvDecodeUleb([this]() -> std::optional<std::uint8_t> {
            if (at_ >= end_)
                return std::nullopt;
            return *at_++;
        });
        if (!value)
            Fail("Resource tuple record ends inside a field");
        return *value;
    }
    std::size_t Remaining() const { return static_cast<std::size_t>(end_ - at_); }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

// The defaults matter: `names` stays 0 when the record leaves the field out, and `old` has a
// meaning only with `hasOld`.
struct Header {
    bool hasOld = false;
    std::uint64_t old = 0;
    std::uint64_t names = 0;
    std::uint64_t kind = 0;
    std::uint64_t count = 0;
};

// The fields before the resource numbers; false for a count kind outside the table.
bool ReadHeader(Body& body, Header& header) {
    // Bit 0 says that an old value follows, bit 1 that the names number is left out, and bits 2 to
    // 5 give the count kind. The bytes 0x05 0x07 0x00 0x03 0x04 mean old 7, names block 0 and the
    // two resources 3 and 4.
    const std::uint64_t flags = body.Uleb();
    header.hasOld = flags & 1;
    if (header.hasOld)
        header.old = body.Uleb();
    if (!(flags & 2))
        header.names = body.Uleb();
    header.kind = flags & 0x3C;
    switch (header.kind) {
    case 0: header.count = 1; break;
    case 4: header.count = 2; break;
    case 8: header.count = 3; break;
    case 12: header.count = 4; break;
    case 16: header.count = 8; break;
    case 20: header.count = body.Uleb(); break;
    default: return false;
    }
    // Each resource number takes at least one byte, so a larger count cannot be met; testing it
    // here bounds the loops of both callers.
    if (header.count > body.Remaining())
        Fail("Resource tuple record: count larger than its record: " + std::to_string(header.count));
    return true;
}

}  // namespace

std::uint32_t TvResourceTupleTavroReader::Read(const std::uint8_t* begin, const std::uint8_t* end) {
    Body body(begin, end);
    Header header;
    if (!ReadHeader(body, header))
        Fail("Unknown flag in Read operation.");
    // The range test comes before the cast, which would otherwise turn 0x100000000 into block 0.
    const OgCfiNamesPtr names =
        header.names <= 0xFFFFFFFFu ? names_.NamesBlock(static_cast<std::uint32_t>(header.names)) : OgCfiNamesPtr();
    if (!names.IsSet())
        Fail("Resource tuple record: no names block " + std::to_string(header.names));
    std::vector<OgCfiResourceRef> resources;
    for (std::uint64_t i = 0; i < header.count; ++i) {
        const std::uint64_t number = body.Uleb();
        if (number >= names.ResourceCount())
            Fail("Resource tuple record: unknown resource " + std::to_string(number));
        resources.push_back(names.Resource(static_cast<std::uint32_t>(number)));
    }
    // Each record gets a new entry, even if its list equals an earlier one, because the position
    // is the record's number. A record that fails has thrown before this point and takes no
    // number.
    tuples_.push_back(pool_.Intern(resources, header.hasOld, header.hasOld ? static_cast<std::int32_t>(header.old) : -1));
    return static_cast<std::uint32_t>(tuples_.size() - 1);
}

std::uint32_t TvResourceTupleTavroReader::Read(std::istream& in) {
    const std::optional<std::vector<std::uint8_t>> bytes = TvReadCountedBytes(in);
    if (!bytes)
        Fail("Resource tuple record ends inside a field");
    return Read(bytes->data(), bytes->data() + bytes->size());
}

// An unknown number is reported and gives an unset pointer instead of an exception, so callers
// have to be ready for one.
OgRegisterListPtr TvResourceTupleTavroReader::Lookup(std::uint32_t index) const {
    if (index >= tuples_.size()) {
        GeInternalError("Resource Tuple Lookup with non-existant regnum.");
        return {};
    }
    return tuples_[index];
}

// An unknown count kind is reported and ends the dump without output, but a record that is cut
// short still throws through Fail.
void TvResourceTupleTavroReader::Dump(const std::uint8_t* begin, const std::uint8_t* end, std::ostream& out) const {
    Body body(begin, end);
    Header header;
    if (!ReadHeader(body, header)) {
        GeInternalError(("TvResourceTupleTavroReader::Dump -- Unknown flag in Read operation: " +
                         std::to_string(header.kind) + ".").c_str());
        return;
    }
    if (header.hasOld)
        out << "Old = " << header.old << ", ";
    out << "Names = " << header.names << ", {";
    const OgCfiNamesPtr names =
        header.names <= 0xFFFFFFFFu ? names_.NamesBlock(static_cast<std::uint32_t>(header.names)) : OgCfiNamesPtr();
    for (std::uint64_t i = 0; i < header.count; ++i) {
        const std::uint64_t number = body.Uleb();
        out << (i ? ", " : "");
        // A number outside the block is shown raw, for example "?12", so that the rest of the
        // record can still be listed.
        if (number < names.ResourceCount())
            out << names.Resource(static_cast<std::uint32_t>(number)).Name();
        else
            out << "?" << number;
    }
    out << "}";
}

// Resources named R1 and R0 print as "R1:R0", and as "R1:R0::7" when the flag is set and the word
// is 7. The tuple must be set, as it is dereferenced without a test.
void TvResourceTupleTavroReader::Print(const OgRegisterListPtr& tuple, std::ostream& out) {
    for (std::uint32_t i = 0; i < tuple.Count(); ++i)
        out << (i ? ":" : "") << tuple.At(i).Name();
    if (tuple.Get()->Flag())
        out << "::" << tuple.Get()->Word();
}

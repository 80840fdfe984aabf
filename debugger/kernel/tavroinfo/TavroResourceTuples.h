#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "ToolUtil/debuginfo/OgRegisterListPtr.h"
#include "ToolUtil/debuginfo/TvResourceTupleTavroReader.h"
#include "debugger/kernel/tavroinfo/NamesLookup.h"

// The resource-tuple records of a Tavro file, numbered 0, 1, 2, ... in file order. Register
// variables refer to them by that number. A record may stand before the call-frame names block
// that its resource numbers index, so the bodies are kept and each is decoded when it is first
// asked for.
class TavroResourceTuples {
public:
    explicit TavroResourceTuples(const DiResourceNamesLookup& frames) : provider_(frames), reader_(provider_) {}

    void Add(std::vector<std::uint8_t> body) { bodies_.push_back(std::move(body)); }
    std::uint32_t Count() const { return static_cast<std::uint32_t>(bodies_.size()); }
    // The tuple of record `index`; unset when there is no such record or its body does not
    // decode against the names blocks read so far.
    OgRegisterListPtr Lookup(std::uint32_t index);

private:
    class Provider : public TvCfiNamesProvider {
    public:
        explicit Provider(const DiResourceNamesLookup& frames) : frames_(frames) {}
        OgCfiNamesPtr NamesBlock(std::uint32_t index) const override { return frames_.Lookup(index); }

    private:
        const DiResourceNamesLookup& frames_;
    };

    Provider provider_;
    TvResourceTupleTavroReader reader_;
    std::vector<std::vector<std::uint8_t>> bodies_;
    // Record number → the reader's number of its decoded tuple.
    std::map<std::uint32_t, std::uint32_t> decoded_;
};

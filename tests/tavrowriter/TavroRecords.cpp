/*
 * Encodes a register tuple as a run of unsigned LEB128 numbers, led by a flag word that tells a
 * reader which optional fields come before the registers.
 */
#include "tests/tavrowriter/TavroRecords.h"

#include "ToolUtil/tavroformat/TvPut.h"

namespace tavrotest {

Bytes ResourceTupleBody(const std::vector<std::uint32_t>& resources, std::uint32_t namesIndex,
                        std::optional<std::uint32_t> old) {
    // Counts of 1-4 and 8 are coded in the flags; any other count follows them.
    std::uint32_t countKind = 20;
    switch (resources.size()) {
        case 1: countKind = 0; break;
        case 2: countKind = 4; break;
        case 3: countKind = 8; break;
        case 4: countKind = 12; break;
        case 8: countKind = 16; break;
        default: break;
    }
    Bytes body;
    // With three registers, an old value and names index 0 the word is 8 | 1 | 2 = 11, followed by
    // the old value and the registers alone.
    TvPutULeb(countKind | (old ? 1u : 0u) | (namesIndex == 0 ? 2u : 0u), body);
    if (old)
        TvPutULeb(*old, body);
    if (namesIndex != 0)
        TvPutULeb(namesIndex, body);
    if (countKind == 20)
        TvPutULeb(resources.size(), body);
    for (std::uint32_t resource : resources)
        TvPutULeb(resource, body);
    return body;
}

}  // namespace tavrotest

/*
 * Compares register lists, shares them through a pool and writes them as numbered records.
 * Comparison looks at the register sequence alone, and the pool uses the same order for its keys.
 * ToIndex writes a record the first time it meets a list and afterwards returns the index it gave
 * then.
 */
#include <algorithm>

#include "ToolUtil/debuginfo/OgRegisterListPtr.h"
#include "ToolUtil/debuginfo/OgTavroRegisterListTable.h"

namespace {

bool LessRegisters(const std::vector<OgCfiResourceRef>& a, const std::vector<OgCfiResourceRef>& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), OgCfiResourceRef::Less);
}

// Count code of the record's flags: 1, 2, 3, 4 and 8 registers have codes of their own; any
// other count has code 5 and is written out.
constexpr std::uint32_t kCountFollows = 5;

// The codes are not the counts themselves: 3 registers give code 2, while 5 registers give code 5
// and need the count in the record.
std::uint32_t CountCode(std::uint32_t count) {
    switch (count) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 8: return 4;
    default: return kCountFollows;
    }
}

}  // namespace

bool operator==(const OgRegisterListPtr& a, const OgRegisterListPtr& b) {
    return a.list_->Registers() == b.list_->Registers();
}

bool operator<(const OgRegisterListPtr& a, const OgRegisterListPtr& b) {
    return LessRegisters(a.list_->Registers(), b.list_->Registers());
}

bool OgRegisterPool::RegistersLess::operator()(const std::vector<OgCfiResourceRef>& a,
                                               const std::vector<OgCfiResourceRef>& b) const {
    return LessRegisters(a, b);
}

OgRegisterListPtr OgRegisterPool::Intern(const std::vector<OgCfiResourceRef>& registers) {
    return Intern(registers, false, -1);
}

OgRegisterListPtr OgRegisterPool::Intern(const std::vector<OgCfiResourceRef>& registers, bool flag, std::int32_t word) {
    auto found = pool_.find(registers);
    if (found != pool_.end())
        return found->second;
    OgRegisterListPtr list(new OgRegisterList(registers, flag, word));
    // The key is a copy of the registers, so appending to a pooled list later would not move its
    // entry.
    pool_.emplace(registers, list);
    return list;
}

std::uint32_t OgTavroRegisterListTable::ToIndex(const OgRegisterListPtr& list, TvBuffer& buffer,
                                                std::uint32_t namesIndex) {
    auto found = indices_.find(list);
    if (found != indices_.end())
        return found->second;

    const std::uint32_t count = list.Count();
    const std::uint32_t countCode = CountCode(count);
    const bool defaultNames = namesIndex == defaultNamesIndex_;
    // Bit 0 says a word follows, bit 1 that the names index is left out, and the count code sits
    // above them. Three registers with the flag set and the default names give 2 * 4 + 1 + 2 = 11.
    const std::uint32_t flags = countCode * 4 + (list.Get()->Flag() ? 1 : 0) + (defaultNames ? 2 : 0);

    // Built apart from the output because the record's length is written before its body.
    TvBuffer body;
    TvPutULeb(flags, body);
    if (list.Get()->Flag())
        TvPutULeb(static_cast<std::uint32_t>(list.Get()->Word()), body);
    if (!defaultNames)
        TvPutULeb(namesIndex, body);
    // The reader takes a count whenever the count code says one follows, whatever the other
    // flag bits: write it for every such list.
    if (countCode == kCountFollows)
        TvPutULeb(count, body);
    for (std::uint32_t i = 0; i < count; ++i)
        TvPutULeb(list.At(i).Index(), body);

    TvPutByte(kTag, buffer);
    TvPutULeb(body.size(), buffer);
    buffer.insert(buffer.end(), body.begin(), body.end());

    const std::uint32_t index = next_++;
    indices_.emplace(list, index);
    return index;
}

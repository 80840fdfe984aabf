#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "assembler/cfi/ACfiNamesBlock.h"

class AcfiAfe;

// The states of the resources made of parts and of their parts, by which the rows of a data block
// are checked: a parted resource whose rule is a value must have undefined parts, and one whose
// rule is "CONCAT" must have at least one part that is not undefined. Entries keep the order of
// the names block, so that messages come in declaration order.
class ACfiPartStates {
public:
    enum State { kUndefined = 0, kValue = 1, kConcat = 2 };

    ACfiPartStates(const std::vector<ACfiResource*>& resources, AcfiAfe& afe);

    void SetUndefined(const ACfiResource* resource);
    void SetValue(const ACfiResource* resource);
    void SetConcat(const ACfiResource* resource);
    void SetPartsUndefined(const ACfiResource* resource);
    // Reports every violation, each message followed by `suffix`; true when there was none.
    bool Check(const std::string& suffix) const;
    // The state of an entry, or -1 for a resource the states do not hold.
    int StateOf(const ACfiResource* resource) const;

private:
    void Set(const ACfiResource* resource, State state);
    std::vector<std::pair<const ACfiResource*, State>> entries_;
    std::unordered_map<const ACfiResource*, std::size_t> index_;
    AcfiAfe* afe_;
};

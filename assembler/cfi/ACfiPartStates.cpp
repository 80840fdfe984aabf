/*
 * Holds a state for each resource with parts and for each of those parts, all undefined at first.
 * The setters change states as rules are given, and Check compares each parted resource with its
 * direct parts, reporting through the AcfiAfe. Resources that neither have parts nor are parts are
 * not held, and the setters ignore them.
 */
#include "assembler/cfi/ACfiPartStates.h"

#include "assembler/cfi/AcfiAfe.h"

ACfiPartStates::ACfiPartStates(const std::vector<ACfiResource*>& resources, AcfiAfe& afe) : afe_(&afe) {
    auto enter = [this](const ACfiResource* resource) {
        // A resource can be both a whole and a part, so only its first entry counts. With A made
        // of B and C, and B made of D, the entries are A, B, C, D.
        if (index_.emplace(resource, entries_.size()).second)
            entries_.emplace_back(resource, kUndefined);
    };
    for (const ACfiResource* resource : resources) {
        if (resource->parts.empty())
            continue;
        enter(resource);
        for (const ACfiResource* part : resource->parts)
            enter(part);
    }
}

void ACfiPartStates::Set(const ACfiResource* resource, State state) {
    auto found = index_.find(resource);
    if (found != index_.end())
        entries_[found->second].second = state;
}

int ACfiPartStates::StateOf(const ACfiResource* resource) const {
    auto found = index_.find(resource);
    return found == index_.end() ? -1 : entries_[found->second].second;
}

void ACfiPartStates::SetPartsUndefined(const ACfiResource* resource) {
    if (index_.count(resource) == 0)
        return;
    for (const ACfiResource* part : resource->parts) {
        Set(part, kUndefined);
        // Descends through parts that have parts themselves and ends at those without any.
        SetPartsUndefined(part);
    }
}

void ACfiPartStates::SetUndefined(const ACfiResource* resource) {
    if (index_.count(resource) == 0)
        return;
    Set(resource, kUndefined);
    SetPartsUndefined(resource);
}

void ACfiPartStates::SetValue(const ACfiResource* resource) {
    if (index_.count(resource) == 0)
        return;
    Set(resource, kValue);
    // A value for the whole replaces whatever rules its parts had.
    SetPartsUndefined(resource);
}

// The parts are left alone, as their own rules make up the whole.
void ACfiPartStates::SetConcat(const ACfiResource* resource) { Set(resource, kConcat); }

bool ACfiPartStates::Check(const std::string& suffix) const {
    bool passed = true;
    for (const auto& [resource, state] : entries_) {
        if (resource->parts.empty())
            continue;
        if (state == kConcat) {
            // Starts true, which is sound only because resources without parts were skipped above.
            bool allUndefined = true;
            for (const ACfiResource* part : resource->parts)
                allUndefined = allUndefined && StateOf(part) == kUndefined;
            if (allUndefined) {
                afe_->ReportText("All resourceparts have the rule undefined when the resource " + resource->name +
                                 " has the rule concat" + suffix);
                passed = false;
            }
            continue;
        }
        // Reached for undefined wholes as well as for values: an undefined resource with one part
        // holding a value is reported, naming that part. Deeper parts are checked under their own
        // whole's entry.
        std::string list;
        for (const ACfiResource* part : resource->parts) {
            if (StateOf(part) == kUndefined)
                continue;
            if (!list.empty())
                list += ", ";
            list += part->name;
        }
        if (!list.empty()) {
            afe_->ReportText("Resource " + resource->name + " has a rule other than concat but in one or more of its parts " +
                             list + " has a rule other than undefined" + suffix);
            passed = false;
        }
    }
    return passed;
}

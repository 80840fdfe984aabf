/*
 * Keeps one state per CFA and per resource given at construction, and tells from these whether a
 * setup may still be given and whether one is lacking. A vector holds the entries in the order
 * given, which is also the order of messages, and a map leads from pointer to position. The Mark
 * methods overwrite a state without looking at the old one, so callers have to ask the Is methods
 * first. CheckComplete judges the final states.
 */
#include "assembler/cfi/ACfiLineTracer.h"

#include "assembler/cfi/AcfiAfe.h"

ACfiLineTracer::ACfiLineTracer(const std::vector<ACfiCfa*>& cfas, const std::vector<ACfiResource*>& resources) {
    for (const ACfiCfa* cfa : cfas) {
        // The size is read before the append, so it is the position of the entry added next.
        cfaIndex_.emplace(cfa, cfas_.size());
        cfas_.emplace_back(cfa, kCfaOpen);
    }
    for (const ACfiResource* resource : resources) {
        resourceIndex_.emplace(resource, resources_.size());
        resources_.emplace_back(resource, kOpen);
    }
}

bool ACfiLineTracer::IsCfaSet(const ACfiCfa* cfa) const {
    auto found = cfaIndex_.find(cfa);
    return found != cfaIndex_.end() && cfas_[found->second].second != kCfaOpen;
}

void ACfiLineTracer::MarkCfaSet(const ACfiCfa* cfa) {
    auto found = cfaIndex_.find(cfa);
    if (found != cfaIndex_.end())
        cfas_[found->second].second = kCfaSet;
}

int ACfiLineTracer::ResourceStateOf(const ACfiResource* resource) const {
    auto found = resourceIndex_.find(resource);
    // A resource outside the list reads as open, and SetState ignores it.
    return found == resourceIndex_.end() ? kOpen : resources_[found->second].second;
}

void ACfiLineTracer::SetState(const ACfiResource* resource, int state) {
    auto found = resourceIndex_.find(resource);
    if (found != resourceIndex_.end())
        resources_[found->second].second = state;
}

void ACfiLineTracer::SetRecursively(const ACfiResource* resource, int state) {
    SetState(resource, state);
    for (const ACfiResource* part : resource->parts)
        SetRecursively(part, state);
}

bool ACfiLineTracer::IsResourceTaken(const ACfiResource* resource) const {
    if (ResourceStateOf(resource) != kOpen)
        return true;
    for (const ACfiResource* part : resource->parts) {
        if (IsResourceTaken(part))
            return true;
    }
    return false;
}

bool ACfiLineTracer::IsStackResourceBusy(const ACfiResource* resource) const {
    if (ResourceStateOf(resource) != kOpen)
        return true;
    for (const ACfiResource* part : resource->parts) {
        const int state = ResourceStateOf(part);
        // An undefined part does not count here, unlike in IsResourceTaken, and parts of parts are
        // not looked at.
        if (state != kOpen && state != kUndefined)
            return true;
    }
    return false;
}

void ACfiLineTracer::MarkSetByCfa(const ACfiResource* resource) { SetRecursively(resource, kSetByCfa); }
// The parts keep their states, so those still open need a setup of their own.
void ACfiLineTracer::MarkConcat(const ACfiResource* resource) { SetState(resource, kConcat); }
void ACfiLineTracer::MarkUndefined(const ACfiResource* resource) { SetRecursively(resource, kUndefined); }

void ACfiLineTracer::MarkValue(const ACfiResource* resource) {
    SetState(resource, kValue);
    // The value covers the whole resource; its parts at every depth become undefined and so no
    // longer count as open.
    for (const ACfiResource* part : resource->parts)
        SetRecursively(part, kUndefined);
}

bool ACfiLineTracer::CheckComplete(AcfiAfe& afe) const {
    bool complete = true;
    for (const auto& [cfa, state] : cfas_) {
        if (state == kCfaOpen) {
            afe.ReportText("No initial setup for CFA " + cfa->name);
            complete = false;
        }
    }
    for (const auto& [resource, state] : resources_) {
        if (state == kOpen) {
            afe.ReportText("No initial setup for resource " + resource->name);
            complete = false;
        }
    }
    for (const auto& [resource, state] : resources_) {
        if (state != kConcat)
            continue;
        // Open parts do not count as defined: a concat resource with two listed parts, both open,
        // gives three messages, one for each part and one for the whole.
        bool anyDefined = false;
        for (const ACfiResource* part : resource->parts) {
            const int partState = ResourceStateOf(part);
            anyDefined = anyDefined || partState == kValue || partState == kConcat;
        }
        if (!anyDefined) {
            afe.ReportText("The concatenated resource " + resource->name + " Have only undefined parts");
            complete = false;
        }
    }
    return complete;
}

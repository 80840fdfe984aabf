#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "assembler/cfi/ACfiNamesBlock.h"

class AcfiAfe;

// Follows, while a common block is open, which resources and CFAs have received their initial
// setup, so that nothing is set up twice and nothing is forgotten at "ENDCOMMON".
class ACfiLineTracer {
public:
    enum CfaState { kCfaSet = 2, kCfaOpen = 3 };
    enum ResourceState { kUndefined = 0, kConcat = 1, kValue = 2, kOpen = 3, kSetByCfa = 4 };

    ACfiLineTracer(const std::vector<ACfiCfa*>& cfas, const std::vector<ACfiResource*>& resources);
    virtual ~ACfiLineTracer() = default;

    bool IsCfaSet(const ACfiCfa* cfa) const;
    void MarkCfaSet(const ACfiCfa* cfa);
    // The resource, or recursively one of its parts, has a setup.
    bool IsResourceTaken(const ACfiResource* resource) const;
    // The resource has a setup, or a direct part has one other than undefined.
    bool IsStackResourceBusy(const ACfiResource* resource) const;
    void MarkSetByCfa(const ACfiResource* resource);
    void MarkConcat(const ACfiResource* resource);
    void MarkUndefined(const ACfiResource* resource);
    void MarkValue(const ACfiResource* resource);
    int ResourceStateOf(const ACfiResource* resource) const;
    // Reports every CFA and resource without setup and every "CONCAT" resource whose parts are
    // all undefined; true when nothing was reported.
    bool CheckComplete(AcfiAfe& afe) const;

private:
    void SetState(const ACfiResource* resource, int state);
    void SetRecursively(const ACfiResource* resource, int state);

    std::vector<std::pair<const ACfiCfa*, int>> cfas_;
    std::vector<std::pair<const ACfiResource*, int>> resources_;
    std::unordered_map<const ACfiCfa*, std::size_t> cfaIndex_;
    std::unordered_map<const ACfiResource*, std::size_t> resourceIndex_;
};

#pragma once
#include <vector>

class OgModuleLabels;
class OgSegmentPart;

// Puts a module's segment parts in the order of the source. Code generation makes parts in the
// order it generates code and data; the outputs read better, and debuggers step more naturally,
// when each segment's parts follow their source positions and the segments interleave by them.
// Parts that must stay before the next part of their segment (keep-with-next, align-sorted)
// move together as one chunk in the first pass; the compiler list file's pass separates them.
struct OgPartArrangement {
    static void Arrange(std::vector<OgSegmentPart*>& parts, OgModuleLabels& labels, bool firstPass);
};

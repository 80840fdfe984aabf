/*
 * Finds or creates the descriptor for a name. Each descriptor has its own allocation, so returned
 * pointers stay valid while the registry lives and grows.
 */
#include "core/compiler_core/src/backend/SegmentRegistry.h"

SegmentRegistry::Segment* SegmentRegistry::GetSegment(const std::string& name, std::uint16_t first,
                                                      std::intptr_t type, std::intptr_t third,
                                                      std::intptr_t fourth) {
    auto it = segments_.find(name);
    if (it == segments_.end())
        it = segments_.emplace(name, std::make_unique<Segment>(Segment{name, first, type, third, fourth})).first;
    return it->second.get();
}

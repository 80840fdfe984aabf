#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

// One descriptor per named segment of the target's memory model. The target's set-up asks for
// each segment by name and later phases ask again; every request with the same name yields
// the same descriptor, whatever attributes the later requests carry.
class SegmentRegistry {
public:
    struct Segment {
        std::string name;
        std::uint16_t first;
        std::intptr_t type;
        std::intptr_t third;
        std::intptr_t fourth;
    };

    SegmentRegistry() = default;
    SegmentRegistry(const SegmentRegistry&) = delete;
    SegmentRegistry& operator=(const SegmentRegistry&) = delete;

    // The segment of that name, made with the given attributes when the name is new. Names
    // compare exactly, so names that differ in letter case are different segments.
    Segment* GetSegment(const std::string& name, std::uint16_t first, std::intptr_t type,
                        std::intptr_t third, std::intptr_t fourth);

    std::size_t Count() const { return segments_.size(); }

private:
    std::map<std::string, std::unique_ptr<Segment>> segments_;
};

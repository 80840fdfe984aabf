#pragma once
#include <cstdint>

namespace fe {
struct Constant;
}

namespace quillc {

class PaInitializerBasicType;

// The initial contents of a statically allocated object, walked element by element.
class PaInitializer {
public:
    virtual ~PaInitializer() = default;
    // Begin, the elements in address order with every gap padded, End; answers End's result.
    virtual bool TraverseBasicTypes(PaInitializerBasicType& visitor) = 0;
};

// The initializer of a variable over the front end's constant tree.
class PaInitializerEDG final : public virtual PaInitializer {
public:
    PaInitializerEDG(std::uint8_t kind, const fe::Constant* constant, std::uint64_t size)
        : kind_(kind), constant_(constant), size_(size) {}
    bool TraverseBasicTypes(PaInitializerBasicType& visitor) override;

    // Makes the variables' initializers from now on.
    static void InstallFactory();

private:
    std::uint64_t Traverse(PaInitializerBasicType& visitor, const fe::Constant* constant);
    std::uint64_t TraverseStructure(PaInitializerBasicType& visitor, const fe::Constant* constant);
    std::uint64_t TraverseArray(PaInitializerBasicType& visitor, const fe::Constant* constant);

    std::uint8_t kind_;
    const fe::Constant* constant_;
    std::uint64_t size_;
};

}  // namespace quillc

#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class GoLoopIdiomDescriptor;
class GoTargetControl;
struct GoTargetControlRecord;

// Through this interface the target tunes the optimizer's target-control record during the
// set-up: pass switches, chip size and tuning parameters, and the target-control object.
class GoSetupAccessor {
public:
    virtual ~GoSetupAccessor() = default;
    virtual void EnableSwitch(int number) = 0;
    virtual void DisableSwitch(int number) = 0;
    // Chip sizes 0 to 3; another size is an internal error.
    virtual void SetChipSize(int chipSize) = 0;
    virtual void SetSizeParameter1(std::int32_t value) = 0;
    virtual void SetSizeParameter2(std::int32_t value) = 0;
    virtual void SetSizeParameter3(std::int32_t value) = 0;
    virtual void SetSizeParameter4(std::int32_t value) = 0;
    virtual void SetParameter5(std::int32_t value) = 0;
    // Replaces (and deletes) the previous target-control object.
    virtual void SetTargetControl(std::unique_ptr<GoTargetControl> control) = 0;
    virtual void SetParameter6(std::int32_t value) = 0;
    // The type codes, and the memories addressed, that the target handles directly in an
    // operation (back-end numbering).
    virtual void SetOperationTypes(int operation, const std::vector<std::uint16_t>& typeCodes) = 0;
    virtual void SetOperationMemories(int operation, const std::vector<std::uint8_t>& memories) = 0;
    // A loop the target runs as one routine of its own; answers the copy's index in its kind.
    virtual int AddLoopIdiom(const GoLoopIdiomDescriptor& descriptor) = 0;
};

// Forwards every operation to the optimizer's record. Making one turns the pass switches 12,
// 14, 13, 17, 19 and 22 off.
class GoSetupAccessorConcrete final : public GoSetupAccessor {
public:
    explicit GoSetupAccessorConcrete(GoTargetControlRecord& record);

    void EnableSwitch(int number) override;
    void DisableSwitch(int number) override;
    void SetChipSize(int chipSize) override;
    void SetSizeParameter1(std::int32_t value) override;
    void SetSizeParameter2(std::int32_t value) override;
    void SetSizeParameter3(std::int32_t value) override;
    void SetSizeParameter4(std::int32_t value) override;
    void SetParameter5(std::int32_t value) override;
    void SetTargetControl(std::unique_ptr<GoTargetControl> control) override;
    void SetParameter6(std::int32_t value) override;
    void SetOperationTypes(int operation, const std::vector<std::uint16_t>& typeCodes) override;
    void SetOperationMemories(int operation, const std::vector<std::uint8_t>& memories) override;
    int AddLoopIdiom(const GoLoopIdiomDescriptor& descriptor) override;

private:
    GoTargetControlRecord& record_;
};

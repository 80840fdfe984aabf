#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ToolUtil/ssvalue/SsValue.h"

class BeLabel;
class EbkNodeContainer;

// The case data an instruction-graph switch node keeps: the case labels in case order with the
// default label last, the case values, and what the node's creator hands over with them.
class EbkSwitchData {
public:
    // What the creator gives besides the cases; the owner object goes with the data.
    struct Extra {
        std::uint32_t selectorWord = 0;
        std::unique_ptr<void, void (*)(void*)> owner{nullptr, [](void*) {}};
        bool variant = false;
        std::uint32_t value = 0;  // kept as valueB when `variant` is set, else as valueA
        std::uint32_t extra = 0;
    };

    EbkSwitchData(std::vector<BeLabel*> caseLabels, BeLabel* defaultLabel, std::vector<SsValue> caseValues, Extra extra);

    std::uint32_t LabelCount() const { return static_cast<std::uint32_t>(labels_.size()); }
    const std::vector<BeLabel*>& Labels() const { return labels_; }
    void SetLabel(std::size_t index, BeLabel* label) { labels_[index] = label; }
    const std::vector<SsValue>& CaseValues() const { return caseValues_; }
    std::uint32_t SelectorWord() const { return selectorWord_; }
    bool Variant() const { return variant_; }
    std::uint32_t ValueA() const { return valueA_; }
    std::uint32_t ValueB() const { return valueB_; }
    std::uint32_t ExtraWord() const { return extra_; }
    void* Owner() const { return owner_.get(); }
    // Deletes the current owner and keeps the new one.
    void SetOwner(std::unique_ptr<void, void (*)(void*)> owner) { owner_ = std::move(owner); }

private:
    std::vector<BeLabel*> labels_;
    std::vector<SsValue> caseValues_;
    std::uint32_t selectorWord_;
    std::unique_ptr<void, void (*)(void*)> owner_;
    bool variant_;
    std::uint32_t valueA_;
    std::uint32_t valueB_;
    std::uint32_t extra_;
};

// What the creator of a switch table hangs on its switch node, so that whoever writes the node
// knows how its table is written.
class EbkSwitchInfo {
public:
    virtual ~EbkSwitchInfo() = default;
};

// A node container and a serial number from one counter for the whole compilation.
struct EbkContainerRecord {
    explicit EbkContainerRecord(const EbkNodeContainer* container);
    const EbkNodeContainer* container;
    std::uint32_t serial;
};

#pragma once
#include <cstdint>
#include <list>
#include <vector>

// The identity of one run-time stack; the target has one key per stack.
class BeStackKey {
public:
    explicit BeStackKey(int index) : index_(index) {}
    int Index() const { return index_; }

private:
    int index_;
};

// The current, largest and entry depths of a function's run-time stacks, by stack index. A
// depth past the end of a table reads as 0; writing grows the table.
class BeStackUsage {
public:
    explicit BeStackUsage(const BeStackKey* key) : key_(key) {}

    const BeStackKey* Key() const { return key_; }
    void SetDepth(const BeStackKey& key, std::uint32_t value);
    void AddDepth(const BeStackKey& key, std::int32_t delta);
    void TakeEntrySnapshot() { entry_ = current_; }
    std::uint32_t Current(int index) const { return Find(current_, index); }
    std::uint32_t Maximum(int index) const { return Find(maximum_, index); }
    std::uint32_t Entry(int index) const { return Find(entry_, index); }
    // The value the target keeps with the tracker.
    std::uintptr_t Extra() const { return extra_; }
    void SetExtra(std::uintptr_t extra) { extra_ = extra; }

private:
    static std::uint32_t Find(const std::vector<std::uint32_t>& table, int index);
    static std::uint32_t& Slot(std::vector<std::uint32_t>& table, int index);
    void UpdateMaximum(int index);

    const BeStackKey* key_;
    std::vector<std::uint32_t> current_;
    std::vector<std::uint32_t> maximum_;
    std::vector<std::uint32_t> entry_;
    std::uintptr_t extra_ = 0;
};

// What the emitted code has pushed on one run-time stack, element by element, so that the
// target can ask how far away an element is and pop or release down to it. Kind 0 is an
// anonymous element; the target numbers the others.
class BeStack {
public:
    struct Element {
        std::int16_t kind;
        std::int32_t size;
    };
    using Iterator = std::list<Element>::iterator;

    explicit BeStack(BeStackUsage* tracker);
    BeStack(const BeStack&) = delete;
    BeStack& operator=(const BeStack&) = delete;
    virtual ~BeStack();

    virtual void Enter(std::uint32_t depthAtEntry);
    virtual void Leave();
    virtual Iterator Top() { return elements_.begin(); }
    virtual Iterator End() { return elements_.end(); }
    virtual Iterator Push(std::int16_t kind, std::int32_t size);
    virtual std::int32_t Pop();
    virtual std::int32_t PopToElement(std::int16_t kind);
    virtual std::int32_t SizeToElement(std::int16_t kind);
    virtual std::int16_t AnonymousKind() const { return 0; }
    virtual void ReleaseToElement(std::int16_t kind);
    virtual std::int32_t PopAnonymous();
    virtual std::int32_t SizeOfAnonymous();
    virtual std::int32_t OffsetToElement(Iterator element);
    virtual std::int32_t Total() const { return total_; }

    int Count() const { return static_cast<int>(elements_.size()); }

private:
    void Adjust(std::int32_t delta);

    const BeStackKey* key_ = nullptr;
    BeStackUsage* tracker_;
    std::list<Element> elements_;
    std::int32_t total_ = 0;
};

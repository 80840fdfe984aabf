#pragma once
#include <atomic>
#include <cstdint>

// Intrusive reference count shared by the objects that several holders keep alive: source
// files, location expressions, the shared parts of call-frame and statement information.
// A new object (and a copy) starts with count 0; the release that brings the count back to 0
// deletes the object through its virtual destructor. The count is atomic: holders on two
// threads may take and drop one object at once (the debugger's contexts are made on the caller's
// thread and dropped on the kernel's); what the object holds is still used by one at a time.
class GeRcObjectShare {
public:
    void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    bool IsShared() const { return count_.load(std::memory_order_relaxed) > 1; }
    std::int32_t RefCount() const { return count_.load(std::memory_order_relaxed); }

protected:
    GeRcObjectShare() = default;
    // A copy is a new object: nobody holds it yet.
    GeRcObjectShare(const GeRcObjectShare&) {}
    // Assigning contents does not change who holds the target.
    GeRcObjectShare& operator=(const GeRcObjectShare&) { return *this; }
    virtual ~GeRcObjectShare() = 0;

private:
    std::atomic<std::int32_t> count_{0};
};

// A reference-counted object that can be marked as not to be shared (a holder that is about to
// change it in place asks IsShareable first). Copies are shareable again.
class GeRcObject : public GeRcObjectShare {
public:
    void MarkUnshareable() { shareable_ = false; }
    bool IsShareable() const { return shareable_; }

protected:
    GeRcObject() = default;
    GeRcObject(const GeRcObject& other) : GeRcObjectShare(other) {}
    GeRcObject& operator=(const GeRcObject& other) {
        GeRcObjectShare::operator=(other);
        return *this;
    }
    ~GeRcObject() override = 0;

private:
    bool shareable_ = true;
};

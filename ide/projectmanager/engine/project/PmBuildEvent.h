#pragma once

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/project/PmNode.h"

// Inside the engine: the end of a build request (0 success, 2 failure) and changed browse
// information (4).
struct PmiBuildEvent {
    int kind = 0;
};

// Inside the engine: a change of a configuration's outputs or dependencies (0 begins, 1 ended
// with additions, 2 ended with removals), of a node's settings or dirty mark (3), or of one of a
// project's modified marks (4). An empty node means the whole configuration.
struct PmiNodeEvent {
    PmiNode* node = nullptr;
    PmiConfiguration* configuration = nullptr;
    int kind = 0;
};

// Raise the internal events: every engine handler, and through the dispatchers every exported
// subscriber, receives them synchronously on the raising thread.
PLANENGINE_API void RaiseBuildEvent(const PmiBuildEvent& event);
PLANENGINE_API void RaiseNodeEvent(const PmiNodeEvent& event);

class PLANENGINE_API PmBuildEvent {
public:
    // Kinds 0, 1, 3 and 4 pass; every other becomes 2.
    explicit PmBuildEvent(const PmiBuildEvent& event);
    int Kind() const { return kind_; }
    // Every registered subscriber, in registration order.
    void Notify();

private:
    int kind_;
};

class PLANENGINE_API PmNodeEvent {
public:
    // Kinds 0, 1, 2 and 4 pass; every other becomes 3.
    explicit PmNodeEvent(const PmiNodeEvent& event);
    const PmNode& Node() const { return node_; }
    int Kind() const { return kind_; }
    void Notify();

private:
    PmNode node_;
    int kind_;
};

// Subscribers register when made and unregister when destroyed; a copy is not registered.
class PLANENGINE_API PmBuildEventSubscriber {
public:
    PmBuildEventSubscriber();
    PmBuildEventSubscriber(const PmBuildEventSubscriber&);
    PmBuildEventSubscriber& operator=(const PmBuildEventSubscriber&) { return *this; }
    virtual ~PmBuildEventSubscriber();
    virtual void OnBuildEvent(PmBuildEvent& event) = 0;

private:
    bool registered_;
};

class PLANENGINE_API PmNodeEventSubscriber {
public:
    PmNodeEventSubscriber();
    PmNodeEventSubscriber(const PmNodeEventSubscriber&);
    PmNodeEventSubscriber& operator=(const PmNodeEventSubscriber&) { return *this; }
    virtual ~PmNodeEventSubscriber();
    virtual void OnNodeEvent(PmNodeEvent& event) = 0;

protected:
    // A subscriber that the engine's threads may call while it is being made or destroyed is
    // made unregistered, registers once it is whole and unregisters first thing in its
    // destructor (the unregistration waits for deliveries under way).
    struct Deferred {};
    explicit PmNodeEventSubscriber(Deferred);
    void Subscribe();
    void Unsubscribe();

private:
    bool registered_;
};

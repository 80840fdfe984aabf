#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ide/framework/gui/IfGuiExport.h"

// A named back/forward navigation history a module keeps (the editor's positions, the
// debugger's call-stack walks); other modules find it by name in IfPositionHistoryDB.
class SHELLKITGUI_API IfPositionHistory {
public:
    virtual ~IfPositionHistory() = default;
    virtual std::string GetName() const = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void AddPosition() = 0;
    virtual void Clear() = 0;
};

class SHELLKITGUI_API IfPositionHistoryDB {
public:
    static IfPositionHistoryDB& Instance();
    // The first registered history of that name, else null.
    IfPositionHistory* GetHistory(const std::string& name) const;
    void AddHistory(IfPositionHistory* history);
    bool DestroyHistory(IfPositionHistory* history);

private:
    std::vector<IfPositionHistory*> histories_;
};

// The history over a module's own position type T. T converts to false when it marks the
// absence of a position. Positions are shared handles, so a captured position is released
// (T's destructor, in the module that captured it) when its last list lets it go.
template <typename T>
class IfPositionHistoryTempl : public IfPositionHistory {
public:
    using Handle = std::shared_ptr<T>;

    explicit IfPositionHistoryTempl(std::string name) : name_(std::move(name)) { IfPositionHistoryDB::Instance().AddHistory(this); }
    ~IfPositionHistoryTempl() override { IfPositionHistoryDB::Instance().DestroyHistory(this); }

    std::string GetName() const override { return name_; }
    bool CanGoBack() const override { return !back_.empty(); }
    bool CanGoForward() const override { return !forward_.empty(); }

    void AddPosition() override
    {
        Handle current = CapturePosition();
        if (!Valid(current))
            return;
        back_.push_back(std::move(current));
        forward_.clear();
    }

    void GoBack() override
    {
        if (!CanGoBack())
            return;
        Handle current = CapturePosition();
        Handle target = std::move(back_.back());
        back_.pop_back();
        if (Valid(current))
            forward_.push_front(std::move(current));
        GoToPosition(target);
    }

    void GoForward() override
    {
        if (!CanGoForward())
            return;
        Handle current = CapturePosition();
        Handle target = std::move(forward_.front());
        forward_.pop_front();
        if (Valid(current))
            back_.push_back(std::move(current));
        GoToPosition(target);
    }

    void Clear() override
    {
        back_.clear();
        forward_.clear();
    }

protected:
    virtual Handle CapturePosition() = 0;
    virtual void GoToPosition(const Handle& position) = 0;

private:
    static bool Valid(const Handle& h) { return h && static_cast<bool>(*h); }

    std::string name_;
    std::deque<Handle> back_, forward_;
};

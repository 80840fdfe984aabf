#pragma once
#include "ide/framework/gui/IfGuiExport.h"

// The application-wide question "may the main window close?" (QueryClose, which any handler
// may veto) and the notice that it is closing (Close).
class SHELLKITGUI_API IfCloseEvent {
public:
    enum EventType { QueryClose = 0, Close = 1 };

    class SHELLKITGUI_API Handler {
    public:
        Handler();
        virtual ~Handler();
        Handler(const Handler&) = delete;
        Handler& operator=(const Handler&) = delete;
        // false vetoes a QueryClose.
        virtual bool HandleEvent(const IfCloseEvent& event) = 0;
    };

    explicit IfCloseEvent(EventType type) : type_(type) {}
    EventType Type() const { return type_; }
    // Calls each handler once, in registration order, even while handlers come and go during
    // the walk; the first false ends it and is the answer.
    bool Notify() const;

    static void Register(Handler* handler);
    static void Unregister(Handler* handler);

private:
    EventType type_;
};

/*
 * Carries one fact, whether the application is now active, to objects derived from Handler;
 * IfApplication is such a handler and keeps the last value it was given as its own active state.
 */
#pragma once
#include "ide/framework/gui/IfGuiExport.h"

// Raised by the main frame whenever the application becomes active or inactive.
class SHELLKITGUI_API IfActivateAppEvent {
public:
    class SHELLKITGUI_API Handler {
    public:
        Handler();
        virtual ~Handler();
        Handler(const Handler&) = delete;
        Handler& operator=(const Handler&) = delete;
        virtual void HandleEvent(const IfActivateAppEvent& event) = 0;
    };

    explicit IfActivateAppEvent(bool active) : active_(active) {}
    bool Active() const { return active_; }
    void Notify() const;

    static void Register(Handler* handler);
    static void Unregister(Handler* handler);

private:
    bool active_;
};

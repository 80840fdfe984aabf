#pragma once

// Thrown by the console to stop the compilation after a fatal or internal message has been
// delivered. `HandlerFailed` is true when a handler sent a fatal message while another fatal
// message was being delivered; the console then detaches that handler.
class MsConsoleException {
public:
    explicit MsConsoleException(bool handlerFailed) : handlerFailed_(handlerFailed) {}
    bool HandlerFailed() const { return handlerFailed_; }

private:
    bool handlerFailed_;
};

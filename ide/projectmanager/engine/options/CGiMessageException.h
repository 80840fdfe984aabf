#pragma once
#include <string>

// The exception that carries a user-visible message out of the option library; a catcher shows
// it with ReportError (a warning box through the reporter, so a headless run writes it to
// standard error instead) or reads it with GetMessage.
class CGiMessageException {
public:
    explicit CGiMessageException(std::string message) : message_(std::move(message)) {}
    virtual ~CGiMessageException() = default;

    // Shows the message, when there is one.
    virtual void ReportError() const;
    virtual std::string GetMessage() const { return message_; }
    virtual void SetMessage(const std::string& message) { message_ = message; }

private:
    std::string message_;
};

[[noreturn]] void ThrowMessageException(const std::string& text);

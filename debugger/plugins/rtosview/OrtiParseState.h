#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "debugger/plugins/rtosview/OrtiModel.h"

// The state of one read, shared by the generated scanner and parser: the input, the position
// reached, the tokens' texts and the model under construction.
struct OrtiParseState {
    const std::string* input = nullptr;
    size_t offset = 0;  // just past the token read last
    std::string error;  // the parser's message, when it failed
    bool scannerFailed = false;

    std::deque<std::string> texts;  // the texts of string and identifier tokens
    std::unique_ptr<OrtiModel> model = std::make_unique<OrtiModel>();
    std::unique_ptr<OrtiTypeDecl> type;
    std::unique_ptr<AttributeDecl> attribute;
    std::vector<std::unique_ptr<OrtiEnumElement>> elements;
    std::unique_ptr<OrtiObject> object;

    const std::string* Keep(std::string text) { return &texts.emplace_back(std::move(text)); }
};

// The value of a token or of a rule: a text or a number. Trivially copyable, as the
// generated parser's stack wants.
struct OrtiValue {
    const std::string* text;
    long long number;
};

// Texts longer than this (names, strings, comments excepted) end the read: the file is outside
// input, and no sensible file comes near it.
inline constexpr size_t kOrtiMaxToken = 64 * 1024;
// As many enumeration elements an attribute may declare.
inline constexpr size_t kOrtiMaxElements = 64 * 1024;

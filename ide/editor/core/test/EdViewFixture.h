#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "ide/editor/core/EdAbstractView.h"

// A buffer of one text with a view over it. Settings are process-wide: each test starts from
// the defaults and leaves them so.
struct EdViewFixture : ::testing::Test {
    EdViewFixture() { EdGetEditorSettings().SetDefaults(); }
    ~EdViewFixture() override { EdGetEditorSettings().SetDefaults(); }

    // `kind` is the buffer's language (0 plain text, 1 C).
    void LoadAs(const EdString& text, int kind)
    {
        buffer = std::make_unique<EdTextBufferW>(kind);
        bool given = false;
        buffer->Read([&](EdString& piece) {
            if (given)
                return false;
            piece = text;
            given = true;
            return true;
        });
        view = std::make_unique<EdAbstractViewW>(buffer.get());
    }

    std::unique_ptr<EdTextBufferW> buffer;
    std::unique_ptr<EdAbstractViewW> view;
};

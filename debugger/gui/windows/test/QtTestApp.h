#pragma once
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

// The tests' one application object, made before the first test and destroyed after the last,
// while the libraries' static objects still exist (a static QApplication outlives them).
class QtTestApp : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "qt_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }
    static QApplication& App() { return *qApp; }

private:
    std::unique_ptr<QApplication> app_;
};

// Registers the environment once per test program.
inline const bool kQtTestAppRegistered = (::testing::AddGlobalTestEnvironment(new QtTestApp), true);

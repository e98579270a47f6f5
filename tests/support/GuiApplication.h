#pragma once
// The GUI application of a test program of the toolkit: made before the first test
// and destroyed after the last (death-test children make their own). Included by
// one source file of each such program.

#include <QApplication>

#include <gtest/gtest.h>

namespace kvr::test {

class GuiApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "kvr_gui_tests";
        static char* argv[] = {name, nullptr};
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        application_ = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete application_;
        application_ = nullptr;
    }

private:
    QApplication* application_ = nullptr;
};

inline ::testing::Environment* const guiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

} // namespace kvr::test

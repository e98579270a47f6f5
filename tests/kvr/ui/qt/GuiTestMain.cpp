// The GUI application of the toolkit tests: made before the first test and
// destroyed after the last (death-test children make their own).

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class GuiApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "kvr_ui_tests";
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

::testing::Environment* const guiEnvironment = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

} // namespace

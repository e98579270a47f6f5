// The main function of every test executable. The run gets a fresh Wine-style prefix
// in a temporary folder (removed afterwards), the offscreen Qt platform and the folder
// of the test data files in KVR_TEST_DATA, whether CTest starts the executable or a
// developer does, so no test reaches the user's home or display.

#include "support/TempPrefix.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("KVR_TEST_DATA", KVR_TEST_DATA_DIR, 0);
    testing::InitGoogleTest(&argc, argv);
    // The run stays in the folder it was started in: a program started by a relative
    // path finds itself again (stack traces read its debug information).
    char started[4096];
    if (!::getcwd(started, sizeof started))
        return 1;
    testsupport::TempPrefix prefix;
    if (::chdir(started) != 0)
        return 1;
    return RUN_ALL_TESTS();
}

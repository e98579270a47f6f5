#pragma once
// Ends the test process with a message when a scope has not been left in time, so
// that a call that would wait forever fails its test instead of hanging the run.

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace testsupport {

class Deadline {
public:
    Deadline(unsigned seconds, const char* what)
    {
        message() = what;
        struct sigaction action {};
        action.sa_handler = &expired;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGALRM, &action, &previous_);
        ::alarm(seconds);
    }
    ~Deadline()
    {
        ::alarm(0);
        ::sigaction(SIGALRM, &previous_, nullptr);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    static const char*& message()
    {
        static const char* text = "";
        return text;
    }
    static void expired(int)
    {
        static const char prefix[] = "\nDeadline passed: ";
        [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, prefix, sizeof prefix - 1);
        written = ::write(STDERR_FILENO, message(), std::strlen(message()));
        written = ::write(STDERR_FILENO, "\n", 1);
        ::_exit(1);
    }

    struct sigaction previous_ {};
};

} // namespace testsupport

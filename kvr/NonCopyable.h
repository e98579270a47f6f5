#pragma once
// Mix-ins that forbid assignment, or copying and assignment, of an object.

namespace kvr {

class NonAssignable {
public:
    NonAssignable& operator=(const NonAssignable&) = delete;

protected:
    NonAssignable() = default;
    NonAssignable(const NonAssignable&) = default;
    ~NonAssignable() = default;
};

class NonCopyable : public NonAssignable {
public:
    NonCopyable(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

} // namespace kvr

#pragma once
// Checking the fatal errors that broken invariants raise: failed downcasts by their
// reason, the others by their catalogue message.

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"

#include <gtest/gtest.h>

#include <string>

namespace kvr::test {

// Whether `call` raises the fatal error of a failed downcast with `reason` (as
// "SmartPointer downcast fails.").
template <class Call>
testing::AssertionResult raisesFatalDowncast(Call&& call, const std::u16string& reason)
{
    try {
        call();
    } catch (const kvr::FatalException& error) {
        if (error.getComment().ends_with(u"\nReason = " + reason))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "fatal error with the comment \""
                                           << kvr::StringConverter::toUtf8(error.getComment()) << "\"";
    }
    return testing::AssertionFailure() << "no fatal error";
}

// Whether `call` raises the fatal error with the catalogue message `message`.
template <class Call>
testing::AssertionResult raisesFatal(Call&& call, const kvr::MessageEntry& message)
{
    try {
        call();
    } catch (const kvr::FatalException& error) {
        if (error.getMessageEntry() == &message)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "fatal error \"" << kvr::StringConverter::toUtf8(error.getReason())
                                           << "\"";
    }
    return testing::AssertionFailure() << "no fatal error";
}

} // namespace kvr::test

#pragma once
// Checking the framework errors that calls raise: one helper for "raises this
// catalogue message", and the raised exception itself for the tests that look at its
// site, arguments or data.
//
//     EXPECT_TRUE(raises([&] { array.getInt(9); }, cat::MSG_IndexOutOfRange));
//     EXPECT_TRUE(raises([&] { read(); }, cat::MSG_CanNotConvert, cat::MSG_InvalidNumber));
//
// A failure names the message expected and the one raised, by id and text.

#include "kvr/Catalogue.h"
#include "kvr/Exception.h"
#include "kvr/StringConverter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace testsupport {

// The framework error that `call` raises, or nothing when it returns.
template <class Call>
std::optional<kvr::Exception> raisedBy(Call&& call)
{
    try {
        call();
    } catch (const kvr::Exception& e) {
        return e;
    }
    return std::nullopt;
}

// The id of the catalogue message that `call` raises, 0 when it returns: for tables
// whose cases may or may not fail.
template <class Call>
int raisedMessageId(Call&& call)
{
    const std::optional<kvr::Exception> raised = raisedBy(call);
    return raised && raised->getMessageEntry() ? raised->getMessageEntry()->id : 0;
}

// A catalogue message as a failure shows it: namespace, id and text.
inline std::string describeMessage(const kvr::MessageEntry* message)
{
    if (!message)
        return "no catalogue message";
    std::string text = message->ns ? message->ns->name : "?";
    text += " " + std::to_string(message->id) + " \"" + kvr::StringConverter::toUtf8(message->text) + "\"";
    return text;
}

// The same catalogue message: the same namespace, id and text.
inline bool sameMessage(const kvr::MessageEntry* actual, const kvr::MessageEntry& expected)
{
    return actual && actual->id == expected.id && actual->ns == expected.ns &&
           std::u16string_view(actual->text) == std::u16string_view(expected.text);
}

// Whether `raised` carries `message`, and its cause `cause` when one is given.
inline testing::AssertionResult carries(const std::optional<kvr::Exception>& raised, const kvr::MessageEntry& message,
                                        const kvr::MessageEntry* cause = nullptr)
{
    if (!raised)
        return testing::AssertionFailure() << "nothing raised, expected " << describeMessage(&message);
    if (!sameMessage(raised->getMessageEntry(), message))
        return testing::AssertionFailure()
               << "raised " << describeMessage(raised->getMessageEntry()) << " (reason \""
               << kvr::StringConverter::toUtf8(raised->getReason()) << "\"), expected " << describeMessage(&message);
    if (cause) {
        const kvr::LogItemBase* actualCause = raised->getCause();
        if (!actualCause)
            return testing::AssertionFailure()
                   << "raised " << describeMessage(&message) << " without a cause, expected " << describeMessage(cause)
                   << " as its cause";
        if (!sameMessage(actualCause->getMessageEntry(), *cause))
            return testing::AssertionFailure() << "raised " << describeMessage(&message) << " caused by "
                                               << describeMessage(actualCause->getMessageEntry()) << ", expected "
                                               << describeMessage(cause) << " as its cause";
    }
    return testing::AssertionSuccess();
}

// Whether `call` raises the catalogue message `message` (with the cause `cause`, when
// one is given).
template <class Call>
testing::AssertionResult raises(Call&& call, const kvr::MessageEntry& message, const kvr::MessageEntry* cause = nullptr)
{
    return carries(raisedBy(call), message, cause);
}

template <class Call>
testing::AssertionResult raises(Call&& call, const kvr::MessageEntry& message, const kvr::MessageEntry& cause)
{
    return carries(raisedBy(call), message, &cause);
}

} // namespace testsupport

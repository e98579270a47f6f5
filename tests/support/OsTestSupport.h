#pragma once
// What the OS-layer tests share: the prefix fixture, and the check of a raised
// exception's message, site and data (the exception taken with testsupport::raisedBy).

#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "support/PrefixTest.h"
#include "support/Raises.h"

#include <gtest/gtest.h>
#include <optional>

namespace ostest {

using PrefixTest = testsupport::PrefixTest;

struct Expected {
    const kvr::MessageEntry* message;
    std::u16string reason;
    const kvr::LogNameEntry* function;
    const kvr::LogNameEntry* className;
    // The system's error text the item carries, or null for no data.
    const char16_t* systemText = nullptr;
    std::int32_t importance = kvr::LogImportanceNormal;
};

inline void expectException(const std::optional<kvr::Exception>& e, const Expected& expected)
{
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->getMessageEntry(), expected.message) << e->getMessageEntry()->id;
    EXPECT_EQ(e->getReason(), expected.reason);
    EXPECT_EQ(e->getFunctionEntry(), expected.function);
    EXPECT_EQ(e->getClassEntry(), expected.className);
    EXPECT_EQ(e->getImportance(), expected.importance);
    if (expected.systemText) {
        ASSERT_NE(e->getData(), nullptr);
        EXPECT_EQ(e->getData()->toWString(), kvr::markDeveloperText(expected.systemText));
    } else {
        EXPECT_EQ(e->getData(), nullptr);
    }
}

} // namespace ostest

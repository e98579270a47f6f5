#pragma once
// What the OS-layer tests share: a fresh prefix with helpers for host files, and
// the check of a thrown exception's message, site and data.

#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "support/TempPrefix.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace ostest {

class PrefixTest : public ::testing::Test {
protected:
    testsupport::TempPrefix prefix;

    void write(const std::string& relative, const std::string& content, mode_t mode = 0644)
    {
        std::ofstream(prefix.host(relative), std::ios::binary) << content;
        ASSERT_EQ(::chmod(prefix.host(relative).c_str(), mode), 0) << relative;
    }
    std::string read(const std::string& relative)
    {
        std::ifstream in(prefix.host(relative), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string& relative)
    {
        struct stat st;
        return ::lstat(prefix.host(relative).c_str(), &st) == 0;
    }
    void makeDirectory(const std::string& relative)
    {
        ASSERT_EQ(::mkdir(prefix.host(relative).c_str(), 0755), 0) << relative;
    }
};

// The exception `action` throws, or nothing (a test failure) when it throws none.
template <class Action>
std::optional<kvr::Exception> thrown(Action action)
{
    try {
        action();
    } catch (const kvr::Exception& e) {
        return e;
    }
    ADD_FAILURE() << "no kvr::Exception";
    return std::nullopt;
}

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

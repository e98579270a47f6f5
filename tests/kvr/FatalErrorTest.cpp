/*
 * Checks the reports behind fatal errors: failed verified downcasts, empty owning pointers and the
 * optional diagnostic text. The tests provoke an error, catch the FatalException and compare its
 * number, origin and comment with fixed texts.
 */
#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr;

TEST(VerifiedDowncast, NullStaysNullAndMatchingTypesPass)
{
    Cloneable* none = nullptr;
    // Null is a valid input and must not be mistaken for a failed cast.
    EXPECT_EQ(downcast<LogDataBase>(none), nullptr);
    LogDataWString data(u"d");
    Cloneable* base = &data;
    EXPECT_EQ(downcast<LogDataBase>(base), &data);
}

TEST(VerifiedDowncast, WrongTypeRaisesTheDowncastReport)
{
    // A LogItem is a Cloneable but not a LogDataBase, so the cast compiles and fails at run time.
    LogItem item(LogTextBase(&cat::MSG_WrongFormat), KVR_SITE(cat::FNC_write, cat::CLS_Log), LogTypeError);
    const Cloneable* base = &item;
    try {
        downcast<const LogDataBase>(base);
        FAIL() << "the downcast must fail";
    } catch (const FatalException& e) {
        EXPECT_EQ(e.getReason(), u"Internal error.");
        // The escape takes exactly four digits: the marker U+E000 is followed by the text
        // 0001.0016.
        EXPECT_EQ(e.getNumberText(), u"\uE0000001.0016");
        EXPECT_EQ(e.getFunctionName(), u"FNC_throwFatalExecptionForInvalidDowncast");
        EXPECT_EQ(e.getLogClassName(), u"CLS_GLOBAL");
        EXPECT_EQ(e.getLine(), 35);
        EXPECT_EQ(e.getType(), LogTypeFatalError);
        const std::u16string& comment = e.getComment();
        const std::u16string address = StringConverter::pointerToWString(base);
        // rfind with position 0 tests for a prefix. The address differs from run to run, so it is
        // formatted from the same pointer; the spelling of the source type depends on the
        // compiler, so only its class name is searched for.
        EXPECT_EQ(comment.rfind(u"Pointer to object = " + address + u".\nSource type = ", 0), 0u) << comment.size();
        EXPECT_NE(comment.find(u"kvr::Cloneable"), std::u16string::npos);
        EXPECT_NE(comment.find(u"\nTarget pointer type = kvr::LogDataBase const*.\n"), std::u16string::npos);
        EXPECT_TRUE(comment.ends_with(u"\nReason = Pointer downcast fails."));
        EXPECT_NE(e.toWString().find(u"  Comment.... Pointer to object = "), std::u16string::npos);
    }
}

TEST(VerifiedDowncast, FailedUniquePointerDowncastDoesNotLeak)
{
    std::unique_ptr<Cloneable> owned = std::make_unique<LogDataWString>(u"d");
    // The object has already been moved out of owned when the cast fails, so the callee must
    // destroy it. The macro sees only the exception; a leak shows up only under a leak checker.
    EXPECT_THROW(downcast<LogItemBase>(std::move(owned)), FatalException);
}

TEST(FatalErrors, OwningPointerReports)
{
    struct Row {
        void (*raise)();
        const char16_t* number;
        const char16_t* reason;
        const char16_t* className;
    };
    // Both functions take no arguments and differ in number, reason and class, while line and
    // importance are shared.
    const Row rows[] = {
        {throwFatalExceptionForInvalidAutoPointer, u"0001.0032", u"The body of the AutoPointer is not valid.",
         u"CLS_AutoPointerBase"},
        {throwFatalExceptionForInvalidAutoPointerArray, u"0001.0033",
         u"The body of the AutoPointerArray is not valid.", u"CLS_AutoPointerArrayBase"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("case " + std::to_string(&row - &rows[0]));
        try {
            row.raise();
            FAIL();
        } catch (const FatalException& e) {
            // tr removes the marker, so the row can hold the plain number.
            EXPECT_EQ(tr(e.getNumberText()), row.number);
            EXPECT_EQ(e.getReason(), row.reason);
            EXPECT_EQ(e.getLogClassName(), row.className);
            EXPECT_EQ(e.getLine(), 19);
            EXPECT_EQ(e.getImportance(), LogImportanceHigh);
            EXPECT_TRUE(e.getComment().empty());
        }
    }
}

TEST(FatalErrors, DiagnosticProviderFillsTheData)
{
    // The provider is a global setting consulted while the exception is being built. It is removed
    // straight afterwards so that later errors do not carry this text.
    setDiagnosticTextProvider([] { return std::u16string(u"stack"); });
    FatalException e(LogTextBase(&cat::MSG_AutoPointerInvalid), KVR_SITE(cat::FNC_write, cat::CLS_Log));
    setDiagnosticTextProvider(nullptr);
    // The provider returned plain text; the marker in front was added when the data was stored.
    EXPECT_EQ(e.getDataText(), u"\uE000stack");
}

} // namespace

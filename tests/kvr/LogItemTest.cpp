/*
 * Checks the text report of log items and exceptions, their matching against criteria, and their
 * copying. Most report tests build an item from a message entry and a location, or catch one
 * raised by a library call, then compare toWString() with a text put together by expectedBlock.
 * Translations are shared by the whole process, so several tests call resetTranslation() before
 * they compare, and the test that adds entries clears them again at its end. Reports are compared
 * whole, so a change to a label, an indent or a line ending shows up in many tests at once.
 */
#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/Translation.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr;

// A class whose doClone answers a copy of its base class: the verified clone must refuse it.
class BrokenClone : public LogDataWString {
public:
    BrokenClone() : LogDataWString(u"x") {}
    // A uid of its own sets this class apart from LogDataWString. Without the override, the object
    // from doClone would report the same uid as the object it was made from.
    Uid getUid() const override { return 0x1FFFF; }

protected:
    // The return type is correct for the compiler, so only a check at run time can notice that the
    // result is not a BrokenClone.
    LogDataWString* doClone() const override { return new LogDataWString(u"x"); }
};

// Builds the block of a single item. A cause uses the same block with two more blanks of indent
// per level, so the report of a chain is the blocks joined from the outermost item inwards. Labels
// are padded with dots to 11 characters and every line, the last one included, ends with CR LF.
// The company is fixed, so the helper fits only items of that company.
std::u16string expectedBlock(const LogItemBase& item, const std::u16string& indent, const std::u16string& typeName,
                             const std::u16string& number, const std::u16string& reason,
                             const std::u16string& function, const std::u16string& className,
                             const std::u16string& ns, const std::u16string& file, const std::u16string& line,
                             const std::u16string& type, const std::u16string& importance,
                             const std::u16string& data, const std::u16string& comment = {})
{
    std::u16string r = indent + typeName + u"\r\n";
    r += indent + u"  Number..... " + number + u"\r\n";
    r += indent + u"  Reason..... " + reason + u"\r\n";
    r += indent + u"  Function... " + function + u"\r\n";
    r += indent + u"  Class...... " + className + u"\r\n";
    r += indent + u"  Namespace.. " + ns + u"\r\n";
    r += indent + u"  File....... " + file + u"\r\n";
    r += indent + u"  Line....... " + line + u"\r\n";
    r += indent + u"  Company.... Brenvik\r\n";
    r += indent + u"  Type....... " + type + u"\r\n";
    // The time is read from the item itself because it differs from run to run. This checks its
    // place and form in the report, not its value.
    r += indent + u"  Time....... " + tr(item.getTime().toDisplayWString()) + u"\r\n";
    // Holds only for items whose count was never raised.
    r += indent + u"  Count...... 1\r\n";
    r += indent + u"  Importance. " + importance + u"\r\n";
    // An empty comment drops its whole line, whereas empty data keeps the Data line with nothing
    // after the blank. A comment of a single blank is not empty and does get a line.
    if (!comment.empty())
        r += indent + u"  Comment.... " + comment + u"\r\n";
    r += indent + u"  Data....... " + data + u"\r\n";
    return r;
}

TEST(LogItemReport, CloneExceptionShowsEveryFieldOfTheSite)
{
    resetTranslation();
    BrokenClone broken;
    // The exception comes back as a value that may be missing, so its presence is asserted before
    // it is dereferenced below.
    const auto e = testsupport::raisedBy([&] { broken.clone(); });
    ASSERT_TRUE(e) << "a wrong doClone must be refused";
    EXPECT_EQ(e->toWString(),
              expectedBlock(*e, u"", u"Exception", u"0001.0002", u"Clone function is not implemented correctly.",
                            u"FNC_clone", u"CLS_Cloneable", u"NS_kvr", u"cloneable.cpp", u"32", u"Error", u"Normal",
                            u"N/A"));
}

TEST(LogItemReport, NestedCausesFormAStaircase)
{
    resetTranslation();
    // Items refer to their message entry by pointer, so the entry has static storage. Its id 5 and
    // its namespace give the number 0002.0005 in the report: namespace part first, then the id,
    // each padded to four digits.
    static constexpr MessageEntry settingsExists{
        5, u"The settings filename '[%1|settings filename]' already exists.", &ns::NS_kvr_base};
    Exception inner(LogTextBase(&cat::MSG_WrongFormat), LogLocation({&cat::FNC_stringToInt, &cat::CLS_StringConverter},
                                                                     SourceLocation("stringconverter.cpp", 7)));
    // Middle takes inner as its cause. It has no data, which is reported as N/A, and its comment
    // is one blank, which is enough to produce a Comment line.
    Exception middle(inner, LogText(&settingsExists, std::u16string(u"a.xml")),
                     LogLocation({&cat::FNC_write, &cat::CLS_Log}, SourceLocation("middle.cpp", 20)), nullptr,
                     LogImportanceHigh, u" ");
    Exception outer(middle, LogTextBase(&cat::MSG_InternalErrorLog),
                    LogLocation({&cat::FNC_write, &cat::CLS_Log}, SourceLocation("outer.cpp", 30)),
                    std::make_unique<LogDataWString>(u"payload"));

    // Middle and outer name the same function and class, yet their Namespace lines differ: the
    // line follows the namespace of the message, not that of the function. The causes are reached
    // through getCause(), so each expected time is the one stored in the chain. Indents grow as 0,
    // 2 and 4 blanks.
    const std::u16string expected =
        expectedBlock(outer, u"", u"Exception", u"0001.0017", u"Internal error.", u"FNC_write", u"CLS_Log",
                      u"NS_kvr", u"outer.cpp", u"30", u"Error", u"Normal", u"payload") +
        expectedBlock(*outer.getCause(), u"  ", u"Exception", u"0002.0005",
                      u"The settings filename 'a.xml' already exists.", u"FNC_write", u"CLS_Log", u"NS_kvr_base",
                      u"middle.cpp", u"20", u"Error", u"High", u"N/A", u" ") +
        expectedBlock(*outer.getCause()->getCause(), u"    ", u"Exception", u"0001.0015", u"Wrong format.",
                      u"FNC_stringToInt", u"CLS_StringConverter", u"NS_kvr", u"stringconverter.cpp", u"7", u"Error",
                      u"Normal", u"N/A");
    EXPECT_EQ(outer.toWString(), expected);

    // Copies carry the whole chain.
    Exception copy(outer);
    EXPECT_EQ(copy.toWString(), expected);
    // The cast hides the type Exception from the compiler, so the clone has to find the real type
    // at run time. The uid check below confirms that it did.
    auto cloned = cloneAs(static_cast<const LogItemBase&>(outer));
    EXPECT_EQ(cloned->toWString(), expected);
    EXPECT_EQ(cloned->getUid(), Exception::uid);
}

TEST(LogItemReport, ItemWithoutEntriesShowsPlaceholders)
{
    LogItem item(LogTextBase(nullptr), LogLocation({nullptr, nullptr}, SourceLocation(nullptr, 0)), LogTypeInfo);
    EXPECT_EQ(item.toWString(), expectedBlock(item, u"", u"LogItem", u"?.?", u"N/A", u"N/A", u"N/A", u"N/A", u"N/A",
                                              u"N/A", u"Info", u"Normal", u"N/A"));
    // U+E000 in front marks a text that must not be translated. The report above shows the same
    // reason without the mark.
    EXPECT_EQ(item.getMarkedReason(), u"\uE000N/A");
}

TEST(LogItemReport, FatalExceptionIsHighImportanceWithEmptyData)
{
    try {
        throwFatalExceptionForInvalidAutoPointer();
    } catch (const FatalException& e) {
        // Data that is present but empty leaves the Data line blank, while absent data would give
        // N/A.
        EXPECT_EQ(e.toWString(), expectedBlock(e, u"", u"FatalException", u"0001.0032",
                                               u"The body of the AutoPointer is not valid.",
                                               u"FNC_throwFatalExceptionForInvalidAutoPointer",
                                               u"CLS_AutoPointerBase", u"NS_kvr", u"autopointer.cpp", u"19",
                                               u"Fatal Error", u"High", u""));
        // isOfType() also accepts the uid of a base such as LogItem. Exception is not a base of
        // FatalException, so code that looks for Exception by uid does not pick up fatal ones.
        EXPECT_FALSE(e.isOfType(Exception::uid));
        EXPECT_TRUE(e.isOfType(LogItem::uid));
    }
}

TEST(LogItemReport, TextArgumentsAreTakenByTheFirstItem)
{
    resetTranslation();
    static constexpr MessageEntry message{1, u"Value [%1|v]", &ns::NS_kvr};
    LogText text(&message, 5);
    const LogLocation site({&cat::FNC_write, &cat::CLS_Log}, SourceLocation("x.cpp", 1));
    // Building an item moves the arguments out of the LogText, although it is passed as a plain
    // variable. The second item therefore finds none and keeps its placeholder, so a LogText with
    // arguments serves one item only.
    LogItem first(text, site, LogTypeError);
    LogItem second(text, site, LogTypeError);
    EXPECT_EQ(first.getReason(), u"Value 5");
    EXPECT_EQ(second.getReason(), u"Value [%1|v]");
    // A reason with its arguments filled in is finished text and carries the mark. Without
    // arguments the text stays unmarked and can still be translated.
    EXPECT_EQ(first.getMarkedReason(), u"\uE000Value 5");
    EXPECT_EQ(second.getMarkedReason(), u"Value [%1|v]");
}

TEST(LogItemReport, ReasonIsTranslatedBeforeItsPlaceholdersAreFilled)
{
    resetTranslation();
    static constexpr MessageEntry message{1, u"File [%1|name] missing", &ns::NS_kvr};
    // The key is the raw message with its placeholder. Filling first would give "File a.xml
    // missing", which has no translation. The argument is translated on its own, so a.xml becomes
    // b.xml, and the placeholder may move to another position in the translated text.
    addTranslation(u"File [%1|name] missing", u"[%1|name]: Datei fehlt");
    addTranslation(u"a.xml", u"b.xml");
    LogItem item(LogText(&message, std::u16string(u"a.xml")),
                 LogLocation({&cat::FNC_write, &cat::CLS_Log}, SourceLocation("x.cpp", 1)), LogTypeWarning);
    EXPECT_EQ(item.getReason(), u"b.xml: Datei fehlt");
    resetTranslation();
}

TEST(LogItemTables, NamesOfTypesImportancesAndCompanies)
{
    // Names exist for 0 to 12. The values 13 and -1 lie just outside on either side and must give
    // Unknown.
    const std::pair<int, const char16_t*> types[] = {
        {0, u"Undefined"}, {1, u"Info"}, {2, u"Trace"}, {3, u"Development"}, {4, u"Warning"},
        {5, u"Failure"}, {6, u"Error"}, {7, u"Fatal Error"}, {8, u"Internal Error"}, {9, u"Jump"},
        {10, u"Profile"}, {11, u"DebugOnly"}, {12, u"Diagnostic"}, {13, u"Unknown"}, {-1, u"Unknown"}};
    for (const auto& [value, name] : types)
        EXPECT_EQ(logTypeName(value), name) << value;
    // Display names can differ from the plain names: type 3 is Development in a report but
    // "Developer only" here. These two are marked against translation, while type 6 comes back
    // unmarked.
    EXPECT_EQ(logTypeDisplayName(3), u"\uE000Developer only");
    EXPECT_EQ(logTypeDisplayName(11), u"\uE000Debug only");
    EXPECT_EQ(logTypeDisplayName(6), u"Error");
    EXPECT_EQ(logImportanceName(50), u"Normal");
    EXPECT_EQ(logImportanceName(75), u"High");
    // Importances are looked up by exact value, so 60 is not rounded to its neighbours 50 or 75.
    EXPECT_EQ(logImportanceName(60), u"Unknown");
    EXPECT_EQ(logCompanyName(0), u"None");
    EXPECT_EQ(logCompanyName(1), u"Brenvik");
    EXPECT_EQ(logCompanyName(2), u"PDFlib");
    EXPECT_EQ(logCompanyName(3), u"Unknown");
}

TEST(LogItemMatching, CriteriaAllOrAny)
{
    const LogItem item(LogTextBase(&cat::MSG_WrongFormat),
                       LogLocation({&cat::FNC_stringToInt, &cat::CLS_StringConverter}, SourceLocation("s.cpp", 1)),
                       LogTypeError);
    static constexpr LogNameEntry otherNamespaceFunction{"fnc_STRINGTOINT", &ns::NS_kvr_base};
    static constexpr LogNameEntry sameNameAnyNamespace{"FNC_stringtoint", nullptr};

    // A null pointer or a zero means that the criterion is not given. With none given, matches()
    // finds nothing to contradict and succeeds, while matchesAny() finds nothing that agrees and
    // fails.
    EXPECT_TRUE(item.matches(nullptr, nullptr, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(item.matchesAny(nullptr, nullptr, nullptr, nullptr, 0, 0));

    EXPECT_TRUE(item.matches(&cat::MSG_WrongFormat, &cat::FNC_stringToInt, nullptr, nullptr, 0, LogTypeError));
    EXPECT_FALSE(item.matches(&cat::MSG_StringEmpty, nullptr, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(item.matches(nullptr, nullptr, nullptr, nullptr, 0, LogTypeWarning));
    // Names are compared without regard to case, and for matches() a null namespace in the entry
    // leaves the namespace open. A namespace that is given must agree, as the next check shows.
    EXPECT_TRUE(item.matches(nullptr, &sameNameAnyNamespace, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(item.matches(nullptr, &otherNamespaceFunction, nullptr, nullptr, 0, 0));
    EXPECT_TRUE(item.matches(nullptr, nullptr, nullptr, &ns::NS_kvr, LogCompanyBrenvik, 0));

    // The message differs but the type agrees, and one agreement is enough.
    EXPECT_TRUE(item.matchesAny(&cat::MSG_StringEmpty, nullptr, nullptr, nullptr, 0, LogTypeError));
    EXPECT_TRUE(item.matchesAny(&cat::MSG_WrongFormat, nullptr, nullptr, nullptr, 0, 0));
    // matchesAny needs both namespaces of a name entry to agree.
    EXPECT_FALSE(item.matchesAny(nullptr, &sameNameAnyNamespace, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(item.matchesAny(nullptr, nullptr, nullptr, &ns::NS_kvr_base, LogCompanyNone, LogTypeWarning));

    EXPECT_TRUE(item.matchesItem(item));
}

TEST(LogItemCopies, AssignmentAndSetReplaceEveryField)
{
    LogItem a(LogText(&cat::MSG_AssertFailed, std::u16string(u"x")),
              LogLocation({&cat::FNC_write, &cat::CLS_Log}, SourceLocation("a.cpp", 1)), LogTypeError);
    // b takes its own fields from a and gets the second item as its cause. That is why the last
    // check of this test still sees the text of MSG_AssertFailed.
    const LogItem b(a, LogItem(LogTextBase(&cat::MSG_StringEmpty),
                               LogLocation({&cat::FNC_split, &cat::CLS_AnsiTime}, SourceLocation("b.cpp", 2)),
                               LogTypeInfo));
    // Raises the count of a to 2 while b keeps 1, so the comparison after the assignment would
    // fail if the count were not copied.
    a.incrementCount();
    a = b;
    EXPECT_EQ(a.toWString(), b.toWString());
    ASSERT_NE(a.getCause(), nullptr);
    // The cause is copied as well, so each item has its own and neither depends on the life of the
    // other.
    EXPECT_NE(a.getCause(), b.getCause());

    // There is no parameter for the message, so the one received from b stays. The arguments are
    // replaced by null, which brings the unfilled placeholder back into the reason.
    a.set(nullptr, nullptr, 9, LogCompanyNone, LogTypeTrace, nullptr, 75, u"c", 0, 3);
    EXPECT_EQ(a.getCause(), nullptr);
    EXPECT_EQ(a.getArguments(), nullptr);
    EXPECT_EQ(a.getLine(), 9);
    EXPECT_EQ(a.getType(), LogTypeTrace);
    EXPECT_EQ(a.getCount(), 3u);
    EXPECT_EQ(a.getTime().getTime(), 0);
    EXPECT_EQ(a.getReason(), u"Assert failed: [%1|Fail message]");
}

} // namespace

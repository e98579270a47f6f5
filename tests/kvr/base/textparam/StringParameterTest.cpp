// Parameters of narrow and wide texts: the limit, the case rule, trimming, the edit
// protocol, corrections of stored elements, and the stored form.

#include "kvr/base/textparam/StringParameter.h"
#include "kvr/base/textparam/WStringParameter.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/Messages.h"
#include "kvr/base/data/Array.h"
#include "support/BaseCatalogue.h"
#include "kvr/base/Messages.h"

#include "support/ArrayChangeRecorder.h"
#include "support/ParameterTestSupport.h"
#include "support/Raises.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using kvr::test::ChangeEventRecorder;
using testsupport::raises;

using kvr::test::silent;
using kvr::test::caller;

// The identifier matches the one dataWith() uses, and the false before the case rule leaves
// password mode off. Tests vary the default, the limit and the rule.
WStringParameter wideParameter(const std::u16string& defaultText, std::uint32_t limit,
                               std::int32_t characterCase = CharacterCaseProperty::KeepCase)
{
    return WStringParameter(u"Text", u"Text", true, true, u"", u"", u"", defaultText, limit, false, characterCase);
}

// The narrow twin of wideParameter(), with the same settings, so both can be put through the same
// cases.
StringParameter narrowParameter(const std::string& defaultText, std::uint32_t limit,
                                std::int32_t characterCase = CharacterCaseProperty::KeepCase)
{
    return StringParameter(u"Text", u"Text", true, true, u"", u"", u"", defaultText, limit, false, characterCase);
}

// The property key and the originator of every change event, in order.
std::vector<std::pair<std::u16string, kvr::Iid>> keyedOriginators(const ChangeEventRecorder& recorder)
{
    std::vector<std::pair<std::u16string, kvr::Iid>> out;
    // The records are copied in the order received, so a comparison with the result also checks
    // the order of events.
    for (const kvr::test::ChangeRecord& record : recorder.records)
        out.emplace_back(record.key, record.originator);
    return out;
}

// One wide element at index 0, stored as given: neither limit nor case rule is applied, which lets
// tests start from values that need a correction.
SmartPointer<Array> dataWith(const std::u16string& text)
{
    auto data = makeSmartPointer<Array>();
    data->addWString(u"Text", text, silent);
    return data;
}

SmartPointer<Array> narrowDataWith(const std::string& text)
{
    auto data = makeSmartPointer<Array>();
    data->addString(u"Text", text, silent);
    return data;
}

// A text may be as long as the limit: 5 characters pass at limit 5, 7 give code 2. Limit 0 leaves
// room for the empty text alone.
TEST(StringParameter, EditedTextsLongerThanTheLimitAreRefusedOrCut)
{
    const struct {
        std::uint32_t limit;
        std::u16string text;
        std::int32_t code;
        // Content of the element after a write without validation, which cuts instead of refusing:
        // "abcdefg" at limit 5 leaves "abcde".
        std::u16string storedUnchecked;
    } cases[] = {
        {0, u"", 0, u""},
        {0, u"a", 2, u""},
        {5, u"abcde", 0, u"abcde"},
        {5, u"abcdefg", 2, u"abcde"},
        {StringParameterBase::noLimit, std::u16string(1000, u'x'), 0, std::u16string(1000, u'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        WStringParameter wide = wideParameter(u"", c.limit);
        StringParameter narrow = narrowParameter("", c.limit);
        EXPECT_EQ(wide.validateEditValue(c.text), c.code) << c.limit;
        EXPECT_EQ(narrow.validateEditValue(c.text), c.code) << c.limit;

        // The element starts as "old", a text no case writes, so an untouched element can be told
        // from one that was cut or emptied.
        const auto wideData = dataWith(u"old");
        const auto narrowData = narrowDataWith("old");
        EXPECT_EQ(wide.wstringToEditValue(c.text, *wideData, 0, true, caller), c.code);
        EXPECT_EQ(narrow.wstringToEditValue(c.text, *narrowData, 0, true, caller), c.code);
        // A refused text must not reach the array, not even in part.
        EXPECT_EQ(wideData->getWString(0), c.code == 0 ? c.text : u"old");
        EXPECT_EQ(kvr::StringConverter::toWString(narrowData->getString(0)), c.code == 0 ? c.text : u"old");

        // Without validation the result is 0 even when characters were dropped, so a caller cannot
        // tell from it that the text was cut.
        EXPECT_EQ(wide.wstringToEditValue(c.text, *wideData, 0, false, caller), 0);
        EXPECT_EQ(narrow.wstringToEditValue(c.text, *narrowData, 0, false, caller), 0);
        EXPECT_EQ(wideData->getWString(0), c.storedUnchecked);
        EXPECT_EQ(kvr::StringConverter::toWString(narrowData->getString(0)), c.storedUnchecked);
    }
}

TEST(StringParameter, TheTooLongMessageNamesTheLimitAndOtherCodesAreInvalid)
{
    const WStringParameter wide = wideParameter(u"", 12);
    const StringParameter narrow = narrowParameter("", 12);
    for (const StringParameterBase* parameter : {static_cast<const StringParameterBase*>(&wide),
                                                 static_cast<const StringParameterBase*>(&narrow)}) {
        std::u16string message;
        ValidationMessageRecord record{};
        parameter->getEditValueValidationMessage(2, message, record);
        // The message carries the limit as part of its text and is compared after it has passed
        // through kvr::tr.
        EXPECT_EQ(kvr::tr(message), u"The length of the string exceeds the maximum of 12 characters.");
        EXPECT_EQ(record, (ValidationMessageRecord{2, 6, 0}));
        // Code 1, which the character parameters use for an empty text, is invalid here, because
        // an empty text is acceptable to a string parameter.
        for (std::int32_t code : {0, 1, 3, 5, 1000})
            EXPECT_TRUE(raises([&] { parameter->getEditValueValidationMessage(code, message, record); },
                               cat::MSG_InvalidArgument))
                << code;
    }
}

TEST(StringParameter, NarrowTextsAreLatin1AndRefuseWiderCharacters)
{
    StringParameter parameter = narrowParameter("", StringParameterBase::noLimit);
    const auto data = narrowDataWith("old");
    // Both characters lie in the range up to U+00FF, so each fits into one byte and survives the
    // way back.
    EXPECT_EQ(parameter.wstringToEditValue(u"caf\u00e9\u00ff", *data, 0, false, caller), 0);
    EXPECT_EQ(data->getString(0), "caf\xe9\xff");
    EXPECT_EQ(parameter.editValueToWString(*data, 0), u"caf\u00e9\u00ff");

    // U+0100 is the first character beyond that range. It raises an error even with validation off
    // and without a limit, and the element keeps its text.
    EXPECT_TRUE(raises([&] { parameter.wstringToEditValue(u"\u0100", *data, 0, false, caller); },
                       kvr::cat::MSG_InvalidSingleByteCharacters));
    EXPECT_EQ(data->getString(0), "caf\xe9\xff");
}

TEST(StringParameter, EditorTextsObeyCaseRuleLimitAndTrimming)
{
    WStringParameter wide = wideParameter(u"", 3, CharacterCaseProperty::UpperCase);
    wide.setTrimming(WStringTrimmer(true, true, u' '));
    const auto data = dataWith(u"  abcd  ");
    // Trimming comes before the limit: "  abcd  " becomes "abcd", then three characters in upper
    // case. Cutting first would leave two blanks and a single letter.
    EXPECT_EQ(wide.editValueToWString(*data, 0), u"ABC");

    // Validation sees the text as entered, the element gets it trimmed.
    EXPECT_EQ(wide.wstringToEditValue(u"  abc  ", *data, 0, true, caller), 2);
    EXPECT_EQ(data->getWString(0), u"  abcd  ");
    // The same seven characters fit once the blanks are gone, so nothing but the case changes: "
    // abc  " is stored as "ABC".
    EXPECT_EQ(wide.wstringToEditValue(u"  abc  ", *data, 0, false, caller), 0);
    EXPECT_EQ(data->getWString(0), u"ABC");

    // No trimming here: the limit of 4 and the lower-case rule act together both on reading,
    // "HELLO" to "hell", and on writing, "WORLD" to "worl".
    StringParameter narrow = narrowParameter("", 4, CharacterCaseProperty::LowerCase);
    const auto narrowData = narrowDataWith("HELLO");
    EXPECT_EQ(narrow.editValueToWString(*narrowData, 0), u"hell");
    EXPECT_EQ(narrow.wstringToEditValue(u"WORLD", *narrowData, 0, false, caller), 0);
    EXPECT_EQ(narrowData->getString(0), "worl");
}

TEST(StringParameter, TrimmingRemovesRepeatsOfOneCharacterAtTheChosenEnds)
{
    const struct {
        // The first flag stands for the trailing end and the second for the leading one; a trimmer
        // built without arguments leaves texts alone.
        WStringTrimmer trimmer;
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {WStringTrimmer(), u"  a b  ", u"  a b  "},
        {WStringTrimmer(true, false), u"  a b  ", u"  a b"},
        {WStringTrimmer(false, true), u"  a b  ", u"a b  "},
        {WStringTrimmer(true, true), u"  a b  ", u"a b"},
        {WStringTrimmer(true, false), u"    ", u""},
        {WStringTrimmer(false, true), u"    ", u""},
        {WStringTrimmer(true, true, u'0'), u"007000", u"7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        // Blanks inside the text stay, and a text made up of the trimmed character alone becomes
        // empty. With '0' as the character, "007000" loses two at the front and three at the back,
        // leaving "7".
        EXPECT_EQ(c.trimmer.trim(c.text), c.expected);
        EXPECT_EQ(c.trimmer.isActive(), c.trimmer.isTrailing() || c.trimmer.isLeading());
    }
}

TEST(StringParameter, ANewLimitIsReportedAndCutsTheDefault)
{
    WStringParameter wide = wideParameter(u"abcdefgh", StringParameterBase::noLimit);
    StringParameter narrow = narrowParameter("abcdefgh", StringParameterBase::noLimit);
    ChangeEventRecorder wideEvents;
    wideEvents.listen(wide);
    ChangeEventRecorder narrowEvents;
    narrowEvents.listen(narrow);

    // Setting the limit already in force is no change and must not raise an event.
    wide.setLimit(StringParameterBase::noLimit, caller);
    narrow.setLimit(StringParameterBase::noLimit, caller);
    EXPECT_TRUE(keyedOriginators(wideEvents).empty());
    EXPECT_TRUE(keyedOriginators(narrowEvents).empty());

    wide.setLimit(3, caller);
    narrow.setLimit(3, caller);
    EXPECT_EQ(wide.getDefaultWString(), u"abc");
    EXPECT_EQ(narrow.getDefaultString(), "abc");
    // The limit is reported before the default it cuts. The event for the default has a null
    // originator, since the cut follows from the new limit and is not the caller's own edit.
    const std::vector<std::pair<std::u16string, kvr::Iid>> expected = {{u"limit", caller},
                                                                       {u"default", kvr::Iid::null()}};
    EXPECT_EQ(keyedOriginators(wideEvents), expected);
    EXPECT_EQ(keyedOriginators(narrowEvents), expected);

    // A larger limit leaves the default alone.
    wideEvents.records.clear();
    wide.setLimit(10, silent);
    // The silent originator keeps the new limit from being reported. The characters cut earlier
    // are gone: the default remains "abc" at limit 10.
    EXPECT_TRUE(keyedOriginators(wideEvents).empty());
    EXPECT_EQ(wide.getDefaultWString(), u"abc");

    narrowEvents.records.clear();
    narrow.setPasswordMode(true, caller);
    // The second call repeats the current state, so one event is expected for the two calls.
    narrow.setPasswordMode(true, caller);
    EXPECT_TRUE(narrow.isPasswordMode());
    EXPECT_EQ(narrowEvents.keys(), std::vector<std::u16string>{u"passwordMode"});
}

TEST(StringParameter, ANewCaseRuleConvertsTheDefaultBeforeItIsReported)
{
    WStringParameter wide = wideParameter(u"MiXed", StringParameterBase::noLimit);
    StringParameter narrow = narrowParameter("MiXed", StringParameterBase::noLimit);
    ChangeEventRecorder wideEvents;
    wideEvents.listen(wide);
    ChangeEventRecorder narrowEvents;
    narrowEvents.listen(narrow);
    wide.setCharacterCase(CharacterCaseProperty::LowerCase, caller);
    narrow.setCharacterCase(CharacterCaseProperty::LowerCase, caller);
    EXPECT_EQ(wide.getDefaultWString(), u"mixed");
    EXPECT_EQ(narrow.getDefaultString(), "mixed");
    // The order is the reverse of a new limit: the default comes first, and both events name the
    // caller as originator.
    const std::vector<std::pair<std::u16string, kvr::Iid>> expected = {{u"default", caller},
                                                                       {u"characterCase", caller}};
    EXPECT_EQ(keyedOriginators(wideEvents), expected);
    EXPECT_EQ(keyedOriginators(narrowEvents), expected);

    // A rule that changes nothing in the default reports the rule only.
    wideEvents.records.clear();
    // No event for the default also means that "mixed" does not turn back into "MiXed" when the
    // case is no longer forced.
    wide.setCharacterCase(CharacterCaseProperty::KeepCase, caller);
    EXPECT_EQ(wideEvents.keys(), std::vector<std::u16string>{u"characterCase"});

    // The rule and the limit apply to defaults set later.
    narrow.setLimit(2, silent);
    // Four upper-case letters meet limit 2 and the lower-case rule, so "ab" is what remains.
    narrow.setDefaultString("ABCD", silent);
    EXPECT_EQ(narrow.getDefaultString(), "ab");
}

// Elements that already obey the rules must not be written, or listeners would be told of changes
// that did not happen.
TEST(StringParameter, CheckingWritesBackOnlyElementsThatNeedACorrection)
{
    WStringParameter wide = wideParameter(u"", 4, CharacterCaseProperty::UpperCase);
    StringParameter narrow = narrowParameter("", 4, CharacterCaseProperty::UpperCase);
    const struct {
        std::u16string stored;
        std::u16string corrected;
    } cases[] = {
        {u"ABC", u"ABC"},
        {u"AB1", u"AB1"},
        {u"abc", u"ABC"},
        {u"ABCDEF", u"ABCD"},
        {u"abcdef", u"ABCD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        // Each case gets new arrays, so an element corrected earlier cannot influence the next
        // one.
        const auto wideData = dataWith(c.stored);
        const auto narrowData = narrowDataWith(kvr::StringConverter::toString(c.stored));
        kvr::test::ArrayChangeRecorder changes;
        changes.listen(*wideData);
        changes.listen(*narrowData);
        wide.checkValues(*wideData, caller);
        narrow.checkValues(*narrowData, caller);
        EXPECT_EQ(wideData->getWString(0), c.corrected);
        EXPECT_EQ(narrowData->getString(0), kvr::StringConverter::toString(c.corrected));
        // There is one recorder for two arrays, hence 2. The text "abcdef" needs both cutting and
        // recasing, and still each array reports a single change, so the corrections are combined
        // into one write.
        EXPECT_EQ(changes.size(), c.stored == c.corrected ? 0u : 2u) << kvr::StringConverter::toUtf8(c.stored);
        // The originator given to checkValues() has to reach the listeners, so that they can
        // recognize changes they caused themselves.
        for (const auto& record : changes.records())
            EXPECT_EQ(record.originator, caller);
    }
}

TEST(StringParameter, StoredFormRoundTripsThroughTheCatalogue)
{
    // The settings differ from those of the helpers above, so a value that is lost on the way
    // shows up as a default. "Default" is given in mixed case to see the upper-case rule at work.
    WStringParameter wide(u"Name", u"Label", false, true, u"Description", u"Help", u"Owner", u"Default", 20, true,
                          CharacterCaseProperty::UpperCase);
    wide.setTrimming(WStringTrimmer(true, false, u'_'));
    const SmartPointer<Array> stored = wide.toArray();
    std::vector<std::u16string> keys;
    for (std::uint32_t index = 0; index < stored->getSize(); ++index)
        keys.push_back(stored->getId(index));
    const std::vector<std::u16string> tail = {u"default", u"characterCase", u"limit", u"passwordMode", u"trimming"};
    // The next line steps back from the end by the length of the tail, which is undefined for a
    // shorter list, so the test has to stop here in that case.
    ASSERT_GE(keys.size(), tail.size());
    EXPECT_EQ(std::vector<std::u16string>(keys.end() - static_cast<std::ptrdiff_t>(tail.size()), keys.end()), tail);
    // The trimming rule is stored as an array of its own inside the stored form, with the trimmed
    // character under "what".
    EXPECT_EQ(stored->getArray(u"trimming")->getWChar(u"what"), u'_');

    const std::unique_ptr<kvr::Identifiable> made = createObject(WStringParameter::uid);
    // The pointer is dereferenced next, so a class identifier unknown to the catalogue has to end
    // the test here.
    ASSERT_NE(made, nullptr);
    auto& read = dynamic_cast<WStringParameter&>(*made);
    ChangeEventRecorder events;
    events.listen(read);
    read.fromArray(*stored, true);
    EXPECT_EQ(read.getIdentifier(), u"Name");
    EXPECT_EQ(read.getLimit(), 20u);
    EXPECT_TRUE(read.isPasswordMode());
    EXPECT_EQ(read.getCharacterCase(), CharacterCaseProperty::UpperCase);
    EXPECT_TRUE(read.getTrimming().isTrailing());
    EXPECT_EQ(read.getTrimming().getWhat(), u'_');
    // The default read back obeys the stored rules.
    EXPECT_EQ(read.getDefaultWString(), u"DEFAULT");
    // The whole reading yields two events, with the default first. Limit, case rule and password
    // mode change as well but are not reported one by one.
    const std::vector<std::pair<std::u16string, kvr::Iid>> expected = {{u"default", read.getIid()},
                                                                       {u"", kvr::Iid::null()}};
    EXPECT_EQ(keyedOriginators(events), expected);

    const SmartPointer<Storable> copy = read.duplicate();
    auto& copied = dynamic_cast<WStringParameter&>(*copy);
    EXPECT_EQ(copied.getTrimming().getWhat(), u'_');
    EXPECT_EQ(copied.getLimit(), 20u);
    // A copy takes over the settings but is an object of its own, so its instance identifier must
    // differ.
    EXPECT_NE(copied.getIid(), read.getIid());

    // The default is longer than its limit and in the wrong case; after the round trip it reads
    // "ABC".
    StringParameter narrow(u"Name", u"Label", true, true, u"", u"", u"", "abcdef", 3, false,
                           CharacterCaseProperty::UpperCase);
    const std::unique_ptr<kvr::Identifiable> madeNarrow = createObject(StringParameter::uid);
    ASSERT_NE(madeNarrow, nullptr);
    auto& readNarrow = dynamic_cast<StringParameter&>(*madeNarrow);
    ChangeEventRecorder narrowEvents;
    narrowEvents.listen(readNarrow);
    readNarrow.fromArray(*narrow.toArray(), true);
    EXPECT_EQ(readNarrow.getDefaultString(), "ABC");
    // The order of the events is that of the wide parameter, but the originators are swapped: null
    // with the default, the object's own identifier with the second event.
    const std::vector<std::pair<std::u16string, kvr::Iid>> narrowExpected = {{u"default", kvr::Iid::null()},
                                                                             {u"", readNarrow.getIid()}};
    EXPECT_EQ(keyedOriginators(narrowEvents), narrowExpected);
}

TEST(StringParameter, StoredRulesAreReadWithTheirDefaults)
{
    // A complete stored form is stripped down, so it is certain that the missing entries alone
    // cause the results below.
    const SmartPointer<Array> stored = wideParameter(u"x", 5).toArray();
    for (const char16_t* key : {u"characterCase", u"limit", u"passwordMode", u"trimming"})
        stored->remove(key, silent);
    stored->addInt(u"characterCase", 7, silent);

    // The target starts with a limit of 1, the upper-case rule and active trimming. Reading must
    // reset them; were missing entries skipped, these values would stay and the checks below would
    // fail.
    WStringParameter read = wideParameter(u"", 1, CharacterCaseProperty::UpperCase);
    read.setTrimming(WStringTrimmer(true, true));
    read.fromArray(*stored, false);
    // The stored 7 is not a known rule and is read as KeepCase, without an error.
    EXPECT_EQ(read.getCharacterCase(), CharacterCaseProperty::KeepCase);
    EXPECT_EQ(read.getLimit(), StringParameterBase::noLimit);
    EXPECT_FALSE(read.isPasswordMode());
    EXPECT_FALSE(read.getTrimming().isActive());

    // A trimming rule must be complete.
    auto partial = makeSmartPointer<Array>();
    partial->addBool(u"trailing", true, silent);
    partial->addBool(u"leading", true, silent);
    // This has to come after the successful reading above, since the nested array lacks the "what"
    // entry and makes the stored form unreadable.
    stored->addArray(u"trimming", partial, silent);
    EXPECT_TRUE(testsupport::raises([&] { read.fromArray(*stored, false); }, kvr::base::cat::MSG_ItemNotFound));

    // Without default and value list there is no default text to read back.
    const SmartPointer<Array> noDefault = wideParameter(u"x", 5).toArray();
    noDefault->remove(u"default", silent);
    // A character parameter falls back to a blank in this situation; a string parameter raises an
    // error, so a stored form has to keep its default.
    EXPECT_TRUE(raises([&] { read.fromArray(*noDefault, false); }, cat::MSG_FunctionNotImplemented));
    // The narrow parameter is given the array a wide one produced and fails in the same way, as
    // the missing entry is what matters.
    StringParameter narrow = narrowParameter("", 5);
    EXPECT_TRUE(raises([&] { narrow.fromArray(*noDefault, false); }, cat::MSG_FunctionNotImplemented));
}

} // namespace

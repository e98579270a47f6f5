// Parameters of one narrow or one wide character: the one-character edit protocol,
// the case rule on values and defaults, and the stored form.

#include "kvr/base/textparam/CharParameter.h"
#include "kvr/base/textparam/WCharParameter.h"

#include "kvr/Messages.h"
#include "kvr/base/data/Array.h"
#include "support/BaseCatalogue.h"
#include "kvr/base/data/Char.h"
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

// A narrow and a wide parameter with equal settings, each with an array whose element 0 is 'q'
// under the identifier "Sign". Tests run both through the same steps to show that they behave
// alike.
struct Both {
    explicit Both(std::int32_t rule = CharacterCaseProperty::KeepCase, char defaultCharacter = 'x')
        : narrow(u"Sign", u"Sign", true, true, u"", u"", u"", defaultCharacter, rule),
          wide(u"Sign", u"Sign", true, true, u"", u"", u"", char16_t(defaultCharacter), rule)
    {
        // The starting element goes in under the silent originator, before a test attaches its
        // recorders.
        narrowData->addElement(std::make_unique<Char>('q'), u"Sign", silent);
        wideData->addWChar(u"Sign", u'q', silent);
    }
    CharParameter narrow;
    WCharParameter wide;
    // The arrays are created by these initializers, so they exist by the time the constructor body
    // adds elements to them.
    SmartPointer<Array> narrowData = makeSmartPointer<Array>();
    SmartPointer<Array> wideData = makeSmartPointer<Array>();
};

// Code 0 accepts a text, 1 stands for an empty one and 2 for more than one character. The codes do
// not depend on the case rule: "a" is valid under upper case and is stored as 'A'.
TEST(CharParameter, EditedTextsMustBeExactlyOneCharacter)
{
    const struct {
        std::u16string text;
        std::int32_t code;
        // Content of the element after a write without validation: the first character under the
        // case rule, so "bcd" gives 'B', or character 0 for an empty text.
        char16_t storedUnchecked;
    } cases[] = {
        {u"", 1, 0},
        {u"a", 0, u'A'},
        {u"ab", 2, u'A'},
        {u"bcd", 2, u'B'},
        {u"7", 0, u'7'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        Both both(CharacterCaseProperty::UpperCase);
        EXPECT_EQ(both.narrow.validateEditValue(c.text), c.code);
        EXPECT_EQ(both.wide.validateEditValue(c.text), c.code);
        // With validation on, a refused text returns its code and leaves the element alone, which
        // is why 'q' is expected below for any code but 0.
        EXPECT_EQ(both.narrow.wstringToEditValue(c.text, *both.narrowData, 0, true, caller), c.code);
        EXPECT_EQ(both.wide.wstringToEditValue(c.text, *both.wideData, 0, true, caller), c.code);
        EXPECT_EQ(both.narrowData->getChar(0), c.code == 0 ? char(c.storedUnchecked) : 'q');
        EXPECT_EQ(both.wideData->getWChar(0), c.code == 0 ? c.storedUnchecked : u'q');

        // With validation off the same text is taken and the result is 0. This has to follow the
        // checked write, whose untouched 'q' would be overwritten otherwise.
        EXPECT_EQ(both.narrow.wstringToEditValue(c.text, *both.narrowData, 0, false, caller), 0);
        EXPECT_EQ(both.wide.wstringToEditValue(c.text, *both.wideData, 0, false, caller), 0);
        EXPECT_EQ(both.narrowData->getChar(0), char(c.storedUnchecked));
        EXPECT_EQ(both.wideData->getWChar(0), c.storedUnchecked);
    }
}

TEST(CharParameter, MessagesExplainOnlyTheLengthCodes)
{
    const Both both;
    for (const CharParameterBase* parameter : {static_cast<const CharParameterBase*>(&both.narrow),
                                               static_cast<const CharParameterBase*>(&both.wide)}) {
        // Too short and too long share one message and one record.
        for (std::int32_t code : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "code " << code);
            std::u16string message;
            ValidationMessageRecord record{};
            parameter->getEditValueValidationMessage(code, message, record);
            EXPECT_EQ(message, u"Exactly 1 character must be specified.");
            EXPECT_EQ(record, (ValidationMessageRecord{2, 6, 0}));
        }
        // Code 0 means that there is nothing to explain, so asking for its message is an invalid
        // argument like an unknown code.
        for (std::int32_t code : {0, 3, 5, 1001}) {
            SCOPED_TRACE(testing::Message() << "code " << code);
            std::u16string message;
            ValidationMessageRecord record{};
            EXPECT_TRUE(raises([&] { parameter->getEditValueValidationMessage(code, message, record); },
                               cat::MSG_InvalidArgument));
        }
    }
}

TEST(CharParameter, NarrowCharactersAreLatin1)
{
    Both both;
    EXPECT_EQ(both.narrow.wstringToEditValue(u"\u00e9", *both.narrowData, 0, true, caller), 0);
    EXPECT_EQ(both.narrowData->getChar(0), '\xe9');
    EXPECT_EQ(both.narrow.editValueToWString(*both.narrowData, 0), u"\u00e9");
    // Turning validation off does not help here: U+0101 has no single-byte form, so the conversion
    // raises an error instead of cutting or replacing, and the element keeps '\xe9'.
    EXPECT_TRUE(raises([&] { both.narrow.wstringToEditValue(u"\u0101", *both.narrowData, 0, false, caller); },
                       kvr::cat::MSG_InvalidSingleByteCharacters));
    EXPECT_EQ(both.narrowData->getChar(0), '\xe9');

    EXPECT_EQ(both.wide.wstringToEditValue(u"\u0101", *both.wideData, 0, true, caller), 0);
    EXPECT_EQ(both.wide.editValueToWString(*both.wideData, 0), u"\u0101");
}

TEST(CharParameter, CheckingRecasesOnlyWhatTheRuleChanges)
{
    const struct {
        char16_t stored;
        char16_t corrected;
    } cases[] = {{u'q', u'Q'}, {u'Q', u'Q'}, {u'5', u'5'}};
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        Both both(CharacterCaseProperty::UpperCase);
        // The stored character is set directly, past the case rule, and before the recorder
        // listens, so this change is not counted.
        both.narrowData->setChar(0, char(c.stored), silent);
        both.wideData->setWChar(0, c.stored, silent);
        kvr::test::ArrayChangeRecorder changes;
        changes.listen(*both.narrowData);
        changes.listen(*both.wideData);
        // Reading for an editor gives the recased character but writes nothing back; the change
        // count at the end would show it.
        EXPECT_EQ(both.narrow.editValueToWString(*both.narrowData, 0), std::u16string(1, c.corrected));
        EXPECT_EQ(both.wide.editValueToWString(*both.wideData, 0), std::u16string(1, c.corrected));
        both.narrow.checkValues(*both.narrowData, caller);
        both.wide.checkValues(*both.wideData, caller);
        EXPECT_EQ(both.narrowData->getChar(0), char(c.corrected));
        EXPECT_EQ(both.wideData->getWChar(0), c.corrected);
        // One recorder listens to both arrays, so 'q' to 'Q' makes two changes, one from each. 'Q'
        // and '5' are already right and must not cause a write.
        EXPECT_EQ(changes.size(), c.stored == c.corrected ? 0u : 2u);
    }
}

// Whoever is told of the new rule must already find the matching default, so the event for the
// default comes first.
TEST(CharParameter, ANewCaseRuleRecasesTheDefaultBeforeItIsReported)
{
    Both both(CharacterCaseProperty::KeepCase, 'a');
    ChangeEventRecorder narrowEvents;
    narrowEvents.listen(both.narrow);
    ChangeEventRecorder wideEvents;
    wideEvents.listen(both.wide);
    both.narrow.setCharacterCase(CharacterCaseProperty::UpperCase, caller);
    both.wide.setCharacterCase(CharacterCaseProperty::UpperCase, caller);
    EXPECT_EQ(both.narrow.getDefaultValue().toChar(false), 'A');
    EXPECT_EQ(both.wide.getDefaultValue().toWChar(false), u'A');
    const std::vector<std::u16string> expected = {u"default", u"characterCase"};
    EXPECT_EQ(narrowEvents.keys(), expected);
    EXPECT_EQ(wideEvents.keys(), expected);

    narrowEvents.records.clear();
    // The rule 7 is none of the named ones and is still reported. The default, 'A' until now, ends
    // as 'a' again, and its single event comes ahead of the two for the rules.
    both.narrow.setCharacterCase(7, caller);
    both.narrow.setCharacterCase(CharacterCaseProperty::KeepCase, caller);
    EXPECT_EQ(both.narrow.getDefaultValue().toChar(false), 'a');
    EXPECT_EQ(narrowEvents.keys(), (std::vector<std::u16string>{u"default", u"characterCase", u"characterCase"}));
}

TEST(CharParameter, StoredFormRoundTripsThroughTheCatalogue)
{
    const Both both(CharacterCaseProperty::LowerCase, 'k');
    for (const CharParameterBase* original : {static_cast<const CharParameterBase*>(&both.narrow),
                                              static_cast<const CharParameterBase*>(&both.wide)}) {
        const SmartPointer<Array> stored = original->toArray();
        // The case rule is the last entry and the default stands right before it.
        EXPECT_EQ(stored->getId(stored->getSize() - 1), u"characterCase");
        EXPECT_EQ(stored->getId(stored->getSize() - 2), u"default");
        // A default stored in upper case comes back under the stored rule.
        stored->remove(u"default", silent);
        // The replacement has to be of the type the parameter stores, a narrow or a wide
        // character; the class identifier tells which of the two is at hand.
        if (original->getUid() == CharParameter::uid)
            stored->addElement(std::make_unique<Char>('K'), u"default", silent);
        else
            stored->addWChar(u"default", u'K', silent);

        // The object is made from its class identifier alone, so it starts with the default ' '
        // and gets its settings from the array.
        const std::unique_ptr<kvr::Identifiable> made = createObject(original->getUid());
        ASSERT_NE(made, nullptr);
        auto& read = dynamic_cast<CharParameterBase&>(*made);
        EXPECT_EQ(read.getDefaultValue().toWChar(false), u' ');
        read.fromArray(*stored, false);
        EXPECT_EQ(read.getIdentifier(), u"Sign");
        EXPECT_EQ(read.getCharacterCase(), CharacterCaseProperty::LowerCase);
        EXPECT_EQ(read.getDefaultValue().toWChar(false), u'k');
        // A narrow parameter must come back with a narrow default, a wide one with a wide default;
        // comparing characters alone would not show a mix-up.
        EXPECT_EQ(read.getDefaultValue().getType(), original->getDefaultValue().getType());

        // The object still holds 'k' from the first reading. A missing entry must bring back the
        // blank rather than leave the old default in place.
        stored->remove(u"default", silent);
        read.fromArray(*stored, false);
        EXPECT_EQ(read.getDefaultValue().toWChar(false), u' ');

        // An invalid stored rule is no error; it is read as KeepCase.
        stored->setInt(u"characterCase", -1, silent);
        read.fromArray(*stored, false);
        EXPECT_EQ(read.getCharacterCase(), CharacterCaseProperty::KeepCase);
    }
}

} // namespace

/*
 * Checks which values may replace an element of a structured object once it is built. Each row of
 * a table gives a current value, a replacement and the expected outcome: accepted, passed to one
 * of the overridable hooks, or refused with a message. The values are made by functions that
 * receive the object, because a reference needs it as its base. Every row first runs through the
 * unchecked phases, being built and inside a bracket, and then makes the one set that counts.
 */
#include "kvr/base/custom/Structured.h"

#include "kvr/Translation.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/data/Char.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/data/Float.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/log/LogFileData.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Nil.h"
#include "kvr/base/data/Reference.h"
#include "kvr/base/data/ReferenceValue.h"
#include "kvr/base/data/Short.h"
#include "kvr/base/param/SimpleNameGenerator.h"
#include "kvr/base/data/StorableValue.h"
#include "kvr/base/data/WString.h"

#include "support/Raises.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace kvr::base;
using testsupport::raisedBy;
using testsupport::raises;

using kvr::test::silent;
using kvr::test::nobody;

// Names the hook that a set reached.
class Recording : public Structured {
public:
    // Stays empty as long as no hook ran, which the table test reads as accepted.
    std::string hook;

protected:
    // The overrides note their name and return, so the set goes on and the new value is stored. A
    // hook that raised would stop it.
    void onNestedArrayClassChange(std::uint32_t, const ValueType&, const std::u16string*, const kvr::Iid&) override
    {
        hook = "nested array class";
    }
    void onReferenceTypeChange(std::uint32_t, const ValueType&, const std::u16string*, const kvr::Iid&) override
    {
        hook = "reference type";
    }
    void onStorableClassChange(std::uint32_t, const ValueType&, const std::u16string*, const kvr::Iid&) override
    {
        hook = "storable class";
    }
    void onArrayReplacedByReference(std::uint32_t, const ValueType&, const std::u16string*, const kvr::Iid&) override
    {
        hook = "array by reference";
    }
    void onReferenceReplacedByArray(std::uint32_t, const ValueType&, const std::u16string*, const kvr::Iid&) override
    {
        hook = "reference by array";
    }
};

using MakeValue = std::function<std::unique_ptr<ValueType>(Structured&)>;

// The smart pointer takes over the new array, so callers pass a fresh one each time.
std::unique_ptr<ValueType> arrayOf(Array* array) { return std::make_unique<ArrayValue>(SmartPointer<Array>(array)); }

// A reference from the object to its element "c" (a Customizable) or "s" (a Structured).
MakeValue referenceTo(const char16_t* name)
{
    return [name](Structured& object) -> std::unique_ptr<ValueType> {
        Reference reference(&object);
        reference.setPath(ItemPath(name));
        // Resolves the path, so the reference is linked and the class of its target can be
        // compared. The element named must already be in the object.
        reference.getItem();
        return std::make_unique<ReferenceValue>(reference);
    };
}

template <class T, class... Args>
MakeValue value(Args... args)
{
    // Captures the arguments by copy, since the function is called after this one has returned,
    // and several times per row.
    return [=](Structured&) -> std::unique_ptr<ValueType> { return std::make_unique<T>(args...); };
}

struct ReplacementCase {
    const char* name;
    MakeValue current;
    // Called anew for each set, because a set takes the value over.
    MakeValue replacement;
    // "accepted", a hook's name, or the refusal's message id.
    std::string outcome;
};

TEST(Structured, ABuiltObjectKeepsItsStructure)
{
    // A fresh array at each call. For plain arrays even the same class leads to the hook, while a
    // Customizable replaced by a Customizable is accepted without it.
    const MakeValue plainArray = [](Structured&) { return arrayOf(new Array); };
    const MakeValue customizable = [](Structured&) { return arrayOf(new Customizable); };
    const MakeValue structured = [](Structured&) { return arrayOf(new Structured); };
    const MakeValue logFile = [](Structured&) -> std::unique_ptr<ValueType> {
        return std::make_unique<StorableValue>(SmartPointer<Storable>(new LogFileData));
    };
    const MakeValue nameGenerator = [](Structured&) -> std::unique_ptr<ValueType> {
        return std::make_unique<StorableValue>(SmartPointer<Storable>(new SimpleNameGenerator));
    };
    // Refusals are compared as the text of their message id, so that one string column can hold
    // all three kinds of outcome.
    const std::string typesDoNotMatch = std::to_string(cat::MSG_TypesDoNotMatch.id);
    const std::string quantitiesDoNotMatch = std::to_string(cat::MSG_QuantitiesDoNotMatch.id);

    const ReplacementCase cases[] = {
        {"int by int", value<Int>(1), value<Int>(2), "accepted"},
        {"int by text", value<Int>(1), value<WString>(u"2"), typesDoNotMatch},
        {"length by length", value<Double>(1.0, 1), value<Double>(2.0, 1), "accepted"},
        {"length by positive length", value<Double>(1.0, 1), value<Double>(2.0, 8), quantitiesDoNotMatch},
        {"int by nil", value<Int>(1), value<Nil>(), "accepted"},
        {"nil by text", value<Nil>(), value<WString>(u"x"), "accepted"},
        {"short by short", value<Short>(1), value<Short>(2), "accepted"},
        {"short by int", value<Short>(1), value<Int>(2), typesDoNotMatch},
        {"char by char", value<Char>('a'), value<Char>('b'), "accepted"},
        {"float by float", value<Float>(1.0f), value<Float>(2.0f), "accepted"},
        {"plain array by plain array", plainArray, plainArray, "nested array class"},
        {"settings by settings", customizable, customizable, "accepted"},
        {"settings by structured settings", customizable, structured, "nested array class"},
        {"stored object by one of its class", logFile, logFile, "accepted"},
        {"stored object by one of another class", logFile, nameGenerator, "storable class"},
        {"reference by one to the same class", referenceTo(u"c"), referenceTo(u"c"), "accepted"},
        {"reference by one to another class", referenceTo(u"c"), referenceTo(u"s"), "reference type"},
        {"settings by a reference to their class", customizable, referenceTo(u"c"), "accepted"},
        {"settings by a reference to another class", customizable, referenceTo(u"s"), "array by reference"},
        {"reference by settings of its class", referenceTo(u"c"), customizable, "accepted"},
        {"reference by settings of another class", referenceTo(u"c"), structured, "reference by array"},
        {"reference by text", referenceTo(u"c"), value<WString>(u"x"), typesDoNotMatch},
    };
    for (const ReplacementCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A new object per row, so neither the hook's name nor the built state carries over to the
        // next.
        const SmartPointer<Recording> object(new Recording);
        // Targets for the reference rows. They have to be there before the current value is made,
        // which may refer to them.
        object->addArray(u"c", SmartPointer<Array>(new Customizable), silent);
        object->addArray(u"s", SmartPointer<Array>(new Structured), silent);
        object->addElement(row.current(*object), u"x", silent);

        // Being built, or inside a bracket, every set is accepted.
        object->setValue(u"x", row.replacement(*object), silent);
        object->markChanged();
        // The same kind of set that is refused below for some rows passes inside the bracket,
        // although the object is built by now.
        object->beginModification();
        object->setValue(u"x", row.replacement(*object), nobody);
        // Puts the current value back. Without it the decisive set would replace the replacement
        // by its own kind, and a row such as "int by text" would be accepted.
        object->setValue(u"x", row.current(*object), nobody);
        object->endModification(true);
        EXPECT_EQ(object->hook, "");

        object->hook.clear();
        // The set under test, outside any bracket. The result is empty if nothing was raised.
        const auto refusal = raisedBy([&] { object->setValue(u"x", row.replacement(*object), nobody); });
        // A refusal is looked at first, then the hook: "int by text" gives the message id, "plain
        // array by plain array" the hook's name, and "int by int" leaves both empty.
        const std::string outcome =
            refusal ? std::to_string(refusal->getMessageEntry()->id) : object->hook.empty() ? "accepted" : object->hook;
        EXPECT_EQ(outcome, row.outcome);
        if (refusal) {
            EXPECT_EQ(refusal->getClassEntry(), &cat::CLS_Structured);
            // A refused set must leave the old value in place, so the type is still that of the
            // current one.
            EXPECT_EQ(object->getType(u"x"), row.current(*object)->getType()) << "the value stays";
        } else {
            // Holds for the hook rows too: after "array by reference" the element is a reference.
            EXPECT_EQ(object->getType(u"x"), row.replacement(*object)->getType());
        }
    }
}

TEST(Structured, CopiesKeepTheirClass)
{
    const SmartPointer<Structured> object(new Structured);
    object->addInt(u"n", 1, silent);
    // Marks the source only. The copy is not marked itself, so a refusal on it shows that the
    // built state came along with the copy.
    object->markChanged();
    const SmartPointer<Array> copy = object->cloneWithReferences(false, false);
    EXPECT_EQ(copy->getUid(), Structured::uid);
    EXPECT_TRUE(
        raises([&] { copy->setValue(u"n", std::make_unique<WString>(u"1"), nobody); }, cat::MSG_TypesDoNotMatch))
        << "the copy is built, so checked";
}

} // namespace

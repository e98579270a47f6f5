// The value interface: type ids and names, comparison codes, copies, quantity ids,
// text forms of the scalars, nil, and the base behaviour of the interface.

#include "support/ValueTestSupport.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/data/Bool.h"
#include "kvr/base/data/Char.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/data/Float.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/Long.h"
#include "kvr/base/data/Nil.h"
#include "kvr/base/data/Short.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/data/String.h"
#include "kvr/base/data/TypeInfo.h"
#include "kvr/base/data/UChar.h"
#include "kvr/base/data/UInt.h"
#include "kvr/base/data/ULong.h"
#include "kvr/base/data/ValueEnum.h"
#include "kvr/base/data/ValueTypeFactory.h"
#include "kvr/base/data/WChar.h"
#include "kvr/base/data/WString.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

using namespace kvr::base;
using namespace valuetest;

TEST(ValueEnum, NamesAndIdsBothWays)
{
    // The ids rise in steps of ten with 61 left out, so an id cannot be computed from a position
    // in the list. The loop over unknown ids below tries that gap, a number between two ids, one
    // past the last id, and values out of range.
    const std::pair<ValueTypeId, const char16_t*> table[] = {
        {0, u"None"},      {1, u"Nil"},       {11, u"Bool"},      {21, u"Char"},    {31, u"UChar"},
        {41, u"WChar"},    {51, u"Short"},    {71, u"Long"},      {81, u"ULong"},   {91, u"Float"},
        {101, u"Int"},     {111, u"UInt"},    {121, u"Double"},   {131, u"String"}, {141, u"WString"},
        {151, u"Array"},   {161, u"Storable"}, {171, u"Reference"},
    };
    for (const auto& [id, name] : table) {
        EXPECT_EQ(std::u16string(ValueEnum::getTypeName(id)), name) << id;
        EXPECT_EQ(ValueEnum::getType(name, true), id) << id;
    }
    for (ValueTypeId unknown : {61, 2, 172, -1, 1000}) {
        expectRaised(raisedBy([&] { ValueEnum::getTypeName(unknown); }), cat::MSG_UnknownType, "FNC_getTypeName",
                     "CLS_ValueEnum");
    }
    // The second argument asks for an exact match of letter case. With false, "int" finds Int;
    // with true, the same text is refused as unknown in the loop below.
    EXPECT_EQ(ValueEnum::getType(u"int", false), ValueTypeIds::Int);
    EXPECT_EQ(ValueEnum::getType(u"WSTRING", false), ValueTypeIds::WString);
    // The cast is needed because the elements of the braced list must all deduce to one pointer
    // type, and a plain nullptr would not. A null name is expected to raise like any unknown one.
    for (const char16_t* unknown : {u"int", u"", u"Integer", static_cast<const char16_t*>(nullptr)}) {
        expectRaised(raisedBy([&] { ValueEnum::getType(unknown, true); }), cat::MSG_UnknownTypeName, "FNC_getType",
                     "CLS_ValueEnum");
    }
}

// The sign of the expected code gives the order and its size tells what decided it: 1 for the type
// id, 2 for the value, 3 for the quantity id. 0 means equal. Pointers to the base let one table
// mix value classes.
struct CompareCase {
    std::shared_ptr<const ValueType> a;
    std::shared_ptr<const ValueType> b;
    int expected;
};

// The arguments are taken by value so that string literals decay to pointers before they are
// passed on to the constructor.
template <class V, class... Args>
std::shared_ptr<const ValueType> make(Args... args)
{
    return std::make_shared<V>(args...);
}

TEST(ValueComparison, CodesOfEveryValueClass)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A difference in quantity id wins over the number: 9 with id 1 against 5 with id 2 gives -3,
    // although 9 is greater. In the row with 0xFFFF the id reads as -1, which is below 1, so that
    // is -3 as well.
    const CompareCase cases[] = {
        // quantity ids first, then numbers
        {make<Int>(5, 1), make<Int>(5, 2), -3},
        {make<Int>(5, 2), make<Int>(5, 1), 3},
        {make<Int>(9, 1), make<Int>(5, 2), -3},
        {make<Int>(5, 1), make<Int>(5, 1), 0},
        {make<Int>(-1), make<Int>(1), -2},
        {make<Double>(1.0, 0xFFFF), make<Double>(1.0, 1), -3}, // ids compare as signed 16-bit numbers
        // numbers by the signedness of their class
        {make<UInt>(4294967295u), make<UInt>(1u), 2},
        {make<UChar>(200), make<UChar>(100), 2},
        {make<Short>(-2), make<Short>(3), -2},
        {make<Long>(-7), make<Long>(-7), 0},
        {make<ULong>(0u), make<ULong>(4000000000u), -2},
        {make<Float>(-0.5f), make<Float>(0.25f), -2},
        // a NaN on either side gives +2
        {make<Double>(nan), make<Double>(1.0), 2},
        {make<Double>(1.0), make<Double>(nan), 2},
        {make<Double>(nan), make<Double>(nan), 2},
        {make<Double>(-0.0), make<Double>(0.0), 0},
        // bools, and characters signed (Char) or unsigned (WChar)
        {make<Bool>(false), make<Bool>(true), -2},
        {make<Bool>(true), make<Bool>(true), 0},
        {make<Char>(static_cast<char>(-1)), make<Char>('A'), -2},
        {make<WChar>(char16_t(0xFFFF)), make<WChar>(u'A'), 2},
        // texts by unsigned code units, a prefix first
        {make<String>("abc"), make<String>("abd"), -2},
        {make<String>("ab"), make<String>("abc"), -2},
        {make<String>("b"), make<String>("abc"), 2},
        {make<String>("\xE9"), make<String>("z"), 2},
        {make<String>("same"), make<String>("same"), 0},
        {make<WString>(u"\u0100"), make<WString>(u"\u00FF"), 2},
        {make<WString>(u""), make<WString>(u"a"), -2},
        // all nils are equal
        {make<Nil>(), make<Nil>(), 0},
        // values of different types order by type id
        {make<Bool>(true), make<Int>(0), -1},
        {make<Int>(0), make<Bool>(true), 1},
        {make<Nil>(), make<Double>(nan), -1},
        {make<WString>(u"1"), make<String>("1"), 1},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(typeName(c.a->getType()) + " " + kvr::StringConverter::toUtf8(c.a->toWString()) + " vs " +
                     typeName(c.b->getType()) + " " + kvr::StringConverter::toUtf8(c.b->toWString()));
        // compareAny is the call for values whose types may differ, as the last rows do. The plain
        // compare throws for those, as the next test shows.
        EXPECT_EQ(c.a->compareAny(*c.b), c.expected);
    }
}

TEST(ValueComparison, AValueOfAnotherClassIsABrokenInvariant)
{
    // Int and Long hold the same number here, yet compare neither converts nor falls back to the
    // order of type ids. It requires an argument of its own class, and a caller who cannot promise
    // that has to use compareAny.
    EXPECT_THROW(Int(1).compare(Long(1)), kvr::FatalException);
    EXPECT_THROW(Int(1).compare(Bool(true)), kvr::FatalException);
    EXPECT_THROW(String("a").compare(WString(u"a")), kvr::FatalException);
    EXPECT_THROW(Nil().compare(Int(0)), kvr::FatalException);
}

// Every class the factory makes: its default, its copies and its quantity behaviour.
TEST(ValueCopies, CloneDuplicateAndNewInstanceOfEveryScalarAndText)
{
    const ValueTypeId types[] = {ValueTypeIds::Nil,   ValueTypeIds::Bool,  ValueTypeIds::Char,   ValueTypeIds::UChar,
                                 ValueTypeIds::WChar, ValueTypeIds::Short, ValueTypeIds::Long,   ValueTypeIds::ULong,
                                 ValueTypeIds::Float, ValueTypeIds::Int,   ValueTypeIds::UInt,   ValueTypeIds::Double,
                                 ValueTypeIds::String, ValueTypeIds::WString};
    for (ValueTypeId type : types) {
        SCOPED_TRACE(typeName(type));
        std::unique_ptr<ValueType> value = ValueTypeFactory::make(type);
        EXPECT_EQ(value->getType(), type);
        EXPECT_EQ(std::u16string(value->getTypeName()), ValueEnum::getTypeName(type));
        EXPECT_EQ(value->getFlags(), ValueType::defaultFlags);
        // Changed from the default so that the two kinds of copy can be told apart: clone has to
        // carry the 5 along, while newInstance further down has to start again with defaultFlags.
        value->setFlags(5);
        // Only quantifiable values get a number and an id, because setQuantityId raises on the
        // others. It returns the id that was set before, which is 0 for a value fresh from the
        // factory.
        if (value->isQuantifiable()) {
            value->fromInt(7, false);
            EXPECT_EQ(value->setQuantityId(9), 0);
        }

        // These classes are expected to give the same result for a deep and a shallow copy.
        for (bool deep : {false, true}) {
            SCOPED_TRACE(std::string("deep ") + (deep ? "true" : "false"));
            std::unique_ptr<ValueType> copy = value->clone(deep);
            EXPECT_NE(copy.get(), value.get());
            EXPECT_EQ(copy->getType(), type);
            EXPECT_EQ(copy->getFlags(), 5);
            EXPECT_EQ(copy->getQuantityId(), value->getQuantityId());
            // For numbers compare looks at the quantity id as well as the value, and it throws if
            // the classes differ, so 0 covers all three.
            EXPECT_EQ(copy->compare(*value), 0);
        }

        // newInstance takes over the class alone. The 7, the quantity id 9 and the flags 5 set
        // above must not show up in the result, which has to equal a value newly made by the
        // factory.
        std::unique_ptr<ValueType> fresh = value->newInstance();
        EXPECT_EQ(fresh->getType(), type);
        EXPECT_EQ(fresh->getFlags(), ValueType::defaultFlags);
        EXPECT_EQ(fresh->getQuantityId(), 0);
        EXPECT_EQ(fresh->compare(*ValueTypeFactory::make(type)), 0);
        EXPECT_EQ(fresh->getUid(), 0u);
        EXPECT_FALSE(fresh->needsElementNode());
    }
    EXPECT_EQ(ValueTypeFactory::make(ValueTypeIds::Char)->toChar(false), ' ');
    EXPECT_EQ(ValueTypeFactory::make(ValueTypeIds::WChar)->toWChar(false), u' ');
    EXPECT_FALSE(ValueTypeFactory::make(ValueTypeIds::Bool)->toBool(false));
}

TEST(ValueCopies, ACopyOfAnotherTypeIsRefused)
{
    // Copies itself as an Int: the clone check must catch it.
    class BrokenLong : public Long {
    public:
        std::unique_ptr<ValueType> duplicate() const override { return std::make_unique<Int>(getValue()); }
    };
    BrokenLong broken;
    for (bool deep : {false, true}) {
        // The error carries the class ValueType, so the check sits in the base's clone, which
        // looks at the type of what duplicate returned. A value class that overrides duplicate
        // with the wrong type is caught there, for deep and shallow copies alike.
        expectRaised(raisedBy([&] { broken.clone(deep); }), cat::MSG_CloneNotImplemented, "FNC_clone", "CLS_ValueType");
    }
}

TEST(QuantityIds, CarriedByNumbersOnlyAndNeverChangedByConversions)
{
    Int value(5, 3);
    EXPECT_TRUE(value.isQuantifiable());
    // The setter returns the id it replaces, here the 3 from the constructor.
    EXPECT_EQ(value.setQuantityId(7), 3);
    EXPECT_EQ(value.getQuantityId(), 7);
    // The three conversions replace the number, 2, then 12, then 13, and leave the id at 7. An id
    // is therefore not reset by giving the value new content; it takes setQuantityId to change it.
    value.fromDouble(2.0, false);
    value.fromString("12", false);
    value.fromWString(u"13", false);
    EXPECT_EQ(value.toInt(false), 13);
    EXPECT_EQ(value.getQuantityId(), 7);
    // 2.5 is refused for its fraction. The failed call must leave the id alone too.
    EXPECT_TRUE(raisedBy([&] { value.fromDouble(2.5, false); }));
    EXPECT_EQ(value.getQuantityId(), 7);

    // A TypeInfo is the pair of type id and quantity id, so two Ints with different quantities do
    // not have equal type infos.
    EXPECT_EQ(value.getTypeInfo(), TypeInfo(ValueTypeIds::Int, 7));
    EXPECT_FALSE(value.getTypeInfo() == TypeInfo(ValueTypeIds::Int, 6));

    for (ValueTypeId type : {ValueTypeIds::Nil, ValueTypeIds::Bool, ValueTypeIds::Char, ValueTypeIds::WChar,
                             ValueTypeIds::String, ValueTypeIds::WString}) {
        SCOPED_TRACE(typeName(type));
        std::unique_ptr<ValueType> plain = ValueTypeFactory::make(type);
        EXPECT_FALSE(plain->isQuantifiable());
        EXPECT_EQ(plain->getQuantityId(), 0);
        // Setting an id on a plain value raises instead of being ignored, so code that handles
        // mixed values has to ask isQuantifiable first, as the copy test above does.
        expectRaised(raisedBy([&] { plain->setQuantityId(1); }), cat::MSG_ValueNotQuantifiable, "FNC_setQuantityId",
                     "CLS_ValueType");
        EXPECT_EQ(plain->getTypeInfo(), TypeInfo(type, 0));
    }
}

struct TextCase {
    std::shared_ptr<ValueType> value;
    std::string text; // toString; toWString is its widened form
};

TEST(ScalarText, EachClassWritesAndReadsBackItsTextForm)
{
    // The rows include limits of their classes, such as -32768 for Short and 4294967295 for ULong.
    // 0.1 has no exact binary form: its text shows the stored number with 40 decimals, the last
    // one rounded, whereas 2.5 is exact and gets no trailing zeros.
    const TextCase cases[] = {
        {std::make_shared<Bool>(true), "true"},
        {std::make_shared<Bool>(false), "false"},
        {std::make_shared<Char>('A'), "A"},
        {std::make_shared<WChar>(u'z'), "z"},
        {std::make_shared<UChar>(255), "255"},
        {std::make_shared<Short>(-32768), "-32768"},
        {std::make_shared<Int>(-5), "-5"},
        {std::make_shared<UInt>(4000000000u), "4000000000"},
        {std::make_shared<Long>(2147483647), "2147483647"},
        {std::make_shared<ULong>(4294967295u), "4294967295"},
        {std::make_shared<Double>(2.5), "2.5"},
        {std::make_shared<Double>(0.1), "0.1000000000000000055511151231257827021182"},
        {std::make_shared<Float>(0.5f), "0.5"},
        {std::make_shared<Double>(std::numeric_limits<double>::infinity()), "1.#INF"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value->toString(), c.text);
        EXPECT_EQ(c.value->toWString(), kvr::StringConverter::toWString(c.text));

        // Reading starts from a new instance with the class's default, not from a copy of the
        // value, so for a row such as -5 a match can come only from the parsed text. The wide form
        // gets an instance of its own for the same reason.
        std::unique_ptr<ValueType> narrow = c.value->newInstance();
        narrow->fromString(c.text.c_str(), false);
        EXPECT_EQ(narrow->compare(*c.value), 0);
        std::unique_ptr<ValueType> wide = c.value->newInstance();
        wide->fromWString(kvr::StringConverter::toWString(c.text).c_str(), false);
        EXPECT_EQ(wide->compare(*c.value), 0);
    }
}

TEST(ScalarText, RefusedTextRaisesCanNotConvertWithTheConvertersReason)
{
    // A refusal has two levels: the raised exception names the value class and says that it cannot
    // convert, and its cause is the converter's exception with the precise reason. valueClass
    // checks the first, converterMessage the second.
    struct Refusal {
        std::shared_ptr<ValueType> value;
        const char* text;
        const char* valueClass;
        int converterMessage; // id in the core catalogue
    };
    const Refusal refusals[] = {
        {std::make_shared<Bool>(), "maybe", "CLS_Bool", 10},   // not a boolean
        {std::make_shared<Int>(), "4x", "CLS_Int", 15},        // wrong format
        {std::make_shared<Int>(), "", "CLS_Int", 11},          // empty
        {std::make_shared<UChar>(), "256", "CLS_UChar", 6},    // too big
        {std::make_shared<Short>(), "2.5", "CLS_Short", 5},    // decimals
        {std::make_shared<Double>(), "3,5", "CLS_Double", 15}, // only the decimal point
        {std::make_shared<Char>(), "ab", "CLS_Char", 12},      // too long
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.text);
        // Remembered to show that a refused text leaves the value as it was.
        const std::string before = r.value->toString();
        const auto e = raisedBy([&] { r.value->fromString(r.text, false); });
        expectRaised(e, cat::MSG_CanNotConvert, "FNC_fromString", r.valueClass);
        // Stops the test here if there is no cause, because the next line dereferences it.
        ASSERT_TRUE(e && e->getCause());
        EXPECT_EQ(e->getCause()->getMessageEntry()->id, r.converterMessage);
        EXPECT_EQ(r.value->toString(), before);
        const auto wide =
            raisedBy([&] { r.value->fromWString(kvr::StringConverter::toWString(r.text).c_str(), false); });
        expectRaised(wide, cat::MSG_CanNotConvert, "FNC_fromWString", r.valueClass);
        // Has to come last in the loop: a tolerant read does change the value, so the comparison
        // with the earlier text would no longer hold.
        r.value->fromString(r.text, true); // tolerant: nothing raised
    }
    // Starts as true so that the false afterwards shows that the tolerant read stored a result and
    // did not just skip the text.
    Bool b(true);
    b.fromString("maybe", true);
    EXPECT_FALSE(b.getValue());
    Int i;
    i.fromString("4x", true);
    // The digits before the first unusable character are kept: "4x" gives 4.
    EXPECT_EQ(i.getValue(), 4);
}

TEST(NilValue, ReadsAsZeroAcceptsOnlyZerosAndTheWordNil)
{
    Nil nil;
    for (ValueTypeId target : {ValueTypeIds::Bool, ValueTypeIds::Char, ValueTypeIds::UChar, ValueTypeIds::WChar,
                               ValueTypeIds::Short, ValueTypeIds::Int, ValueTypeIds::UInt, ValueTypeIds::Long,
                               ValueTypeIds::ULong, ValueTypeIds::Float, ValueTypeIds::Double}) {
        EXPECT_EQ(readAs(nil, target, false), 0) << typeName(target);
    }
    EXPECT_EQ(nil.toString(), "nil");
    EXPECT_EQ(nil.toWString(), u"nil");

    // Zero is accepted in every form tried here, including negative zero, which compares equal to
    // 0. For a character it is the code that counts: the character with code 0 passes, while '0'
    // has code 48 and is refused below.
    nil.fromInt(0, false);
    nil.fromBool(false, false);
    nil.fromDouble(-0.0, false);
    nil.fromChar(0, false);
    expectRaised(raisedBy([&] { nil.fromInt(5, false); }), cat::MSG_CanNotConvert, "FNC_fromInt", "CLS_Nil");
    expectRaised(raisedBy([&] { nil.fromChar('0', false); }), cat::MSG_CanNotConvert, "FNC_fromChar", "CLS_Nil");
    // A NaN is not equal to 0, so it counts as a value that nil would lose.
    expectRaised(raisedBy([&] { nil.fromDouble(std::nan(""), false); }), cat::MSG_CanNotConvert, "FNC_fromDouble",
                 "CLS_Nil");
    // With the tolerant flag nil accepts what it refuses otherwise. There is nothing to store, so
    // it is still equal to any other nil at the end of the test.
    nil.fromInt(5, true);
    nil.fromWChar(u'x', true);

    nil.fromString("NIL", false);
    nil.fromWString(u"Nil", false);
    // Texts are refused with a message of their own, not with the general one that numbers get.
    // The word is matched without regard to letter case, and an empty text does not count as nil.
    expectRaised(raisedBy([&] { nil.fromString("null", false); }), cat::MSG_StringDoesNotContainNil, "FNC_fromString",
                 "CLS_Nil");
    expectRaised(raisedBy([&] { nil.fromWString(u"", false); }), cat::MSG_StringDoesNotContainNil, "FNC_fromWString",
                 "CLS_Nil");
    nil.fromString("null", true);
    EXPECT_EQ(nil.compare(Nil()), 0);
}

TEST(ValueInterface, DefaultsOfTheBase)
{
    BareValue value;
    EXPECT_EQ(std::u16string(value.getTypeName()), u"None");
    // The calls capture the value by reference, so it has to be declared before the table and
    // outlive it.
    struct Expected {
        const char* function;
        std::function<void()> call;
    };
    // Every call passes true for tolerance and is still refused: the flag loosens the rules of a
    // conversion but does not supply one that the class lacks. The expected names show which base
    // function raised.
    const Expected refusals[] = {
        {"FNC_toBool", [&] { value.toBool(true); }},     {"FNC_toChar", [&] { value.toChar(true); }},
        {"FNC_toUChar", [&] { value.toUChar(true); }},   {"FNC_toWChar", [&] { value.toWChar(true); }},
        {"FNC_toShort", [&] { value.toShort(true); }},   {"FNC_toULong", [&] { value.toULong(true); }},
        {"FNC_toInt", [&] { value.toInt(true); }},       {"FNC_toUInt", [&] { value.toUInt(true); }},
        {"FNC_toLong", [&] { value.toLong(true); }},     {"FNC_toDouble", [&] { value.toDouble(true); }},
        {"FNC_toFloat", [&] { value.toFloat(true); }},   {"FNC_toArray", [&] { value.toArray(true); }},
        {"FNC_fromBool", [&] { value.fromBool(true, true); }},
        {"FNC_fromChar", [&] { value.fromChar('a', true); }},
        {"FNC_fromShort", [&] { value.fromShort(1, true); }},
        {"FNC_fromULong", [&] { value.fromULong(1, true); }},
        {"FNC_fromInt", [&] { value.fromInt(1, true); }},
        {"FNC_fromLong", [&] { value.fromLong(1, true); }},
        {"FNC_fromDouble", [&] { value.fromDouble(1, true); }},
        {"FNC_fromFloat", [&] { value.fromFloat(1, true); }},
        {"FNC_fromUChar", [&] { value.fromUChar(1, true); }},
        {"FNC_fromUInt", [&] { value.fromUInt(1, true); }},
        {"FNC_fromWChar", [&] { value.fromWChar(u'a', true); }},
        {"FNC_fromArray", [&] { value.fromArray(makeSmartPointer<Array>(), true); }},
    };
    for (const Expected& e : refusals) {
        SCOPED_TRACE(e.function);
        expectRaised(raisedBy(e.call), cat::MSG_CanNotConvert, e.function, "CLS_ValueType");
    }
    expectRaised(raisedBy([&] { value.getStorable(); }), cat::MSG_ValueDoesNotContainStorable, "FNC_getStorable",
                 "CLS_ValueType");
    expectRaised(raisedBy([&] { value.setStorable(nullptr); }), cat::MSG_ValueCanNotHoldStorables, "FNC_setStorable",
                 "CLS_ValueType");
    expectRaised(raisedBy([&] { value.getReference(); }), cat::MSG_ValueDoesNotContainReference, "FNC_getReference",
                 "CLS_ValueType");
    // Unlike the accessors for storables and references above, the two backward pointer functions
    // do not raise on a value that holds no pointer. They return false, so callers can try them on
    // any value.
    EXPECT_FALSE(value.setBackwardPointer(nullptr));
    EXPECT_FALSE(value.replaceBackwardPointer(nullptr, nullptr));
    EXPECT_EQ(value.getUid(), 0u);
}

} // namespace

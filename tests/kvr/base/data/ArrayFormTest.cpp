// The array forms of the plain values, and the value that holds an array.

#include "support/ValueTestSupport.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/data/Values.h"
#include "kvr/base/data/ValueTypeFactory.h"
#include "support/Originators.h"

#include <memory>

namespace {

using namespace kvr::base;
using namespace valuetest;

using kvr::test::silent;

// Stores a duplicate of each value, so the array owns its elements and the shared originals can be
// used again. The elements get no identifiers, and an empty list gives an empty array.
SmartPointer<Array> valueArrayOf(std::initializer_list<std::shared_ptr<const ValueType>> values)
{
    auto array = makeSmartPointer<Array>();
    for (const auto& value : values)
        array->addElement(value->duplicate(), silent);
    return array;
}

// Returns a shared pointer because an initializer_list hands out its elements as const: a
// unique_ptr could not be taken out of it, while a shared one can be copied.
template <class V, class... Args>
std::shared_ptr<const ValueType> val(Args... args)
{
    return std::make_shared<V>(args...);
}

TEST(ArrayForm, EveryPlainValueMakesAOneElementArrayAndReadsItBack)
{
    // The number after the value is its quantity id. It varies from type to type so that a lost or
    // fixed quantity would be noticed; values built without one are compared as they are.
    const std::shared_ptr<const ValueType> values[] = {
        val<Nil>(),          val<Bool>(true),      val<Char>('c'),       val<WChar>(u'\u20AC'),
        val<UChar>(200, 4),  val<Short>(-3, 1),    val<Int>(-7, 2),      val<UInt>(7u, 3),
        val<Long>(-1, 5),    val<ULong>(9u, 6),    val<Float>(0.5f, 7),  val<Double>(2.5, 1),
        val<String>("\xE9"), val<WString>(u"w\u0100"),
    };
    for (const auto& value : values) {
        SCOPED_TRACE(typeName(value->getType()));
        const SmartPointer<Array> array = value->toArray(false);
        ASSERT_EQ(array->getSize(), 1u);
        EXPECT_FALSE(array->hasId(0));
        EXPECT_EQ(array->getType(0), value->getType());
        EXPECT_EQ(array->getQuantityId(0), value->getQuantityId());
        EXPECT_EQ(array->getFlags(0), ValueType::defaultFlags);
        EXPECT_EQ(array->getValue(0)->compare(*value), 0);

        // An element of the value's own type needs no conversion, so both settings must give the
        // same result.
        for (bool force : {false, true}) {
            SCOPED_TRACE(std::string("force ") + (force ? "true" : "false"));
            // Starts from a fresh value of the same type rather than a copy, which would compare
            // equal even if fromArray did nothing.
            std::unique_ptr<ValueType> back = value->newInstance();
            back->fromArray(array, force);
            EXPECT_EQ(back->compare(*value), 0);
            EXPECT_EQ(back->getQuantityId(), value->getQuantityId());
        }
    }
}

TEST(ArrayForm, WithoutForceOnlyOneElementOfTheOwnTypeIsAccepted)
{
    const std::shared_ptr<const ValueType> values[] = {val<Nil>(),      val<Bool>(true),      val<Char>('c'),
                                                       val<Int>(5, 2),  val<Double>(2.5, 1), val<String>("s"),
                                                       val<WString>(u"w")};
    for (const auto& value : values) {
        SCOPED_TRACE(typeName(value->getType()));
        // Three ways to miss the accepted shape: no element, two elements of the right type, and
        // one of another type. For the values listed the last is UInt 1; the Int branch keeps the
        // types different if a UInt is added to the list.
        const SmartPointer<Array> wrongShapes[] = {
            valueArrayOf({}),
            valueArrayOf({value, value}),
            valueArrayOf({value->getType() == ValueTypeIds::UInt ? val<Int>(1) : val<UInt>(1u)}),
        };
        for (const SmartPointer<Array>& array : wrongShapes) {
            // The target starts equal to the value, so the checks after the exception show that a
            // refused array leaves both value and quantity untouched.
            std::unique_ptr<ValueType> target = value->duplicate();
            expectRaised(raisedBy([&] { target->fromArray(array, false); }), cat::MSG_CanNotConvert, "FNC_fromArray",
                         "CLS_" + typeName(value->getType()));
            EXPECT_EQ(target->compare(*value), 0);
            EXPECT_EQ(target->getQuantityId(), value->getQuantityId());
        }
    }
}

TEST(ArrayForm, WithForceTheArrayConvertsElementZero)
{
    // An empty array resets the value, quantity id included.
    Char c('x');
    // The reset value of a Char is a space, not the null character.
    c.fromArray(valueArrayOf({}), true);
    EXPECT_EQ(c.getValue(), ' ');
    Double d(1.5, 4);
    d.fromArray(valueArrayOf({}), true);
    EXPECT_EQ(d.getValue(), 0.0);
    EXPECT_EQ(d.getQuantityId(), 0);
    String s("text");
    s.fromArray(valueArrayOf({}), true);
    EXPECT_EQ(s.getText(), "");

    // Another type is converted by the array's own rules; element 0 of several.
    Bool b(false);
    expectRaised(raisedBy([&] { b.fromArray(valueArrayOf({val<Int>(1)}), false); }), cat::MSG_CanNotConvert,
                 "FNC_fromArray", "CLS_Bool");
    // The same array that was refused a moment ago is accepted with force, and Int 1 becomes true.
    b.fromArray(valueArrayOf({val<Int>(1)}), true);
    EXPECT_TRUE(b.getValue());
    Int i;
    // Element 0 supplies both parts: 3.0 becomes 3 and its quantity 9 comes along. The 5 at index
    // 1 is ignored.
    i.fromArray(valueArrayOf({val<Double>(3.0, 9), val<Int>(5)}), true);
    EXPECT_EQ(i.getValue(), 3);
    EXPECT_EQ(i.getQuantityId(), 9);
    WString w;
    w.fromArray(valueArrayOf({val<Int>(5), val<Int>(6)}), true);
    EXPECT_EQ(w.getText(), u"5");
    Nil nil;
    // The forced call passes if it does not raise, as a Nil has no content to compare. Without
    // force the Int element is refused.
    nil.fromArray(valueArrayOf({val<Int>(5)}), true);
    expectRaised(raisedBy([&] { nil.fromArray(valueArrayOf({val<Int>(5)}), false); }), cat::MSG_CanNotConvert,
                 "FNC_fromArray", "CLS_Nil");
}

TEST(ArrayValue, ReadsElementZeroOfTheRightShapeOrForced)
{
    ArrayValue one(valueArrayOf({val<Int>(5)}));
    EXPECT_EQ(one.toInt(false), 5);
    EXPECT_EQ(one.toString(), "5");
    // One element is not enough without force: its type must match too, and this one is an Int,
    // not a Double.
    expectRaised(raisedBy([&] { one.toDouble(false); }), cat::MSG_CanNotConvert, "FNC_toDouble", "CLS_ArrayValue");
    EXPECT_EQ(one.toDouble(true), 5.0);

    ArrayValue two(valueArrayOf({val<Int>(5), val<Int>(6)}));
    expectRaised(raisedBy([&] { two.toInt(false); }), cat::MSG_CanNotConvert, "FNC_toInt", "CLS_ArrayValue");
    EXPECT_EQ(two.toInt(true), 5);
    // Text needs neither force nor a single element: toWString() formats element 0 and leaves out
    // the 6.
    EXPECT_EQ(two.toWString(), u"5");

    ArrayValue empty;
    // With nothing to read, a forced read gives the zero value of the type asked for. Text comes
    // out empty, and an unforced read raises.
    EXPECT_EQ(empty.toInt(true), 0);
    EXPECT_FALSE(empty.toBool(true));
    EXPECT_EQ(empty.toString(), "");
    EXPECT_EQ(empty.toWString(), u"");
    expectRaised(raisedBy([&] { empty.toChar(false); }), cat::MSG_CanNotConvert, "FNC_toChar", "CLS_ArrayValue");
}

TEST(ArrayValue, WritingAScalarOrTextReplacesTheWholeArray)
{
    auto array = makeSmartPointer<Array>();
    // Builds "a" to "e" with the numbers 0 to 4. The cast is needed because adding n promotes the
    // character to int.
    for (int n = 0; n < 5; ++n)
        array->addInt(std::u16string(1, char16_t(u'a' + n)), n, silent);
    ArrayValue value(array);
    // Changes the held array in place instead of swapping in a new one, so the size drops from 5
    // to 1 through the outside pointer as well.
    value.fromDouble(2.5, false);
    ASSERT_EQ(array->getSize(), 1u);
    EXPECT_EQ(array->getType(0), ValueTypeIds::Double);
    EXPECT_EQ(array->getDouble(0), 2.5);
    // identifiers may repeat from now on
    array->addInt(u"a", 1, silent);
    // The count shows that both were kept: the Double at index 0 plus two elements named "a" make
    // 3. Had the second replaced the first, the size would be 2.
    array->addInt(u"a", 2, silent);
    EXPECT_EQ(array->getSize(), 3u);

    value.fromWString(u"w", false);
    ASSERT_EQ(array->getSize(), 1u);
    EXPECT_EQ(array->getType(0), ValueTypeIds::WString);
    // The element takes the type of the write, so narrow text turns the WString element into a
    // String.
    value.fromString("n", false);
    EXPECT_EQ(array->getType(0), ValueTypeIds::String);
    EXPECT_EQ(value.toString(), "n");
}

TEST(ArrayValue, ShallowCopiesShareTheArrayDeepCopiesDoNot)
{
    auto nested = valueArrayOf({val<Int>(1)});
    auto array = makeSmartPointer<Array>();
    array->addElement(std::make_unique<ArrayValue>(nested), u"nested", silent);
    ArrayValue value(array);
    // Set after construction so that each copy below has to carry the flags over from this value.
    value.setFlags(5);

    // Three routes to a shallow copy, the copy constructor among them. Each gets its own value
    // object, but all hold the same array.
    const std::unique_ptr<ValueType> shallow[] = {value.shallowClone(), value.clone(false),
                                                  std::make_unique<ArrayValue>(value)};
    for (const auto& copy : shallow) {
        SCOPED_TRACE("case " + std::to_string(&copy - &shallow[0]));
        EXPECT_EQ(copy->toArray(false).get(), array.get());
        EXPECT_EQ(copy->getFlags(), 5);
    }
    // The deep routes must copy at both levels: the held array and the one nested in it. Contents
    // and flags stay equal although the pointers differ.
    const std::unique_ptr<ValueType> deep[] = {value.duplicate(), value.clone(true), value.deepClone(true, false)};
    for (const auto& copy : deep) {
        SCOPED_TRACE("case " + std::to_string(&copy - &deep[0]));
        const SmartPointer<Array> copied = copy->toArray(false);
        EXPECT_NE(copied.get(), array.get());
        EXPECT_NE(copied->getArray(u"nested").get(), nested.get());
        EXPECT_EQ(copy->compare(value), 0);
        EXPECT_EQ(copy->getFlags(), 5);
    }

    // A change through one sharer is seen through the other, not through a deep copy.
    const std::unique_ptr<ValueType> sharer = value.shallowClone();
    // Both copies are taken before the changes, so the separate one keeps the earlier state: no
    // "added" element, and 1 in the nested array.
    const std::unique_ptr<ValueType> separate = value.duplicate();
    sharer->toArray(false)->addBool(u"added", true, silent);
    EXPECT_TRUE(value.toArray(false)->contains(u"added"));
    EXPECT_FALSE(separate->toArray(false)->contains(u"added"));
    // Changes the innermost array directly. The value still refers to it and reads 2, while the
    // deep copy has its own and stays at 1.
    nested->setInt(0, 2, silent);
    EXPECT_EQ(value.toArray(false)->getArray(u"nested")->getInt(0), 2);
    EXPECT_EQ(separate->toArray(false)->getArray(u"nested")->getInt(0), 1);

    // fromArray shares the given array; newInstance has one of its own.
    ArrayValue other;
    other.fromArray(nested, false);
    EXPECT_EQ(other.getArray().get(), nested.get());
    // By now the value's own array has two elements, so size 0 shows that newInstance does not
    // take over contents.
    EXPECT_EQ(value.newInstance()->toArray(false)->getSize(), 0u);
}

TEST(ArrayValue, ComparesWholeArraysPositionByPosition)
{
    // A null identifier adds an element without one, which lets the cases below mix named and
    // nameless elements.
    auto withIds = [](std::initializer_list<std::pair<const char16_t*, int>> elements) {
        auto array = makeSmartPointer<Array>();
        for (const auto& [id, number] : elements) {
            if (id)
                array->addInt(id, number, silent);
            else
                array->addInt(number, silent);
        }
        return ArrayValue(array);
    };
    EXPECT_EQ(withIds({{u"a", 1}, {u"b", 2}}).compare(withIds({{u"a", 1}, {u"b", 2}})), 0);
    // The elements in common are equal, so length decides: the shorter array comes first with -21,
    // and swapping the sides gives 21. Identifier differences give -11 or 11 instead, which shows
    // what settled the comparison.
    EXPECT_EQ(withIds({{u"a", 1}}).compare(withIds({{u"a", 1}, {u"b", 2}})), -21);
    EXPECT_EQ(withIds({{u"a", 1}, {u"b", 2}}).compare(withIds({{u"a", 1}})), 21);
    EXPECT_EQ(withIds({{u"a", 1}}).compare(withIds({{u"b", 1}})), -11);
    EXPECT_EQ(withIds({{nullptr, 1}}).compare(withIds({{u"a", 1}})), -11);
    EXPECT_EQ(withIds({{u"a", 1}}).compare(withIds({{nullptr, 1}})), 11);
    // Identifiers and lengths match, so the result comes from comparing the values 1 and 2.
    EXPECT_EQ(withIds({{u"a", 1}}).compare(withIds({{u"a", 2}})), -2);

    // nested arrays recursively
    ArrayValue outer1, outer2;
    outer1.getArray()->addElement(std::make_unique<ArrayValue>(valueArrayOf({val<Int>(1)})), u"n", silent);
    outer2.getArray()->addElement(std::make_unique<ArrayValue>(valueArrayOf({val<Int>(1), val<Int>(2)})), u"n", silent);
    // The outer arrays match in length and identifier, so the comparison goes down into "n", where
    // 1 element against 2 gives -21. That code is passed up unchanged.
    EXPECT_EQ(outer1.compare(outer2), -21);
    EXPECT_EQ(outer1.compareAny(Int(1)), 1);
}

TEST(ArrayValue, IdentityAndTreeLinksAreThoseOfTheHeldArray)
{
    auto array = makeSmartPointer<Array>();
    ArrayValue value(array);
    // A plain array reports 0 here, yet still counts as being of the Array type.
    EXPECT_EQ(value.getUid(), 0u);
    EXPECT_TRUE(value.isOfType(Array::uid));
    EXPECT_TRUE(value.needsElementNode());
    EXPECT_EQ(value.getTypeInfo(), TypeInfo(ValueTypeIds::Array, 0));
    // Set on the array after the value was built, and still visible through the value, which
    // therefore reads it on request.
    array->setTypeUid(0x20012);
    EXPECT_EQ(value.getUid(), 0x20012u);
    EXPECT_EQ(value.getTypeInfo(), TypeInfo::forClass(0x20012, ValueTypeIds::Array));

    Array owner1, owner2;
    EXPECT_TRUE(value.setBackwardPointer(&owner1));
    // Setting an owner succeeds just when there is none; a second call returns false even for the
    // same owner.
    EXPECT_FALSE(value.setBackwardPointer(&owner1));
    EXPECT_EQ(array->getBackwardPointer(), &owner1);
    EXPECT_FALSE(value.replaceBackwardPointer(&owner1, &owner1));
    // The new owner comes first, the expected current one second. The link points to owner1, so
    // naming owner2 as current changes nothing.
    EXPECT_FALSE(value.replaceBackwardPointer(nullptr, &owner2)); // not the current owner
    EXPECT_EQ(array->getBackwardPointer(), &owner1);
    EXPECT_TRUE(value.replaceBackwardPointer(&owner2, &owner1));
    // Passing null as the new owner releases the link, so the array no longer points to an owner
    // when both go out of scope.
    EXPECT_TRUE(value.replaceBackwardPointer(nullptr, &owner2));
    EXPECT_EQ(array->getBackwardPointer(), nullptr);
}

TEST(ValueTypeFactory, ArraysMadeEmptyOrFromAValueWithItsQuantity)
{
    const std::unique_ptr<ValueType> empty = ValueTypeFactory::make(ValueTypeIds::Array);
    EXPECT_EQ(empty->getType(), ValueTypeIds::Array);
    EXPECT_EQ(empty->toArray(false)->getSize(), 0u);
    // Made from a Nil, the array is empty, unlike Nil's own toArray(), which gives one Nil
    // element.
    EXPECT_EQ(ValueTypeFactory::make(ValueTypeIds::Array, Nil(), false)->toArray(false)->getSize(), 0u);

    // A scalar source becomes the single element, and its quantity 7 goes to that element. A
    // String has none to pass on, which reads as 0.
    const std::unique_ptr<ValueType> fromDouble = ValueTypeFactory::make(ValueTypeIds::Array, Double(2.5, 7), false);
    const SmartPointer<Array> array = fromDouble->toArray(false);
    ASSERT_EQ(array->getSize(), 1u);
    EXPECT_EQ(array->getDouble(0), 2.5);
    EXPECT_EQ(array->getQuantityId(0), 7);
    EXPECT_EQ(ValueTypeFactory::make(ValueTypeIds::Array, String("s"), false)->toArray(false)->getQuantityId(0), 0);

    // An array source: a number forced from it takes element 0 and its quantity (without
    // force only an Int element is accepted); an Array target shares
    // the source's array, whose quantity stays as it was.
    const ArrayValue source(valueArrayOf({val<Double>(2.0, 3)}));
    // Force is needed because the element is a Double. The result is a real Int, so it can then be
    // read without force.
    const std::unique_ptr<ValueType> number = ValueTypeFactory::make(ValueTypeIds::Int, source, true);
    EXPECT_EQ(number->toInt(false), 2);
    EXPECT_EQ(number->getQuantityId(), 3);
    const std::unique_ptr<ValueType> shared = ValueTypeFactory::make(ValueTypeIds::Array, source, false);
    EXPECT_EQ(shared->toArray(false).get(), source.getArray().get());
    EXPECT_EQ(source.getArray()->getQuantityId(0), 3);
    // The error names Int's fromArray, so the factory leaves the decision to the target type and
    // applies the same one-element rule.
    expectRaised(raisedBy([&] { ValueTypeFactory::make(ValueTypeIds::Int, source, false); }), cat::MSG_CanNotConvert,
                 "FNC_fromArray", "CLS_Int");
}

} // namespace

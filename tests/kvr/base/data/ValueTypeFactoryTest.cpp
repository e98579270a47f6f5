// Values made by type id, empty or converted from another value with its quantity.

#include "support/ValueTestSupport.h"

#include "kvr/base/data/Double.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/Nil.h"
#include "kvr/base/data/String.h"
#include "kvr/base/data/ValueTypeFactory.h"
#include "kvr/base/data/WString.h"

namespace {

using namespace kvr::base;
using namespace valuetest;

// Both overloads are tried with each id. The converting one is called with force set, so tolerance
// for inexact values does not extend to a type that cannot be made.
TEST(ValueTypeFactory, RefusesTypesItCannotMake)
{
    for (ValueTypeId type : {ValueTypeIds::None, ValueTypeIds::Storable, ValueTypeIds::Reference, 61, -1, 1000}) {
        SCOPED_TRACE(type);
        expectRaised(raisedBy([&] { ValueTypeFactory::make(type); }), cat::MSG_TypeNotSupported, "FNC_make",
                     "CLS_ValueTypeFactory");
        expectRaised(raisedBy([&] { ValueTypeFactory::make(type, Int(1), true); }), cat::MSG_TypeNotSupported,
                     "FNC_make", "CLS_ValueTypeFactory");
    }
    // Int can be made, so this refusal comes from the source: a BareValue offers no type to
    // convert from, and force does not help.
    expectRaised(raisedBy([] { ValueTypeFactory::make(ValueTypeIds::Int, BareValue(), true); }),
                 cat::MSG_TypeNotSupported, "FNC_make", "CLS_ValueTypeFactory");
}

TEST(ValueTypeFactory, ConvertsWithTheTargetsRulesAndCarriesTheQuantity)
{
    const Double source(2.5, 7);
    // The error names Int's own fromDouble, not the factory: the target does the conversion and
    // its exception reaches the caller unchanged.
    expectRaised(raisedBy([&] { ValueTypeFactory::make(ValueTypeIds::Int, source, false); }), cat::MSG_CanNotConvert,
                 "FNC_fromDouble", "CLS_Int");

    const std::unique_ptr<ValueType> forced = ValueTypeFactory::make(ValueTypeIds::Int, source, true);
    EXPECT_EQ(forced->getType(), ValueTypeIds::Int);
    EXPECT_EQ(forced->toInt(false), 2);
    EXPECT_EQ(forced->getQuantityId(), 7);

    const std::unique_ptr<ValueType> text = ValueTypeFactory::make(ValueTypeIds::String, source, false);
    EXPECT_EQ(text->toString(), "2.5");
    // Texts carry no quantity, so the source's 7 is dropped silently here, although setQuantityId
    // on a String would raise.
    EXPECT_EQ(text->getQuantityId(), 0);

    // A source without quantity clears nothing it does not have: the new value has 0.
    EXPECT_EQ(ValueTypeFactory::make(ValueTypeIds::Double, Int(3), false)->getQuantityId(), 0);

    // Texts are parsed by the target.
    EXPECT_EQ(ValueTypeFactory::make(ValueTypeIds::Int, String("12"), false)->toInt(false), 12);
    EXPECT_EQ(ValueTypeFactory::make(ValueTypeIds::Double, WString(u"-0.5"), false)->toDouble(false), -0.5);
    // The byte E9 becomes the code unit 00E9, so narrow text is widened with its number kept.
    EXPECT_EQ(ValueTypeFactory::make(ValueTypeIds::WString, String("\xE9"), false)->toWString(), u"\u00E9");
    expectRaised(raisedBy([] { ValueTypeFactory::make(ValueTypeIds::Int, String("x"), false); }),
                 cat::MSG_CanNotConvert, "FNC_fromString", "CLS_Int");
    // Forced parsing keeps the leading digits; "x" has none, which leaves 0.
    EXPECT_EQ(ValueTypeFactory::make(ValueTypeIds::Int, String("x"), true)->toInt(false), 0);

    // A nil source leaves the target's default.
    EXPECT_EQ(ValueTypeFactory::make(ValueTypeIds::Char, Nil(), false)->toChar(false), ' ');
    EXPECT_EQ(ValueTypeFactory::make(ValueTypeIds::WString, Nil(), false)->toWString(), u"");
    // ... and a nil target accepts only zeros.
    EXPECT_EQ(ValueTypeFactory::make(ValueTypeIds::Nil, Int(0), false)->getType(), ValueTypeIds::Nil);
    // Converting 1 to nil would lose the value, so without force it raises from Nil's fromInt.
    expectRaised(raisedBy([] { ValueTypeFactory::make(ValueTypeIds::Nil, Int(1), false); }), cat::MSG_CanNotConvert,
                 "FNC_fromInt", "CLS_Nil");
}

} // namespace

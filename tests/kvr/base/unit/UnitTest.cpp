/*
 * Checks the objects that describe units: quantities, definitions, the fixed part that definitions
 * share, and named references that pass each question on to a target. Definitions are shared per
 * unit number, quantity, precision and rounding, and those differing only in the last two have one
 * fixed definition in common. Sharing is proved by comparing pointers, so many equalities here are
 * about identity and not about value. Unit::none stands for an absent precision or rounding.
 */
#include "kvr/base/unit/Unit.h"

#include "kvr/Translation.h"
#include "kvr/base/Messages.h"

#include "support/Raises.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using testsupport::raisedBy;
using testsupport::raisedMessageId;

using kvr::test::M;

TEST(Quantity, NamesOfTheFourteenIdsAndNothingBeyond)
{
    // The position in the list is the quantity id, so reordering the names would change what is
    // asserted.
    const std::vector<std::u16string> names{
        u"Unknown",         u"Length",   u"Mass",     u"Time",       u"Electric Current",
        u"Thermodynamic Temperature", u"Amount of Substance", u"Luminous Intensity", u"Positive Length",
        u"Angle",           u"Velocity", u"Acceleration", u"Multiplier", u"Counter",
    };
    for (std::uint16_t id = 0; id < names.size(); ++id) {
        EXPECT_EQ(Quantity::getName(id), names[id]);
        EXPECT_EQ(Quantity::get(id)->getName(), names[id]);
    }
    // The first id past the last name and the largest one the type can hold.
    for (const std::uint16_t id : {std::uint16_t{14}, std::uint16_t{65535}}) {
        SCOPED_TRACE(testing::Message() << "id " << id);
        const auto e = raisedBy([&] { Quantity::getName(id); });
        ASSERT_TRUE(e) << id;
        EXPECT_TRUE(e->matches(&cat::MSG_InvalidQuantityIdentifier, &cat::FNC_getName, &cat::CLS_Quantity, nullptr, 0, 0));
        EXPECT_EQ(e->getReason(), u"Invalid quantity identifier.");
    }
}

// Creating the object and naming it are separate steps: get() hands out an object even for id 200,
// and it is getName() that refuses ids above 13.
TEST(Quantity, OneSharedObjectPerId)
{
    EXPECT_EQ(Quantity::get(5), Quantity::get(5));
    EXPECT_NE(Quantity::get(5), Quantity::get(6));
    EXPECT_EQ(Quantity::get(200)->getId(), 200) << "the cache checks no range";
}

TEST(UnitDefinition, EqualRequestsShareOneDefinitionAndDefinitionsShareFixedOnes)
{
    const auto first = UnitDefinition::get(13, 1, 4, Unit::none);
    const auto second = UnitDefinition::get(13, 1, 4, Unit::none);
    const auto otherPrecision = UnitDefinition::get(13, 1, 2, Unit::none);
    const auto otherRounding = UnitDefinition::get(13, 1, 4, 3);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, otherPrecision);
    EXPECT_NE(first, otherRounding);
    // Precision and rounding lie outside the fixed part, so a change of precision gives a new
    // definition over the same fixed one.
    EXPECT_EQ(first->getFixedDefinition(), otherPrecision->getFixedDefinition());
    EXPECT_EQ(otherPrecision->getPrecision(), 2);
    EXPECT_EQ(otherRounding->getRounding(), 3);
    // Another unit of the same quantity, and then the same unit number in two quantities: neither
    // number alone identifies a definition.
    EXPECT_NE(UnitDefinition::get(0, 12, 2, Unit::none), UnitDefinition::get(1, 12, 2, Unit::none));
    EXPECT_NE(UnitDefinition::get(0, 9, 2, Unit::none), UnitDefinition::get(0, 10, 2, Unit::none));
}

TEST(UnitDefinition, PositiveLengthHasTheUnitsOfLengthButItsOwnQuantity)
{
    const auto positive = UnitDefinition::get(13, 8, 4, Unit::none);
    const auto length = UnitDefinition::get(13, 1, 4, Unit::none);
    EXPECT_EQ(positive->getQuantityId(), 8);
    EXPECT_EQ(length->getQuantityId(), 1);
    EXPECT_EQ(positive->getUnitId(), 13);
    EXPECT_EQ(positive->getFactor(), 0.001);
    EXPECT_EQ(positive->getUnitName(), u"millimeter");
    EXPECT_EQ(positive->getUnitsName(), u"millimeters");
    EXPECT_EQ(positive->getAbbreviation(), M(u"mm"));
    // Both read the same table entry, but the fixed part carries the quantity id and therefore
    // cannot be shared between 1 and 8.
    EXPECT_NE(positive->getFixedDefinition(), length->getFixedDefinition());
}

// The flag puts the separator of the table entry before the symbol. It is a space for "mm" and
// empty for inch, degree and Celsius, whose two forms are therefore equal.
TEST(UnitDefinition, SymbolWithAndWithoutSeparator)
{
    struct Case {
        std::int16_t unit;
        std::uint16_t quantity;
        std::u16string plain;
        std::u16string spaced;
    };
    // The yard shows a difference in marking: its plain symbol is bare and still open to
    // translation, while the spaced form is marked, because translation has already happened when
    // it is joined.
    const std::vector<Case> cases{
        {13, 1, M(u"mm"), M(u" mm")},
        {21, 1, M(u"\""), M(u"\"")},
        {1, 9, M(u"\u00B0"), M(u"\u00B0")},
        {21, 5, M(u"\u00B0C"), M(u"\u00B0C")},
        {23, 1, u"yd", M(u" yd")},
        {0, 13, M(), M()},
    };
    for (const Case& c : cases) {
        const auto unit = UnitDefinition::get(c.unit, c.quantity, 2, Unit::none);
        EXPECT_EQ(unit->getSymbol(false), c.plain) << c.unit << "/" << c.quantity;
        EXPECT_EQ(unit->getSymbol(true), c.spaced) << c.unit << "/" << c.quantity;
    }
}

TEST(FixedUnitDefinition, SpacedSymbolKeepsTheLanguageOfItsConstruction)
{
    kvr::setTranslation(u"Deutsch", u"de");
    kvr::addTranslation(u"yd", u"Yd");
    // Built directly and not through UnitDefinition::get(), whose shared objects may have been
    // created earlier in another language.
    const auto translated = FixedUnitDefinition::create(23, 1);
    // Reset before the second object is made, so that the two differ in nothing but the language
    // at construction.
    kvr::resetTranslation();
    const auto english = FixedUnitDefinition::create(23, 1);
    EXPECT_EQ(translated->getSpacedSymbol(), M(u" Yd"));
    EXPECT_EQ(translated->getSymbol(), u"yd") << "the symbol itself is stored as the table gives it";
    EXPECT_EQ(english->getSpacedSymbol(), M(u" yd"));
}

TEST(FixedUnitDefinition, NumbersOutsideTheTablesAreRefused)
{
    struct Case {
        std::int16_t unit;
        std::uint16_t quantity;
        int message;
    };
    // Unknown quantities give message 35, and unit numbers outside a known table give 103. The
    // numbers sit right at the edges: Length has units 0 to 26, Angle 0 and 1, and Counter only 0.
    for (const Case& c : std::vector<Case>{{0, 14, 35}, {0, 65535, 35}, {27, 1, 103}, {-1, 1, 103}, {2, 9, 103}, {1, 13, 103}}) {
        const auto e = raisedBy([&] { UnitDefinition::get(c.unit, c.quantity, 2, Unit::none); });
        ASSERT_TRUE(e) << c.unit << "/" << c.quantity;
        EXPECT_EQ(e->getMessageEntry()->id, c.message) << c.unit << "/" << c.quantity;
        // The null message matches any entry; its id was compared on the line before because it
        // varies with the case.
        EXPECT_TRUE(e->matches(nullptr, &cat::FNC_create, &cat::CLS_FixedUnitDefinition, nullptr, 0, 0));
    }
    EXPECT_EQ(UnitDefinition::get(26, 1, 2, Unit::none)->getUnitName(), u"pica") << "a refused request harms nothing";
}

TEST(UnitReference, AnswersEveryQuestionAsItsTarget)
{
    // Precision 3 and rounding 7 are unlike the usual test values, so an answer not taken from the
    // target would stand out.
    const SmartPointer<Unit> target(UnitDefinition::get(22, 5, 3, 7));
    const UnitReference reference(u"mine", target);
    EXPECT_TRUE(reference.isReference());
    EXPECT_FALSE(target->isReference());
    EXPECT_EQ(reference.getUnitId(), 22);
    EXPECT_EQ(reference.getQuantityId(), 5);
    EXPECT_EQ(reference.getPrecision(), 3);
    EXPECT_EQ(reference.getRounding(), 7);
    // Comparing addresses shows that the reference returns the target's own strings and keeps no
    // copies, so they live only as long as the target does.
    EXPECT_EQ(&reference.getSymbol(true), &target->getSymbol(true));
    EXPECT_EQ(&reference.getSymbol(false), &target->getSymbol(false));
    EXPECT_EQ(&reference.getUnitName(), &target->getUnitName());
    EXPECT_EQ(&reference.getUnitsName(), &target->getUnitsName());
    EXPECT_EQ(&reference.getAbbreviation(), &target->getAbbreviation());
    EXPECT_EQ(reference.getOffset(), target->getOffset());
    EXPECT_EQ(reference.getFactor(), target->getFactor());
}

// A reference may be built without a target. It still says that it is a reference, but whatever
// needs the target, dump() included, throws FatalException.
TEST(UnitReference, WithoutTargetEveryQuestionIsFatal)
{
    const UnitReference reference(u"empty", SmartPointer<Unit>());
    EXPECT_TRUE(reference.isReference());
    EXPECT_THROW(reference.getFactor(), kvr::FatalException);
    EXPECT_THROW(reference.getSymbol(true), kvr::FatalException);
    EXPECT_THROW(reference.dump(), kvr::FatalException);
}

TEST(UnitDefinition, DumpOfDefinitionAndReference)
{
    // Here precision is absent and rounding is 4; the check after it has them the other way round,
    // so both fields are seen printing "None".
    const auto celsius = UnitDefinition::get(21, 5, Unit::none, 4);
    // Marked texts appear with U+E000 in front, the mark that M() adds, while the bare names show
    // none. Each line, the last one too, ends in CR LF.
    const std::u16string expected = u"UnitDefinition\r\n"
                                    u"id ................. = 21\r\n"
                                    u"quantity ........... = 5 (\"Thermodynamic Temperature\")\r\n"
                                    u"offset ............. = 273.15\r\n"
                                    u"factor ............. = 1\r\n"
                                    u"precision .......... = None\r\n"
                                    u"rounding ........... = 4\r\n"
                                    u"symbol ............. = \"\uE000\u00B0C\"\r\n"
                                    u"unitName ........... = \"Celsius\"\r\n"
                                    u"unitsName .......... = \"Celsius\"\r\n"
                                    u"abbreviation ....... = \"\uE000\u00B0C\"\r\n";
    EXPECT_EQ(celsius->dump(), expected);
    EXPECT_NE(UnitDefinition::get(13, 1, 4, Unit::none)->dump().find(u"rounding ........... = None\r\n"),
              std::u16string::npos);

    const UnitReference reference(u"display", SmartPointer<Unit>(celsius));
    // The target's whole dump follows the arrow on the same line, without indentation or an extra
    // line end.
    EXPECT_EQ(reference.dump(), u"UnitReference\r\nname ............... = \"display\"\r\nunit ............... = ---> " +
                                    expected);
}

} // namespace

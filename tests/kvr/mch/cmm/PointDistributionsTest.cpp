// The point distributions of the six kinds and their pattern: stored defaults, count
// parameters open only for the number type, point counts and summaries, getters.

#include "kvr/mch/cmm/PointDistributions.h"

#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/unit/Quantity.h"

#include "support/Raises.h"
#include "support/Originators.h"
#include "support/TextSupport.h"
#include "support/ArrayTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using namespace kvr::mch::cmm;
using testsupport::raises;

using kvr::test::silent;

using kvr::test::utf8;

using kvr::test::keysOf;

// Returns the base pointer so that the makers of all kinds fit the same std::function in the table
// below. The call to setDefaults matters: a newly constructed distribution holds no counts, and
// its getters raise MSG_ItemNotFound.
template <class Kind>
SmartPointer<Distribution> made()
{
    auto distribution = makeSmartPointer<Kind>();
    distribution->setDefaults();
    return distribution;
}

struct KindCase {
    const char* name;
    std::function<SmartPointer<Distribution>()> make;
    kvr::Uid uid;
    // The stored counts, in order, with their defaults.
    std::vector<std::pair<std::string, std::uint32_t>> counts;
    double spacing;
    // The default element's point count.
    std::uint32_t points;
    // The count parameters: identifier, name, description, minimum.
    struct Count {
        std::string identifier, name, description;
        std::uint32_t minimum;
        // Compares identifier, name, description and minimum together, which lets a test check a
        // whole list of count parameters with one EXPECT_EQ.
        bool operator==(const Count&) const = default;
    };
    // In the order in which the parameter set lists them. The number of entries also gives the
    // expected size of the set, on top of the three parameters that come first for every kind.
    std::vector<Count> parameters;
};

// The table is built at the first call and shared by the tests after that. The returned reference
// stays valid, and each call of a row's make gives a new distribution, so one test cannot spoil
// another's data.
const std::vector<KindCase>& kinds()
{
    // The minimum of a count is separate from its default: a sphere starts with 1 circle of 4
    // points, while its parameters accept no fewer than 1 circle and 3 points.
    static const std::vector<KindCase> cases{
        {"Line", made<LineDistribution>, 0x8003a, {{"Number", 3}}, 1.0, 3,
         {{"Number", "Points", "Number of points.", 2}}},
        {"Circle", made<CircleDistribution>, 0x80026, {{"Number", 4}}, 1.0, 4,
         {{"Number", "Points", "Number of touch points.", 3}}},
        {"Plane", made<PlaneDistribution>, 0x80027, {{"Rows", 2}, {"Columns", 2}}, 1.0, 4,
         {{"Rows", "Rows", "Number of rows.", 2}, {"Columns", "Columns", "Number of columns.", 2}}},
        {"Cylinder", made<CylinderDistribution>, 0x8003b, {{"Circles", 2}, {"Number", 3}}, 2.0, 6,
         {{"Circles", "Circles", "Number of circles.", 2},
          {"Number", "Points per Circle", "Number of points per circle.", 3}}},
        {"Cone", made<ConeDistribution>, 0x8003e, {{"Circles", 2}, {"Number", 3}}, 2.0, 6,
         {{"Circles", "Circles", "Number of circles", 2},
          {"Number", "Points per Circle", "Number of points per circle.", 3}}},
        {"Sphere", made<SphereDistribution>, 0x80028, {{"Circles", 1}, {"Number", 4}}, 2.0, 5,
         {{"Circles", "Circles", "Number of circles.", 1},
          {"Number", "Points per Circle", "Number of points per circle.", 3}}},
    };
    return cases;
}

TEST(PointDistributions, DefaultsInKeyOrder)
{
    for (const KindCase& c : kinds()) {
        SCOPED_TRACE(c.name);
        const SmartPointer<Distribution> distribution = c.make();
        EXPECT_EQ(distribution->getUid(), c.uid);
        EXPECT_EQ(utf8(distribution->getTypeName()), std::string(c.name) + "Distribution");
        EXPECT_TRUE(distribution->isOfType(Distribution::uid));
        EXPECT_TRUE(distribution->isModified());
        std::vector<std::string> keys;
        for (const auto& [key, value] : c.counts) {
            keys.push_back(key);
            EXPECT_EQ(distribution->getUInt(kvr::StringConverter::fromUtf8(key)), value) << key;
        }
        // The counts come first and these three keys follow for every kind, so a plane gives Rows,
        // Columns, NoTouchMargin, Type, Spacing. The order is part of the check, because the
        // vectors are compared element by element.
        keys.insert(keys.end(), {"NoTouchMargin", "Type", "Spacing"});
        EXPECT_EQ(keysOf(*distribution), keys);
        EXPECT_EQ(distribution->getDouble(u"NoTouchMargin"), 0.0);
        EXPECT_EQ(distribution->getType(), 0u);
        EXPECT_EQ(distribution->getDouble(u"Spacing"), c.spacing);
        // The quantity is asked for by index and not by key, hence the lookup of the key first.
        EXPECT_EQ(distribution->getQuantityId(distribution->getIndex(u"Spacing")), QuantityPositiveLength);

        // The copy must be of the same class and keep its keys in the same order, although it is
        // made through the base type.
        const SmartPointer<Array> copy = distribution->cloneWithReferences(false, false);
        EXPECT_EQ(copy->getUid(), c.uid);
        EXPECT_EQ(keysOf(*copy), keys);
    }

    const auto sphere = makeSmartPointer<SphereDistribution>();
    sphere->setDefaults();
    EXPECT_EQ(sphere->getCircles(), 1u);
    EXPECT_EQ(sphere->getNumber(), 4u);
    const auto plane = makeSmartPointer<PlaneDistribution>();
    plane->setDefaults();
    EXPECT_EQ(plane->getRows() * plane->getColumns(), 4u);
    // Without setDefaults there is no stored Number, and the getter raises instead of answering 0.
    EXPECT_TRUE(raises([] { LineDistribution().getNumber(); }, cat::MSG_ItemNotFound));
}

TEST(PointDistributions, CountParametersOnlyForTheNumberType)
{
    for (const KindCase& c : kinds()) {
        // Only type 0 opens the counts; 1 and 2 stand for the types that must keep them closed.
        for (std::uint32_t type : {0u, 1u, 2u}) {
            SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(type));
            const SmartPointer<Distribution> distribution = c.make();
            distribution->setUInt(u"Type", type, silent);
            ParameterSet set;
            distribution->createParameterSet(ParameterCreationOptions(true, true), set, silent);
            // Three parameters come before the counts, so a line has 4 and a plane 5. This must
            // stop the test on a mismatch, since the loop below starts at index 3 and relies on
            // that layout.
            ASSERT_EQ(set.getParameterCount(), 3 + c.parameters.size());
            std::vector<KindCase::Count> counts;
            for (std::uint32_t index = 3; index < set.getParameterCount(); ++index) {
                // The plain pointer relies on the set, which outlives the loop, to keep the
                // parameter alive. The cast gives null for a parameter of another class, which the
                // next line catches before it is used.
                const auto* parameter = dynamic_cast<const UIntParameter*>(set.getParameter(index).get());
                ASSERT_NE(parameter, nullptr);
                counts.push_back({utf8(parameter->getIdentifier()), utf8(parameter->getName()),
                                  utf8(parameter->getDescription()), parameter->getMinimum()});
                // The count parameters exist for every type and are merely locked and hidden for
                // types other than 0. That is why the size checked above does not depend on the
                // type.
                EXPECT_EQ(parameter->isEditable(), type == 0);
                EXPECT_EQ(parameter->isVisible(), type == 0);
                EXPECT_EQ(parameter->getMaximum(), 1000u);
                // Below the minimum where that is 2 or 3: the stored defaults are setDefaults'.
                EXPECT_EQ(parameter->getDefaultValue().toDouble(true), 1.0);
            }
            // Compared after the loop as one list, so a swapped order of Circles and Number fails
            // as well as a wrong text or minimum.
            EXPECT_EQ(counts, c.parameters);
        }
    }
}

TEST(PointDistributions, Summaries)
{
    struct Case {
        const char* kind;
        // Counts that replace the stored defaults before the summary is asked for. An empty list
        // keeps the defaults, so a cylinder stays at 2 circles of 3 points.
        std::vector<std::pair<const char16_t*, std::uint32_t>> counts;
        std::uint32_t type;
        // The format text, or "" for no summary.
        std::string text;
    };
    // The UTF-8 bytes of the character U+E000. In the rows below it stands before the plural texts
    // of the kinds with two counts and is absent from their singular text.
    const std::string marker = "\xee\x80\x80";
    // Line and circle keep the placeholder %1 and choose only between singular and plural, where 0
    // counts as singular. The other kinds write the computed number: a cone of 3 circles with 5
    // points gives 15, and a sphere adds one point, so 1 circle of 4 gives 5 and 0 circles give 1.
    // Type 1 gives the bare placeholder for each kind tried, and the higher types tried give no
    // summary.
    const std::vector<Case> cases{
        {"Line", {{u"Number", 0}}, 0, "%1 Point"},
        {"Line", {{u"Number", 1}}, 0, "%1 Point"},
        {"Line", {{u"Number", 2}}, 0, "%1 Points"},
        {"Circle", {{u"Number", 1}}, 0, "%1 Point"},
        {"Circle", {{u"Number", 7}}, 0, "%1 Points"},
        {"Line", {}, 1, "%1"},
        {"Circle", {}, 1, "%1"},
        {"Line", {}, 2, ""},
        {"Circle", {}, 3, ""},
        {"Plane", {}, 0, marker + "4 Points"},
        {"Plane", {{u"Rows", 1}, {u"Columns", 1}}, 0, "1 Point"},
        {"Cylinder", {}, 0, marker + "6 Points"},
        {"Cone", {{u"Circles", 3}, {u"Number", 5}}, 0, marker + "15 Points"},
        {"Sphere", {}, 0, marker + "5 Points"},
        {"Sphere", {{u"Circles", 0}}, 0, "1 Point"},
        {"Plane", {}, 1, "%1"},
        {"Sphere", {}, 1, "%1"},
        {"Cylinder", {}, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " type " + std::to_string(c.type) + " " + c.text);
        SmartPointer<Distribution> distribution;
        // Looks the kind up by name and makes a new distribution for this case. A misspelt name
        // leaves the pointer empty, and the assertion after the loop reports it.
        for (const KindCase& kind : kinds())
            if (std::string(kind.name) == c.kind)
                distribution = kind.make();
        ASSERT_TRUE(distribution);
        // The counts and the type must be set before getSummary is called, because the text is
        // chosen from the values stored at that moment.
        for (const auto& [key, value] : c.counts)
            distribution->setUInt(key, value, silent);
        distribution->setUInt(u"Type", c.type, silent);
        const SmartPointer<SummaryFormat> summary = distribution->getSummary();
        if (c.text.empty()) {
            EXPECT_FALSE(summary);
            // There is no format to look into, so the checks below would use an empty pointer.
            continue;
        }
        ASSERT_TRUE(summary);
        EXPECT_EQ(utf8(summary->getFormatText()), c.text);
    }

    // The line's formats are shared and show "Number".
    const SmartPointer<Distribution> line = made<LineDistribution>();
    // Compares addresses across two separate lines: both must return the same format object, which
    // therefore cannot carry the count of one particular line.
    EXPECT_EQ(line->getSummary().get(), made<LineDistribution>()->getSummary().get());
}

TEST(PatternOfDistribution, HoldsOneOfEachKind)
{
    auto pattern = makeSmartPointer<PatternOfDistribution>();
    pattern->setDefaults();
    EXPECT_TRUE(pattern->isModified());
    EXPECT_EQ(keysOf(*pattern), (std::vector<std::string>{"Line", "Circle", "Plane", "Cylinder", "Cone", "Sphere"}));
    EXPECT_EQ(pattern->getLineDistribution()->getNumber(), 3u);
    EXPECT_EQ(pattern->getCircleDistribution()->getNumber(), 4u);
    EXPECT_EQ(pattern->getPlaneDistribution()->getColumns(), 2u);
    EXPECT_EQ(pattern->getCylinderDistribution()->getCircles(), 2u);
    EXPECT_EQ(pattern->getConeDistribution()->getNumber(), 3u);
    EXPECT_EQ(pattern->getSphereDistribution()->getCircles(), 1u);
    // The pattern as a whole has no summary, even though each distribution in it has defaults that
    // would give one.
    EXPECT_FALSE(pattern->getSummary());

    ParameterSet set;
    pattern->createParameterSet(ParameterCreationOptions(false, true), set, silent);
    std::vector<std::string> rows;
    for (std::uint32_t index = 0; index < set.getParameterCount(); ++index) {
        const SmartPointer<Parameter> parameter = set.getParameter(index);
        // Joins the three texts into one row, so that a failure shows the whole parameter. The
        // circle is the case to watch: its key is Circle, but its shown name is Circle/Arc.
        rows.push_back(utf8(parameter->getIdentifier()) + "|" + utf8(parameter->getName()) + "|" +
                       utf8(parameter->getDescription()));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Line|Line|Line Distribution", "Circle|Circle/Arc|Circle/Arc Distribution",
                                              "Plane|Plane|Plane Distribution",
                                              "Cylinder|Cylinder|Cylinder Distribution", "Cone|Cone|Cone Distribution",
                                              "Sphere|Sphere|Sphere Distribution"}));

    const SmartPointer<Array> copy = pattern->cloneWithReferences(false, false);
    // Must stop the test on a mismatch, because the reference casts below throw if the copy is not
    // a pattern.
    ASSERT_EQ(copy->getUid(), PatternOfDistribution::uid);
    EXPECT_EQ(dynamic_cast<PatternOfDistribution&>(*copy).getSphereDistribution()->getNumber(), 4u);
    // The nested distributions are copied too. The copy's sphere has the same 4 points but is
    // another object, so changing one pattern leaves the other as it was.
    EXPECT_NE(dynamic_cast<PatternOfDistribution&>(*copy).getSphereDistribution().get(),
              pattern->getSphereDistribution().get());

    // Stored data decides what the pattern holds.
    auto odd = makeSmartPointer<PatternOfDistribution>();
    // Without setDefaults the pattern is empty, so the getter finds no Line and raises.
    EXPECT_TRUE(raises([&] { odd->getLineDistribution(); }, cat::MSG_ItemNotFound));
    // Adding a circle under the key Line is accepted; the mismatch shows only when the typed
    // getter is called. Code that fills a pattern by key therefore gets no early warning of a
    // wrong kind.
    odd->addArray(u"Line", made<CircleDistribution>(), silent);
    EXPECT_TRUE(raises([&] { odd->getLineDistribution(); }, kvr::base::cat::MSG_IncompatibleTypes));
}

} // namespace

// The correction tables of the calibration axes: the normal form of a part, the three
// stored forms, the tabular export, completion states and the take-over of tables of
// the older model.

#include "kvr/Messages.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/dev/calib/tables/BaseTable.h"
#include "kvr/dev/calib/tables/BaseTable2.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/math/Messages.h"
#include "kvr/math/SampledFunctions.h"

#include "support/LogRecorder.h"
#include "support/MathTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace kvr::dev::calib {
namespace {

using math::LinearFunction;
using math::test::BinaryImage;
using math::test::TextSource;
using math::test::writtenText;
using testsupport::raises;
using Samples = std::vector<double>;

// An empty table reports plus infinity as its minimum and minus infinity as its maximum. These are
// the neutral starting values of a minimum and maximum search, so an empty part never narrows or
// widens the bounds of a filled one.
constexpr double infinity = std::numeric_limits<double>::infinity();

// A part with samples that no straight line describes, on its own grid.
LineTable2 curved(double first, double increment, double scale)
{
    LineTable2 part;
    part.set(first, increment, {0.0, scale, -scale, 2 * scale, 0.5 * scale});
    // This comes after set, because set replaces the base line and would drop a line added
    // earlier. The part then has samples and a base line with both slope and intercept, so losing
    // any of them shows in a comparison.
    part += LinearFunction(0.25 * scale, -scale);
    return part;
}

// Compares exactly, without a tolerance. A part that went through a stored form must therefore
// return bit for bit, also through the decimal digits of the text form.
void expectSamePart(const LineTable2& actual, const LineTable2& expected)
{
    EXPECT_EQ(actual.getSamples(), expected.getSamples());
    // The grid counts only while there are samples. The text form writes just "Size 0" for a part
    // without them, so its first position and increment cannot come back from there.
    if (expected.hasSamples()) {
        EXPECT_EQ(actual.getFirstPosition(), expected.getFirstPosition());
        EXPECT_EQ(actual.getPositionIncrement(), expected.getPositionIncrement());
    }
    EXPECT_EQ(actual.getLine().slope, expected.getLine().slope);
    EXPECT_EQ(actual.getLine().intercept, expected.getLine().intercept);
}

void expectSameTable(const BaseTable2& actual, const BaseTable2& expected)
{
    // The reference casts below throw std::bad_cast on an object of another class, so a differing
    // uid has to end this helper first. The assertion leaves only the helper; the calling test
    // goes on.
    ASSERT_EQ(actual.getUid(), expected.getUid());
    {
        SCOPED_TRACE("static");
        expectSamePart(actual.getStatic(), expected.getStatic());
    }
    {
        SCOPED_TRACE("hysteresis");
        expectSamePart(actual.getHysteresis(), expected.getHysteresis());
    }
    // The kind of the expected table decides which extra parts are compared. A plain translation
    // table passes neither this branch nor the next and ends with its static and hysteresis parts.
    if (auto* mixed = dynamic_cast<const MixedTranslationTable2*>(&expected)) {
        SCOPED_TRACE("dynamic offset");
        expectSamePart(dynamic_cast<const MixedTranslationTable2&>(actual).getDynamicOffset(),
                       mixed->getDynamicOffset());
    }
    if (auto* rotation = dynamic_cast<const RotationTable2*>(&expected)) {
        const auto& other = dynamic_cast<const RotationTable2&>(actual);
        for (std::uint32_t i = 0; i < 2; ++i) {
            // Flag and value are compared separately, so an offset that is not set must also agree
            // in the value it holds, not just in being unset.
            EXPECT_EQ(other.getOffset(i).set, rotation->getOffset(i).set) << "offset " << i;
            EXPECT_EQ(other.getOffset(i).value, rotation->getOffset(i).value) << "offset " << i;
        }
    }
}

// Each part gets its own grid: static -20 to -10 in steps of 2.5, hysteresis -5 to 0 in steps of
// 1.25, dynamic offset 3 to 5 in steps of 0.5. Parts that are swapped or left out then show up in
// bounds and values.
void fill(BaseTable2& table)
{
    table.getStatic() = curved(-20.0, 2.5, 0.01);
    table.getHysteresis() = curved(-5.0, 1.25, -0.003);
    if (auto* mixed = dynamic_cast<MixedTranslationTable2*>(&table))
        mixed->getDynamicOffset() = curved(3.0, 0.5, 0.002);
    // Only offset 0 is set. Offset 1 stays unset on purpose, so each round trip of a filled
    // rotation table also carries a missing offset.
    if (auto* rotation = dynamic_cast<RotationTable2*>(&table))
        rotation->setOffset(0, -12.5);
}

// Fills the object behind the pointer and returns a pointer to that same object. Some callers
// ignore the result and go on with their own pointer, which sees the filled table.
base::SmartPointer<BaseTable2> filled(base::SmartPointer<BaseTable2> table)
{
    fill(*table);
    return table;
}

// New, empty tables on each call. The order is fixed: the stored-forms test picks an element by
// the distance of its uid from RotationTable2::uid, so a reordered or extended list must keep
// following the uids.
std::vector<base::SmartPointer<BaseTable2>> everyKind()
{
    return {base::SmartPointer<BaseTable2>(new RotationTable2), base::SmartPointer<BaseTable2>(new TranslationTable2),
            base::SmartPointer<BaseTable2>(new MixedTranslationTable2)};
}

// --- the normal form of a part -------------------------------------------------------------

TEST(LineTable2, SettingSamplesMovesTheirStraightLineIntoTheBaseLine)
{
    struct Case {
        const char* name;
        double first;
        double increment;
        Samples samples;
        LinearFunction line;
        // Decides which check applies. With false, the samples must be gone and the line must
        // match; with true, the line of the case is not looked at, which is why the curve leaves
        // it empty.
        bool keepsSamples;
    };
    const Case cases[] = {
        {"one sample", 7.0, 1.0, {5.0}, {0.0, 5.0}, false},
        {"a straight line", 0.0, 1.0, {1.0, 3.0, 5.0}, {2.0, 1.0}, false},
        {"zeros", 0.0, 1.0, {0.0, 0.0, 0.0}, {0.0, 0.0}, false},
        {"a curve", -1.0, 0.5, {1.0, 0.0, 1.0, 4.0}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineTable2 part;
        part += LinearFunction(9.0, 9.0); // replaced by set
        part.set(c.first, c.increment, c.samples);
        EXPECT_EQ(part.hasSamples(), c.keepsSamples);
        if (!c.keepsSamples) {
            EXPECT_NEAR(part.getLine().slope, c.line.slope, 1e-12);
            EXPECT_NEAR(part.getLine().intercept, c.line.intercept, 1e-12);
        } else {
            // What remains has no straight line of its own.
            const LinearFunction rest =
                math::fitLinearFunction(part.getSamples(), part.getFirstPosition(), part.getPositionIncrement());
            EXPECT_NEAR(rest.slope, 0.0, 1e-12);
            EXPECT_NEAR(rest.intercept, 0.0, 1e-12);
        }
        // Whatever the split, line plus remaining samples must give back each input at its own
        // position. A line left over from before set would add 9 * 7 + 9 = 72 to the single sample
        // at position 7.
        for (std::size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_NEAR(part.getValue(c.first + c.increment * static_cast<double>(i)), c.samples[i], 1e-12) << i;
    }
}

TEST(LineTable2, ExtractingTheLineKeepsTheFunction)
{
    // A part read from stored data may hold one sample beside a base line: the sample is
    // a constant and moves into the intercept without changing any value.
    auto array = base::makeSmartPointer<base::Array>();
    // The array of a normal part serves as a template, because set would already have normalised
    // such samples. Only its values are exchanged below; the first position 10, the increment 2
    // and the base line stay as stored.
    LineTable2 stored;
    stored.set(10.0, 2.0, {1.0, 4.0, 2.0});
    stored.setLine({0.5, -3.0});
    stored.addToArray(*array);
    for (const Samples& samples : {Samples{2.0}, Samples{1.0, 4.0, 2.0}}) {
        SCOPED_TRACE(samples.size());
        // The array is shared by both runs, so the values of the template or of the previous run
        // have to go before new ones are appended.
        array->getArray(u"Samples")->getArray(u"Values")->clear(Iid::silent());
        for (double s : samples)
            array->getArray(u"Samples")->getArray(u"Values")->addDouble(s, Iid::silent());
        LineTable2 part;
        part.fromArray(*array);
        const LineTable2 before = part;
        part.extractLine();
        for (double x : {-5.0, 10.0, 11.0, 13.5, 40.0})
            EXPECT_NEAR(part.getValue(x), before.getValue(x), 1e-12) << x;
    }
}

TEST(LineTable2, SumsAndDifferencesOnDifferentGridsAddTheValues)
{
    // The first grid runs from -10 to -2 in steps of 2, the second from -4 to -2 in steps of 0.5.
    // They overlap only from -4 to -2, which is the range of the loop. The step 0.5 is exact in
    // binary, so the loop does reach -2.
    const LineTable2 a = curved(-10.0, 2.0, 0.5);
    const LineTable2 b = curved(-4.0, 0.5, -0.2);
    LineTable2 sum = a;
    sum.add(b);
    LineTable2 difference = a;
    difference.subtract(b);
    // Inside both grids the interpolation of the finer grid is exact at its points.
    for (double x = -4.0; x <= -2.0; x += 0.5) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(sum.getValue(x), a.getValue(x) + b.getValue(x), 1e-12);
        EXPECT_NEAR(difference.getValue(x), a.getValue(x) - b.getValue(x), 1e-12);
    }
    // Equal grids and equal numbers cancel in samples and base line alike. The check asks for a
    // part that counts as zero, not merely for small values.
    LineTable2 zero = a;
    zero.subtract(a);
    EXPECT_TRUE(zero.isZero());
}

// Scaling has to reach both the samples and the base line. If it missed one of them, the values
// would no longer be the common factor times the original, for example 0.25 after a division by 4.
TEST(LineTable2, ArithmeticActsOnSamplesAndLine)
{
    const LineTable2 original = curved(0.0, 1.0, 1.0);
    struct Case {
        const char* name;
        std::function<void(LineTable2&)> change;
        double factor;
    };
    const Case cases[] = {
        {"negate", [](LineTable2& t) { t.negate(); }, -1.0},
        {"multiply", [](LineTable2& t) { t.multiply(3.0); }, 3.0},
        {"divide", [](LineTable2& t) { t.divide(4.0); }, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each operation works on a fresh copy, so the original stays available as the reference
        // and the cases do not build on each other.
        LineTable2 part = original;
        c.change(part);
        for (double x : {-1.0, 0.5, 2.0, 7.0})
            EXPECT_NEAR(part.getValue(x), c.factor * original.getValue(x), 1e-12) << x;
    }
    LineTable2 shifted = original;
    // Adding a line touches the base line alone, so the samples must stay exactly equal. At
    // position 3 the line with slope 1 and intercept 2 adds 3 + 2 = 5.
    shifted += LinearFunction(1.0, 2.0);
    EXPECT_EQ(shifted.getSamples(), original.getSamples());
    EXPECT_NEAR(shifted.getValue(3.0), original.getValue(3.0) + 5.0, 1e-12);
    shifted -= LinearFunction(1.0, 2.0);
    EXPECT_EQ(shifted.getSamples(), original.getSamples());
    EXPECT_NEAR(shifted.getValue(3.0), original.getValue(3.0), 1e-12);
    shifted.clear();
    EXPECT_TRUE(shifted.isZero());
}

// --- the stored tables -------------------------------------------------------------------

TEST(CorrectionTable2, EmptyTablesAreZeroEverywhere)
{
    for (const auto& table : everyKind()) {
        SCOPED_TRACE(StringConverter::toUtf8(table->getTypeName()));
        // A nonzero hysteresis factor is used so that a leftover hysteresis part would show as
        // well.
        EXPECT_EQ(table->getValue(123.0, 1.0), 0.0);
        for (std::int32_t device : {staticDevice, dynamicDevice})
            EXPECT_EQ(table->getState(device), StateEmpty) << "device " << device;
        // With nothing stored, the minimum lies above the maximum. Code that loops over the range
        // of a table has to expect this inverted pair instead of a usable interval.
        EXPECT_EQ(table->getMinimumPosition(), infinity);
        EXPECT_EQ(table->getMaximumPosition(), -infinity);
        EXPECT_EQ(table->getMinimumIncrement(), infinity);
    }
}

// The value is static + factor * hysteresis, plus the dynamic offset for a mixed table. Positions
// -30 and 20 lie outside each grid, -4 lies on the hysteresis grid, and 4.2 falls between two
// points of the dynamic offset.
TEST(CorrectionTable2, ValueAndBoundsCoverEveryPart)
{
    for (const auto& table : everyKind()) {
        SCOPED_TRACE(StringConverter::toUtf8(table->getTypeName()));
        filled(table);
        const auto* mixed = dynamic_cast<const MixedTranslationTable2*>(table.get());
        for (double x : {-30.0, -4.0, 4.2, 20.0}) {
            SCOPED_TRACE(testing::Message() << "x " << x);
            const double dynamic = mixed ? mixed->getDynamicOffset().getValue(x) : 0.0;
            EXPECT_NEAR(table->getValue(x, 0.5),
                        table->getStatic().getValue(x) + 0.5 * table->getHysteresis().getValue(x) + dynamic, 1e-15);
        }
        // The bounds are taken over all parts: the minimum comes from the static part, the maximum
        // from the dynamic offset at 3 + 4 * 0.5 = 5, or without one from the hysteresis at -5 + 4
        // * 1.25 = 0. The finest grid sets the increment.
        EXPECT_EQ(table->getMinimumPosition(), -20.0);
        EXPECT_EQ(table->getMaximumPosition(), mixed ? 5.0 : 0.0);
        EXPECT_EQ(table->getMinimumIncrement(), mixed ? 0.5 : 1.25);
    }
}

// Completion depends on the class and the device. A translation table needs static samples to be
// complete, a rotation table also both offsets. A mixed table is complete for the static device
// with a static line alone, while the dynamic device also needs hysteresis and a dynamic offset
// that does not cancel the static part.
TEST(CorrectionTable2, CompletionStates)
{
    const LinearFunction line(0.0, 1.0);
    struct Case {
        const char* name;
        std::function<base::SmartPointer<BaseTable2>()> make;
        CompletionState staticState;
        CompletionState dynamicState;
    };
    // Turns a build step into a factory that makes a new table on each call. The step receives the
    // concrete class, so it can reach setOffset or getDynamicOffset, and only the finished table
    // is handed on as the base class.
    const auto translation = [](auto build) {
        return [build] {
            base::SmartPointer<TranslationTable2> table(new TranslationTable2);
            build(*table);
            return base::SmartPointer<BaseTable2>(table);
        };
    };
    const auto rotation = [](auto build) {
        return [build] {
            base::SmartPointer<RotationTable2> table(new RotationTable2);
            build(*table);
            return base::SmartPointer<BaseTable2>(table);
        };
    };
    const auto mixed = [](auto build) {
        return [build] {
            base::SmartPointer<MixedTranslationTable2> table(new MixedTranslationTable2);
            build(*table);
            return base::SmartPointer<BaseTable2>(table);
        };
    };
    // The cancelling case adds the constant 1 to the static part and takes it from the dynamic
    // offset. Their sum is zero, so the dynamic device counts the static side as missing and stays
    // partial despite the hysteresis.
    const Case cases[] = {
        {"translation: static line", translation([&](auto& t) { t.getStatic() += line; }), StatePartial,
         StatePartial},
        {"translation: static samples", translation([](auto& t) { t.getStatic() = curved(0, 1, 1); }), StateComplete,
         StateComplete},
        {"translation: hysteresis only", translation([&](auto& t) { t.getHysteresis() += line; }), StateEmpty,
         StateEmpty},
        {"rotation: offsets only", rotation([](auto& t) { t.setOffset(0, 1.0), t.setOffset(1, 0.0); }),
         StatePartial, StatePartial},
        {"rotation: samples and both offsets",
         rotation([](auto& t) { t.getStatic() = curved(0, 1, 1), t.setOffset(0, 1.0), t.setOffset(1, 2.0); }),
         StateComplete, StateComplete},
        {"rotation: samples and one offset",
         rotation([](auto& t) { t.getStatic() = curved(0, 1, 1), t.setOffset(1, 2.0); }), StatePartial,
         StatePartial},
        {"mixed: static line", mixed([&](auto& t) { t.getStatic() += line; }), StateComplete, StatePartial},
        {"mixed: static line and hysteresis",
         mixed([&](auto& t) { t.getStatic() += line, t.getHysteresis() += line; }), StateComplete, StateComplete},
        {"mixed: dynamic offset cancels static",
         mixed([&](auto& t) { t.getStatic() += line, t.getDynamicOffset() -= line, t.getHysteresis() += line; }),
         StateComplete, StatePartial},
        {"mixed: only the dynamic offset", mixed([&](auto& t) { t.getDynamicOffset() += line; }), StateEmpty,
         StatePartial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const base::SmartPointer<BaseTable2> table = c.make();
        EXPECT_EQ(table->getState(staticDevice), c.staticState);
        EXPECT_EQ(table->getState(dynamicDevice), c.dynamicState);
    }
    MixedTranslationTable2 table;
    table.getStatic() += line;
    // Device 7 is neither the static nor the dynamic one. It gets the empty state although the
    // static line alone would make this table complete for the static device.
    EXPECT_EQ(table.getState(7), StateEmpty);
}

// Each form is written from a filled table and read into a second table of the same class,
// followed by an exact comparison. One loop covers the forms, another the table kinds, so a new
// kind in everyKind is tested in each form.
TEST(CorrectionTable2, TheThreeStoredFormsGiveTheTableBack)
{
    struct Form {
        const char* name;
        std::function<void(const BaseTable2&, BaseTable2&)> copy;
    };
    const Form forms[] = {
        {"array",
         [](const BaseTable2& from, BaseTable2& to) {
             const base::SmartPointer<base::Array> array = from.toArray();
             // The array carries the uid of the table that wrote it, which links the stored data
             // to its class.
             EXPECT_EQ(array->getTypeUid(), from.getUid());
             to.fromArray(*array, false);
         }},
        {"binary",
         [](const BaseTable2& from, BaseTable2& to) {
             BinaryImage image;
             from.writeBinary(image.writer());
             base::BinaryReader reader = image.reader();
             to.readBinary(reader);
         }},
        {"text",
         [](const BaseTable2& from, BaseTable2& to) {
             TextSource source(writtenText([&](base::TextWriter& w) { from.write(w); }));
             to.read(source.reader());
             // The reader must stop exactly behind its own table. Text left over would be taken
             // for the start of whatever follows in a longer file.
             EXPECT_TRUE(source.reader().isAtEnd());
         }},
    };
    for (const Form& form : forms) {
        for (const auto& table : everyKind()) {
            SCOPED_TRACE(std::string(form.name) + " " + StringConverter::toUtf8(table->getTypeName()));
            filled(table);
            // The reader replaces what the target held.
            const base::SmartPointer<BaseTable2> target = filled(everyKind()[table->getUid() - RotationTable2::uid]);
            // The target must differ from the source, or a reader that did nothing would pass. It
            // therefore loses its static part and, as a rotation table, gains offset 1, which the
            // source does not have and the reader has to remove.
            target->getStatic().clear();
            if (auto* rotation = dynamic_cast<RotationTable2*>(target.get()))
                rotation->setOffset(1, 4.0);
            form.copy(*table, *target);
            expectSameTable(*target, *table);
        }
    }
}

// Text has a fixed place for both offsets and writes NotSet for a missing one, while the array
// leaves the entry out. On reading, both must lead to the same unset offset.
TEST(CorrectionTable2, AnOffsetNotSetIsLeftOutOrWrittenAsNotSet)
{
    RotationTable2 table;
    table.setOffset(0, 0.5);
    table.getStatic().set(0.0, 1.0, {0.0, 3.0, 0.0});
    const std::u16string text = writtenText([&](base::TextWriter& w) { table.write(w); });
    EXPECT_EQ(text, u"RotationOffsets\t0.5\tNotSet\r\n"
                    u"\r\n"
                    u"Static\r\n"
                    u"Line\tSlope\t0.\tIntercept\t1.\r\n"
                    u"Samples\tSize\t3\tFirstPosition\t0.\tLastPosition\t2.\tPositionIncrement\t1.\r\n"
                    u"Position\tValue\r\n"
                    u"0.\t-1.\r\n"
                    u"1.\t2.\r\n"
                    u"2.\t-1.\r\n"
                    u"\r\n"
                    u"Hysteresis\r\n"
                    u"Line\tSlope\t0.\tIntercept\t0.\r\n"
                    u"Samples\tSize\t0\r\n");

    const base::SmartPointer<base::Array> array = table.toArray();
    EXPECT_TRUE(array->contains(u"RotationOffset0"));
    EXPECT_FALSE(array->contains(u"RotationOffset1"));

    RotationTable2 read;
    // Offset 1 is set beforehand so that the reader has something to clear. After reading, the
    // flag must be false and the value back at 0, not still 3.
    read.setOffset(1, 3.0);
    TextSource source(text);
    read.read(source.reader());
    EXPECT_FALSE(read.getOffset(1).set);
    EXPECT_EQ(read.getOffset(1).value, 0.0);
    EXPECT_EQ(read.getOffset(0), (RotationTable2::Offset{true, 0.5}));
    // Set again for the array form. There the key is missing altogether, and a reader that handled
    // only the keys it finds would keep the 3.
    read.setOffset(1, 3.0);
    read.fromArray(*array, false);
    EXPECT_EQ(read.getOffset(1), RotationTable2::Offset{});
}

TEST(CorrectionTable2, DamagedTextIsRefused)
{
    MixedTranslationTable2 mixed;
    fill(mixed);
    const std::u16string good = writtenText([&](base::TextWriter& w) { mixed.write(w); });
    // Left empty, so both of its offsets are written as NotSet. The pattern with the carriage
    // return below then hits the second one, because a tab follows the first.
    RotationTable2 rotation;
    const std::u16string goodRotation = writtenText([&](base::TextWriter& w) { rotation.write(w); });
    // Changes the first occurrence only. If the pattern is not in the text, find returns npos and
    // replace throws std::out_of_range, so a case cannot pass unnoticed with undamaged text after
    // a change of the format.
    const auto replaced = [](std::u16string text, const std::u16string& from, const std::u16string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        const char* name;
        BaseTable2* table;
        std::u16string text;
        const MessageEntry& message;
    };
    // Keywords must match exactly, including case and trailing blanks, and a number with a decimal
    // comma is refused. The expected message shows which layer noticed the damage: the table for
    // its keywords, the math code for the line, the base reader for the end of the text.
    const Case cases[] = {
        {"static keyword", &mixed, replaced(good, u"Static", u"static"), cat::MSG_CorruptCalibrationFile},
        {"hysteresis keyword", &mixed, replaced(good, u"Hysteresis\r", u"Hysteresis \r"),
         cat::MSG_CorruptCalibrationFile},
        {"dynamic offset keyword", &mixed, replaced(good, u"DynamicOffset", u"Dynamic"),
         cat::MSG_CorruptCalibrationFile},
        {"offsets keyword", &rotation, replaced(goodRotation, u"RotationOffsets", u"Offsets"),
         cat::MSG_CorruptCalibrationFile},
        {"offset number", &rotation, replaced(goodRotation, u"NotSet\r", u"1,5\r"),
         kvr::cat::MSG_WrongFormat},
        {"line keyword", &mixed, replaced(good, u"Slope", u"slope"), math::cat::MSG_InvalidInputFormat},
        {"text ends early", &mixed, good.substr(0, good.find(u"DynamicOffset")), base::cat::MSG_EndOfFileReached},
        {"empty", &rotation, u"", base::cat::MSG_EndOfFileReached},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSource source(c.text);
        // The two tables are reused for one damaged text after another. Only the raised message is
        // checked, not what a table holds after a failed read.
        EXPECT_TRUE(raises([&] { c.table->read(source.reader()); }, c.message));
    }
}

TEST(CorrectionTable2, TruncatedBinaryIsRefused)
{
    MixedTranslationTable2 table;
    fill(table);
    BinaryImage image;
    table.writeBinary(image.writer());
    const std::string bytes = image.bytes();
    // The cuts reach from no data at all to a single missing byte. The last one shows that the
    // reader needs the whole image and does not accept a table whose end is lost.
    for (std::size_t size : {std::size_t{0}, std::size_t{19}, bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(size);
        BinaryImage cut(bytes.substr(0, size));
        base::BinaryReader reader = cut.reader();
        MixedTranslationTable2 read;
        EXPECT_TRUE(raises([&] { read.readBinary(reader); }, base::cat::MSG_UnexpectedEndOfStream));
    }
}

TEST(CorrectionTable2, TabularExport)
{
    MixedTranslationTable2 table;
    table.getStatic() += LinearFunction(1.0, 2.0);
    table.getHysteresis().set(0.0, 1.0, {0.0, 3.0, 0.0});
    table.getDynamicOffset() += LinearFunction(0.0, -1.0);
    EXPECT_EQ(writtenText([&](base::TextWriter& w) { table.writeHeader(w, true, true, u"X", true); }),
              u"Position\tX:Line:Static\tX:Static\tX:Line:Hysteresis\tX:Hysteresis\tX:Line:DynamicOffset\t"
              u"X:DynamicOffset\r\n");
    // With the flags clear, the position and line columns drop out and the row ends in a tab
    // instead of a line break, so the columns of another table can follow on the same row.
    EXPECT_EQ(writtenText([&](base::TextWriter& w) { table.writeHeader(w, false, false, u"", false); }),
              u"Static\tHysteresis\tDynamicOffset\t");
    EXPECT_EQ(writtenText([&](base::TextWriter& w) { table.writeRow(w, 1.0, true, true, true); }),
              u"1.\t3.\t3.\t1.\t3.\t-1.\t-1.\r\n");
    EXPECT_EQ(writtenText([&](base::TextWriter& w) { table.writeRow(w, 2.0, false, false, false); }),
              u"4.\t0.\t-1.\t");
    EXPECT_EQ(writtenText([&](base::TextWriter& w) { table.writeLines(w, u"Y"); }),
              u"Y\tStatic\tLine\tSlope\t1.\tIntercept\t2.\r\n"
              u"Y\tHysteresis\tLine\tSlope\t0.\tIntercept\t1.\r\n"
              u"Y\tDynamicOffset\tLine\tSlope\t0.\tIntercept\t-1.\r\n");
    // An empty prefix removes the first column together with its tab. A plain translation table
    // has no third row, since it has no dynamic offset.
    TranslationTable2 plain;
    EXPECT_EQ(writtenText([&](base::TextWriter& w) { plain.writeLines(w, u""); }),
              u"Static\tLine\tSlope\t0.\tIntercept\t0.\r\nHysteresis\tLine\tSlope\t0.\tIntercept\t0.\r\n");
}

TEST(CorrectionTable2, TablesForADeviceType)
{
    MixedTranslationTable2 table;
    fill(table);
    const LineTable2 marker = curved(100.0, 1.0, 9.0);
    LineTable2 staticCopy;
    // Starts with foreign content so that the calls below can be told apart: cleared for the
    // static device, overwritten for the dynamic one, left alone for other devices.
    LineTable2 hysteresisCopy = marker;

    table.getTables(staticDevice, staticCopy, hysteresisCopy);
    expectSamePart(staticCopy, table.getStatic());
    EXPECT_TRUE(hysteresisCopy.isZero());

    table.getTables(dynamicDevice, staticCopy, hysteresisCopy);
    expectSamePart(hysteresisCopy, table.getHysteresis());
    // For the dynamic device the first output is the sum of the static part and the dynamic
    // offset. Their grids do not overlap, so values are compared at a few positions instead of
    // samples.
    for (double x : {-20.0, 0.0, 4.0})
        EXPECT_NEAR(staticCopy.getValue(x), table.getStatic().getValue(x) + table.getDynamicOffset().getValue(x), 1e-12)
            << "x " << x;

    // The previous call overwrote the marker, so it is put back first. An unknown device then
    // yields the plain static part and leaves the hysteresis output untouched, so a caller must
    // not take that output for a result.
    hysteresisCopy = marker;
    table.getTables(5, staticCopy, hysteresisCopy);
    expectSamePart(staticCopy, table.getStatic());
    expectSamePart(hysteresisCopy, marker);
}

TEST(CorrectionTable2, DuplicatesAreDeepCopiesOfTheirOwnClass)
{
    for (const auto& table : everyKind()) {
        SCOPED_TRACE(StringConverter::toUtf8(table->getTypeName()));
        filled(table);
        const base::SmartPointer<base::Storable> copy = table->clone();
        auto* duplicate = dynamic_cast<BaseTable2*>(copy.get());
        ASSERT_NE(duplicate, nullptr);
        expectSameTable(*duplicate, *table);
        // Changes the copy only. If both shared their static part, the intercepts would still
        // agree. The check needs an intercept other than zero, because negation would not change
        // that.
        duplicate->getStatic().negate();
        EXPECT_NE(duplicate->getStatic().getLine().intercept, table->getStatic().getLine().intercept);
        EXPECT_TRUE(table->isOfType(BaseTable2::uid));
        EXPECT_TRUE(table->isOfType(base::Storable::uid));
    }
    // By type, a mixed table also counts as a translation table, but a rotation table does not.
    // Code that asks for translation tables therefore receives mixed ones too.
    EXPECT_TRUE(MixedTranslationTable2().isOfType(TranslationTable2::uid));
    EXPECT_FALSE(RotationTable2().isOfType(TranslationTable2::uid));
}

// --- tables of the older model -------------------------------------------------------------

TranslationTable oldTable(double scale, double hysteresisScale)
{
    TranslationTable table;
    table.setSamples(-10.0, 5.0, {0.0, scale, -scale, 0.5 * scale},
                     {hysteresisScale, 0.0, hysteresisScale, -hysteresisScale});
    table.setLines(0.001 * scale, 0.1, 0.002, -0.2 * hysteresisScale);
    return table;
}

TEST(CorrectionTable2, AssignTakesOverTheOldTable)
{
    const TranslationTable old = oldTable(0.3, 0.05);
    TranslationTable lines;
    lines.setLines(1.0, 2.0, 3.0, 4.0);
    // The list type is spelled out because the two addresses differ in const, so it could not be
    // deduced from the braces. The second source has lines only, which covers a take-over without
    // samples.
    for (const TranslationTable* source : std::initializer_list<const TranslationTable*>{&old, &lines}) {
        MixedTranslationTable2 table;
        // Filled first, because an old translation table knows no dynamic offset. Taking it over
        // must clear the one already there, or it would be added to each value.
        fill(table);
        EXPECT_TRUE(table.assign(*source));
        EXPECT_TRUE(table.getDynamicOffset().isZero());
        for (double x : {-12.0, -10.0, -3.0, 4.0, 9.0}) {
            SCOPED_TRACE(x);
            EXPECT_NEAR(table.getStatic().getValue(x), source->getValue(x, 0.0), 1e-12);
            EXPECT_NEAR(table.getValue(x, 1.0), source->getValue(x, 1.0), 1e-12);
        }
    }
}

// Where the two old tables disagree, import reports each differing part once, returns false and
// still keeps the video table. A false result therefore means a logged difference, not an
// unchanged or empty table.
TEST(CorrectionTable2, ImportLogsEachInconsistentPart)
{
    struct Case {
        const char* name;
        TranslationTable video;
        std::vector<int> messages;
    };
    const TranslationTable touch = oldTable(0.3, 0.05);
    TranslationTable otherLines = touch;
    // Repeats the other lines of the touch table, where the hysteresis intercept is -0.2 * 0.05 =
    // -0.01, and changes only the static slope from 0.0003 to 0.5. One message is expected,
    // although all samples are equal.
    otherLines.setLines(0.5, 0.1, 0.002, -0.01);
    const Case cases[] = {
        {"equal", touch, {}},
        {"static differs", oldTable(0.31, 0.05), {1010}},
        {"both differ", oldTable(0.31, 0.06), {1010, 1010}},
        {"only the static line differs", otherLines, {1010}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvr::test::LogRecorder log;
        TranslationTable2 table;
        EXPECT_EQ(table.import(touch, c.video), c.messages.empty());
        EXPECT_EQ(log.messageIds(), c.messages);
        for (const auto& item : log.items())
            EXPECT_EQ(item->getType(), LogTypeError);
        for (double x : {-10.0, 1.0, 7.0})
            EXPECT_NEAR(table.getValue(x, 1.0), c.video.getValue(x, 1.0), 1e-12) << x;
    }
}

// The mixed table keeps the touch values as its static part and takes the hysteresis from video.
// The dynamic offset is video minus touch, so static plus offset gives the video values at factor
// 0.
TEST(CorrectionTable2, MixedImportKeepsTouchAndTheVideoDifferenceAsDynamicOffset)
{
    struct Case {
        const char* name;
        TranslationTable touch;
        TranslationTable video;
        std::vector<int> messages;
    };
    const Case cases[] = {
        {"same hysteresis", oldTable(0.3, 0.05), oldTable(0.2, 0.05), {}},
        {"zero video hysteresis", oldTable(0.3, 0.05), oldTable(0.2, 0.0), {}},
        {"other video hysteresis", oldTable(0.3, 0.05), oldTable(0.2, 0.07), {1011}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TranslationTable video = c.video;
        // Zero hysteresis samples alone do not make the hysteresis zero, since the old table keeps
        // its slope of 0.002 in the line. Both hysteresis line values are cleared here, and the
        // static ones are passed back unchanged.
        if (c.video.getHysteresisSamples() == Samples(4, 0.0))
            video.setLines(video.getStaticSlope(), video.getStaticIntercept(), 0.0, 0.0);
        kvr::test::LogRecorder log;
        MixedTranslationTable2 table;
        // True also when the hysteresis differs. Unlike the plain import, the mismatch is only
        // logged as information, and a video table without hysteresis is not reported at all.
        EXPECT_TRUE(table.import(c.touch, video));
        EXPECT_EQ(log.messageIds(), c.messages);
        for (const auto& item : log.items())
            EXPECT_EQ(item->getType(), LogTypeInfo);
        for (double x : {-10.0, 1.0, 7.0}) {
            SCOPED_TRACE(x);
            EXPECT_NEAR(table.getStatic().getValue(x), c.touch.getValue(x, 0.0), 1e-12);
            EXPECT_NEAR(table.getValue(x, 0.0), video.getValue(x, 0.0), 1e-12);
            // Factor 1 minus factor 0 isolates the hysteresis of the old table. It must be that of
            // video even where touch has another one or video has none.
            EXPECT_NEAR(table.getHysteresis().getValue(x), video.getValue(x, 1.0) - video.getValue(x, 0.0), 1e-12);
        }
    }
}

} // namespace
} // namespace kvr::dev::calib

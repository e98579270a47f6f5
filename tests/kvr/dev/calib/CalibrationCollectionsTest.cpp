// The collections of the calibration library and their elements: the pattern they share,
// probe sets with their built-in sets and run-time probe records, forks with the built-in
// forks and their device interface, calibration bars and their text form.

#include "kvr/base/Messages.h"
#include "kvr/base/param/SimpleNameGenerator.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/dev/calib/CalibModule.h"
#include "kvr/dev/calib/CalibrationBar.h"
#include "kvr/dev/calib/Fork.h"
#include "kvr/dev/calib/ProbeSet.h"
#include "kvr/math/GeometrySettings.h"

#include "support/CustomizableChangeLog.h"
#include "support/Raises.h"
#include "support/ArrayTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <optional>
#include <regex>

namespace kvr::dev::calib {
namespace {

using base::Array;
using base::SmartPointer;
using testsupport::raises;

using kvr::test::idsOf;

// The expected member keys in their stored order: two fixed ones, then one for each probe. The
// keys count from 1, while getDigitalProbe and setDigitalProbe count from 0, so index 3 belongs to
// "DigitalProbe 4".
std::vector<std::u16string> probeSetIds(std::uint32_t probes)
{
    std::vector<std::u16string> ids{u"Network", u"Number of Probes"};
    for (std::uint32_t i = 1; i <= probes; ++i)
        ids.push_back(u"DigitalProbe " + StringConverter::uintToWString(i));
    return ids;
}

// The regular expressions and the failure messages below work on narrow strings, so the UTF-16
// texts are converted for them.
std::string narrow(const std::u16string& text) { return StringConverter::toUtf8(text); }

// A new collection with the members that stored data gives it, ready to take elements.
template <class C>
SmartPointer<C> readyCollection()
{
    // The tests that add elements, or copy and compare whole collections, start from here.
    // createElement and the built-in forks also work on a bare collection, as newProbeSet, newBar
    // and the fork tests show.
    auto collection = base::makeSmartPointer<C>();
    collection->addArray(base::CollectionBase::elementsKey, base::makeSmartPointer<Array>(), Iid::silent());
    collection->addStorable(base::Collection::nameGeneratorKey, base::makeSmartPointer<base::SimpleNameGenerator>(),
                            Iid::silent());
    collection->markChanged();
    return collection;
}

// --- the pattern -----------------------------------------------------------------------------

TEST(CalibrationCollections, FollowOnePattern)
{
    // One row for each collection class, so that a new collection of the same pattern needs just
    // another row. supportsDefault decides what the collection answers as its default element once
    // something has been added.
    struct Case {
        const char* name;
        std::function<SmartPointer<base::Collection>()> make;
        Uid collectionUid;
        Uid elementUid;
        const char16_t* elementClass;
        const char16_t* displayType;
        bool supportsDefault;
    };
    const Case cases[] = {
        {"probe sets", [] { return SmartPointer<base::Collection>(readyCollection<ProbeSetCollection>()); }, 0x1D000A, 0x1D0009,
         u"ProbeSet", u"Probe Set", false},
        {"forks", [] { return SmartPointer<base::Collection>(readyCollection<ForkCollection>()); }, 0x1D0008, 0x1D0006,
         u"Fork", u"Fork", true},
        {"calibration bars",
         [] { return SmartPointer<base::Collection>(readyCollection<CalibrationBarCollection>()); }, 0x1D0020,
         0x1D001F, u"CalibrationBar", u"Calibration Bar", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SmartPointer<base::Collection> collection = c.make();
        EXPECT_EQ(collection->getUid(), c.collectionUid);
        EXPECT_TRUE(collection->isOfType(base::Collection::uid));
        EXPECT_EQ(collection->getElementUid(), c.elementUid);
        EXPECT_TRUE(collection->canBeEmpty());
        EXPECT_EQ(collection->supportsDefault(), c.supportsDefault);

        const SmartPointer<base::Element> element = collection->createElement();
        // ASSERT, since the checks that follow go through the pointer.
        ASSERT_TRUE(element);
        EXPECT_EQ(element->getUid(), c.elementUid);
        EXPECT_EQ(element->getTypeName(), c.elementClass);
        EXPECT_TRUE(element->isOfType(base::Element::uid));
        EXPECT_EQ(element->getDisplayTypeText(), c.displayType);
        EXPECT_EQ(collection->getElementTypeText(), c.displayType);
        EXPECT_TRUE(element->isModified());
        // Made, not added.
        EXPECT_EQ(collection->getCount(), 0u);
        // createElement hands out a loose element. Until addElement is called, the collection
        // neither counts it, nor holds it, nor takes it as its default.
        EXPECT_FALSE(element->isHeldByElement());
        EXPECT_FALSE(collection->getDefaultElement());

        // A copy is of the element's own class with the same elements.
        const SmartPointer<Array> copy = element->cloneWithReferences(false, true);
        EXPECT_EQ(copy->getUid(), c.elementUid);
        // The result 0 means equal. Members are matched by their keys here, and the UID check
        // above is needed besides to show that the copy did not fall back to a base class.
        EXPECT_EQ(copy->compare(*element, false, true, base::ArrayCompareMode::ByIdentifier), 0);

        collection->addElement(u"First", element, Iid::null());
        EXPECT_EQ(collection->getCount(), 1u);
        // Where defaults are supported, as with forks, the first element added becomes the default
        // without a further call. The other two collections still answer null with an element in
        // them.
        EXPECT_EQ(collection->getDefaultElement().get(), c.supportsDefault ? element.get() : nullptr);
        const SmartPointer<Array> collectionCopy = collection->cloneWithReferences(false, true);
        EXPECT_EQ(collectionCopy->getUid(), c.collectionUid);

        for (const Uid uid : {c.collectionUid, c.elementUid}) {
            // The library's factory must know both classes of each pair, the collection and its
            // element, or stored data could not be turned back into objects.
            const auto made = createObject(uid);
            ASSERT_NE(made, nullptr) << uid;
            EXPECT_EQ(made->getUid(), uid);
        }
    }
}

// --- probe sets ------------------------------------------------------------------------------

SmartPointer<ProbeSet> newProbeSet()
{
    // The collection lives just for this call, and the probe set outlives it through its own smart
    // pointer. The temporary returned by createElement lasts until the end of the statement, so
    // the new pointer takes its share before the old one lets go. An element of another class
    // would give a null pointer.
    ProbeSetCollection collection;
    return SmartPointer<ProbeSet>(dynamic_cast<ProbeSet*>(collection.createElement().get()));
}

TEST(ProbeSet, ANewSetHasSixEmptyProbesAndResizesFromTheEnd)
{
    const auto probeSet = newProbeSet();
    ASSERT_TRUE(probeSet);
    EXPECT_EQ(idsOf(*probeSet), probeSetIds(6));
    EXPECT_EQ(probeSet->getNetwork(), 0u);
    EXPECT_EQ(probeSet->getNumberOfProbes(), 6u);
    EXPECT_EQ(probeSet->getType(probeSet->getIndex(u"Number of Probes")), base::ValueTypeIds::UInt);
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(probeSet->getDigitalProbe(i), u"");

    // Index 1 is the key "DigitalProbe 2". Its text is the marker for the resizing below: growing
    // from 6 to 9 adds empty probes at the end, and shrinking to 2 takes 9 down to 3 away, so the
    // marker must survive both. With 0 probes just the two fixed members remain.
    probeSet->setDigitalProbe(1, u"kept", Iid::null());
    probeSet->setNumberOfProbes(9, Iid::null());
    EXPECT_EQ(idsOf(*probeSet), probeSetIds(9));
    EXPECT_EQ(probeSet->getDigitalProbe(8), u"");
    probeSet->setNumberOfProbes(2, Iid::null());
    EXPECT_EQ(idsOf(*probeSet), probeSetIds(2));
    EXPECT_EQ(probeSet->getDigitalProbe(1), u"kept");
    probeSet->setNumberOfProbes(0, Iid::null());
    EXPECT_EQ(idsOf(*probeSet), probeSetIds(0));
    // The index 26 is that of the last probe in the largest built-in set, which has 27.
    EXPECT_EQ(ProbeSet::makeDigitalProbeKey(26), u"DigitalProbe 27");
}

TEST(ProbeSet, SettersAnnounceUnlessSilentAndAnEqualCountStillAnnounces)
{
    // The log hears the set from here on. Each case makes the same change twice, first with the
    // silent originator and then with a real one.
    const auto probeSet = newProbeSet();
    test::CustomizableChangeLog log;
    log.listen(*probeSet, "set");
    const Iid someone(7, 7);
    struct Case {
        const char* name;
        std::function<void(const Iid&)> change;
    };
    const Case cases[] = {
        {"network", [&](const Iid& o) { probeSet->setNetwork(3, o); }},
        {"equal count", [&](const Iid& o) { probeSet->setNumberOfProbes(6, o); }},
        {"probe text", [&](const Iid& o) { probeSet->setDigitalProbe(5, u"207K114A31", o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that announcements of the case before cannot pass for those of
        // this one.
        log.clear();
        c.change(Iid::silent());
        EXPECT_TRUE(log.lines().empty());
        // The silent call has already stored the value, so this one writes an equal value and must
        // still announce it. Forks behave differently: their setters keep quiet when a value does
        // not change.
        c.change(someone);
        ASSERT_FALSE(log.originators().empty());
        // The originator has to come through unchanged to the listener.
        EXPECT_EQ(log.originators().back(), someone);
    }
    EXPECT_EQ(idsOf(*probeSet), probeSetIds(6));
    EXPECT_EQ(probeSet->getNetwork(), 3u);
}

TEST(ProbeSet, MissingElementsFailAndGiveTheLockBack)
{
    // Made by its constructor and not by the collection, the probe set has no members at all. The
    // new count cannot be stored under a key that is missing, and the failure must not leave half
    // of a set behind.
    SmartPointer<ProbeSet> empty(new ProbeSet);
    EXPECT_TRUE(raises([&] { empty->setNumberOfProbes(3, Iid::null()); }, base::cat::MSG_ItemNotFound));
    EXPECT_EQ(empty->getSize(), 0u);

    const auto gap = newProbeSet();
    // Index 3 is the key "DigitalProbe 4", now a gap in the middle. Shrinking from 6 to 2 has to
    // take that key away and fails on it, and writing a text to index 3 fails because the setter
    // does not add a missing probe.
    gap->remove(std::u16string_view(u"DigitalProbe 4"), Iid::silent());
    EXPECT_TRUE(raises([&] { gap->setNumberOfProbes(2, Iid::null()); }, base::cat::MSG_ItemNotFound));
    EXPECT_TRUE(raises([&] { gap->setDigitalProbe(3, u"x", Iid::null()); }, base::cat::MSG_ItemNotFound));
    // The lock was given back.
    gap->setNetwork(1, Iid::null());
    EXPECT_EQ(gap->getNetwork(), 1u);

    // A probe key that exists already cannot be added again.
    const auto extra = newProbeSet();
    // The stored count is turned to 5 behind the setter's back while six probe keys exist. Growing
    // to 6 then means adding index 5, the key "DigitalProbe 6", which is still there.
    extra->setUInt(std::u16string_view(u"Number of Probes"), 5, Iid::silent());
    EXPECT_TRUE(raises([&] { extra->setNumberOfProbes(6, Iid::null()); }, base::cat::MSG_UnableToAdd));
}

TEST(ProbeSetCollection, MakesTheBuiltInProbeSets)
{
    const SmartPointer<ProbeSetCollection> held = readyCollection<ProbeSetCollection>();
    // The smart pointer above keeps the collection alive; this reference is just a shorter way to
    // it.
    ProbeSetCollection& collection = *held;
    // Three digits, a letter, three digits, a letter and two digits, ten characters in all, as in
    // "207K114A31". regex_match demands the whole text, so longer texts fail.
    const std::regex serialForm("[0-9]{3}[A-Z][0-9]{3}[A-Z][0-9]{2}");
    struct Case {
        std::int32_t type;
        std::uint32_t probes;
        bool serialNumbers;
    };
    // Types 0 to 3 come with serial numbers; 4 to 6 fix just the number of probes and leave the
    // texts empty. The rows have to stay in the order of their types, because the texts are
    // collected by row and read below as texts[2] or texts[3].
    const Case cases[] = {{0, 6, true},  {1, 6, true},  {2, 6, true},  {3, 9, true},
                          {4, 6, false}, {5, 9, false}, {6, 27, false}};
    std::vector<std::vector<std::u16string>> texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const SmartPointer<ProbeSet> probeSet = collection.createBuiltInProbeSet(c.type);
        EXPECT_EQ(idsOf(*probeSet), probeSetIds(c.probes));
        EXPECT_EQ(probeSet->getNetwork(), 0u);
        EXPECT_FALSE(probeSet->isHeldByElement());
        texts.emplace_back();
        for (std::uint32_t i = 0; i < c.probes; ++i) {
            const std::u16string text = probeSet->getDigitalProbe(i);
            texts.back().push_back(text);
            if (c.serialNumbers)
                EXPECT_TRUE(std::regex_match(narrow(text), serialForm)) << narrow(text);
            else
                EXPECT_EQ(text, u"");
        }
    }
    // Sets 0 and 1 differ, set 3 continues the series of set 2 (numbered 1 to 9).
    EXPECT_NE(texts[0], texts[1]);
    // Set 3 has nine probes and set 2 has six, so just the first six can be compared.
    EXPECT_EQ(std::vector<std::u16string>(texts[3].begin(), texts[3].begin() + 6), texts[2]);
    for (std::uint32_t i = 0; i < 9; ++i) {
        // The first eight characters name the series and the last two the running number: index 0
        // ends in "01", index 8 in "09". The fixed "0" in front is right because the series stops
        // at nine.
        EXPECT_EQ(texts[3][i].substr(0, 8), texts[3][0].substr(0, 8));
        EXPECT_EQ(texts[3][i].substr(8), u"0" + StringConverter::uintToWString(i + 1));
    }
    EXPECT_EQ(collection.getCount(), 0u);

    // A type without built-in contents gives the defaults.
    const SmartPointer<base::Element> plain = collection.createElement();
    // The numbers lie just above the last type, below the first and far outside. None of them
    // fails; each gives what createElement gives, a set with six empty probes, here compared by
    // position as well as by key.
    for (const std::int32_t type : {7, -1, 1000}) {
        const SmartPointer<ProbeSet> other = collection.createBuiltInProbeSet(type);
        EXPECT_EQ(other->compare(*plain, false, true, base::ArrayCompareMode::ByPositionAndIdentifier), 0) << type;
    }
}

TEST(ProbeSet, ACopyHoldsCopiesOfTheProbeRecords)
{
    const auto source = newProbeSet();
    // The probe records are kept beside the array members, so the copy has to carry them over
    // separately. The second record has nothing but its defaults and is there for the count.
    SmartPointer<instr::dpr::DigProbe> probe(new instr::dpr::DigProbe);
    probe->text5 = u"head 1";
    probe->real12 = 0.25;
    source->getDigProbes().append(probe);
    source->getDigProbes().append(SmartPointer<instr::dpr::DigProbe>(new instr::dpr::DigProbe));

    const SmartPointer<Array> copy = source->cloneWithReferences(false, true);
    // cloneWithReferences returns the array base class, and the records can be reached just
    // through ProbeSet.
    auto* copied = dynamic_cast<ProbeSet*>(copy.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->getDigProbes().size(), 2u);
    EXPECT_NE(copied->getDigProbes()[0].get(), probe.get());
    EXPECT_EQ(copied->getDigProbes()[0]->text5, u"head 1");
    EXPECT_EQ(copied->getDigProbes()[0]->real12, 0.25);
    // Changing the original after the copy shows that the copy owns records of its own; with
    // shared pointers both would now read "changed".
    probe->text5 = u"changed";
    EXPECT_EQ(copied->getDigProbes()[0]->text5, u"head 1");

    // The records are not stored: a probe set read from its array has none.
    SmartPointer<ProbeSet> fresh(new ProbeSet);
    EXPECT_TRUE(fresh->getDigProbes().empty());
}


// --- forks -----------------------------------------------------------------------------------

TEST(ForkCollection, MakesForksWithTheirGeometry)
{
    const SmartPointer<ForkCollection> held = readyCollection<ForkCollection>();
    ForkCollection& collection = *held;
    struct Case {
        const char* name;
        std::function<SmartPointer<Fork>()> make;
        double probeDistance;
        double edgeMidpointDistance;
        math::Vector3DBase shank1;
        math::Vector3DBase shank2;
    };
    // The first row is a fork as createElement leaves it, with both distances and both
    // displacements zero. It shows that the values of the other two rows come from the built-in
    // forks and not from the defaults.
    const Case cases[] = {
        {"new", [&] { return SmartPointer<Fork>(dynamic_cast<Fork*>(collection.createElement().get())); }, 0.0, 0.0,
         {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
        {"built-in 0", [&] { return collection.createBuiltInFork0(); }, 105.0, 63.0, {10.0, 10.0, -50.0},
         {-45.0, 0.0, -54.0}},
        {"built-in 1", [&] { return collection.createBuiltInFork1(); }, 220.0, 118.0, {0.0, 0.0, -50.0},
         {-78.0, 0.0, -54.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SmartPointer<Fork> fork = c.make();
        ASSERT_TRUE(fork);
        EXPECT_EQ(idsOf(*fork), (std::vector<std::u16string>{u"ProbeSetX", u"ProbeDistance", u"EdgeMidpointDistance",
                                                               u"DisplacementShank1", u"DisplacementShank2"}));
        // The first member, ProbeSetX, exists but holds no value. It still counts as a member, so
        // the distances start at position 1.
        EXPECT_EQ(fork->getType(0), base::ValueTypeIds::Nil);
        EXPECT_EQ(fork->getProbeDistance(), c.probeDistance);
        EXPECT_EQ(fork->getEdgeMidpointDistance(), c.edgeMidpointDistance);
        // The distances carry a quantity besides their number. A distance stored without it would
        // have the right value and still fail here.
        EXPECT_EQ(fork->getQuantityId(fork->getIndex(u"ProbeDistance")), base::QuantityPositiveLength);
        EXPECT_EQ(fork->getQuantityId(fork->getIndex(u"EdgeMidpointDistance")), base::QuantityPositiveLength);
        EXPECT_EQ(fork->getDisplacementShank1(), c.shank1);
        EXPECT_EQ(fork->getDisplacementShank2(), c.shank2);
        // The class of the stored displacement matters, because the getter refuses an array of
        // another class, as the setter test for forks shows.
        EXPECT_EQ(fork->getArray(u"DisplacementShank2")->getUid(), math::Position3DCtm::uid);
        EXPECT_FALSE(fork->isHeldByElement());
    }
    EXPECT_EQ(collection.getCount(), 0u);
}

TEST(Fork, AnswersTheDeviceInterface)
{
    ForkCollection collection;
    const SmartPointer<Fork> fork = collection.createBuiltInFork0();
    // The questions go through the interface and not through Fork, so the answers must come from
    // the overrides.
    const MeasuringDevice& device = *fork;
    EXPECT_TRUE(device.isAvailable());
    EXPECT_FALSE(device.isSimulated());
    EXPECT_EQ(device.getMeasurementDeviceType(), MeasurementDeviceType::Fork);
    // Pins the number behind the enumerator, so that reordering the enumeration shows up here.
    EXPECT_EQ(static_cast<int>(device.getMeasurementDeviceType()), 2);
    // Starts with values other than zero, so that getOffset has to write all three; with a zero
    // vector a call that did nothing would pass as well.
    math::Vector3DBase offset(1.0, 2.0, 3.0);
    device.getOffset(offset);
    EXPECT_EQ(offset, math::Vector3DBase(0.0, 0.0, 0.0));

    // A copy is a fork too.
    const SmartPointer<Array> copy = fork->cloneWithReferences(false, true);
    // A cast from the array side to the interface side of the object succeeds just when the copy
    // is a complete fork. The null check guards the call below.
    auto* copiedDevice = dynamic_cast<MeasuringDevice*>(copy.get());
    ASSERT_NE(copiedDevice, nullptr);
    EXPECT_EQ(copiedDevice->getMeasurementDeviceType(), MeasurementDeviceType::Fork);
    EXPECT_EQ(dynamic_cast<Fork&>(*copy).getProbeDistance(), 105.0);
}

TEST(Fork, SettersAnnounceRealChangesOnly)
{
    ForkCollection collection;
    const SmartPointer<Fork> fork = collection.createBuiltInFork1();
    test::CustomizableChangeLog log;
    log.listen(*fork, "fork", true);
    const Iid someone(3, 4);

    // 220 and 118 are the distances that built-in fork 1 already has, so neither call changes
    // anything and the log must stay empty.
    fork->setProbeDistance(220.0, someone);
    fork->setEdgeMidpointDistance(118.0, someone);
    EXPECT_TRUE(log.lines().empty());

    fork->setProbeDistance(221.5, someone);
    EXPECT_EQ(fork->getProbeDistance(), 221.5);
    ASSERT_FALSE(log.originators().empty());
    EXPECT_EQ(log.originators().back(), someone);

    log.clear();
    fork->setDisplacementShank1({1.0, -2.0, 3.5}, someone);
    EXPECT_EQ(fork->getDisplacementShank1(), math::Vector3DBase(1.0, -2.0, 3.5));
    EXPECT_FALSE(log.lines().empty());
    log.clear();
    // A silent originator covers the whole set of values: both distances and both displacements
    // may change, and nothing is announced. The displacement read below is that of built-in fork
    // 0.
    fork->applyBuiltInFork(0, Iid::silent());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(fork->getDisplacementShank2(), math::Vector3DBase(-45.0, 0.0, -54.0));
    // There is no built-in fork with the number 2. The fork still holds the values of number 0
    // from the step above, and the distance stays at that 105 and does not turn to the 220 of
    // number 1.
    fork->applyBuiltInFork(2, someone);
    EXPECT_EQ(fork->getProbeDistance(), 105.0);

    // Stored data with a displacement of another class is unreadable, not fatal.
    fork->setArray(u"DisplacementShank1", base::makeSmartPointer<math::Direction3DCtm>(), Iid::silent());
    EXPECT_TRUE(raises([&] { fork->getDisplacementShank1(); }, base::cat::MSG_IncompatibleTypes));
}

TEST(CalibrationCollections, GroupObjectsKeepWhatStoredDataGivesThem)
{
    struct Case {
        const char* name;
        Uid uid;
        const char16_t* className;
    };
    // These two classes add no members when they are made, so the size starts at 0.
    const Case cases[] = {{"forks", Forks::uid, u"Forks"}, {"bars", CalibrationBars::uid, u"CalibrationBars"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Identifiable> made = createObject(c.uid);
        ASSERT_NE(made, nullptr);
        auto* group = dynamic_cast<base::Structured*>(made.get());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->getUid(), c.uid);
        EXPECT_EQ(group->getTypeName(), c.className);
        EXPECT_EQ(group->getSize(), 0u);
        // The key is not one that the classes set up themselves. It must live in the object and go
        // along into a copy, so that stored members are not lost on the way.
        group->addWString(u"kept", u"as stored", Iid::silent());
        const SmartPointer<Array> copy = group->cloneWithReferences(false, true);
        EXPECT_EQ(copy->getUid(), c.uid);
        EXPECT_EQ(copy->getWString(u"kept"), u"as stored");
    }
}

// --- calibration bars ------------------------------------------------------------------------

// A fixed zone for the time text of the dump; restored afterwards.
class CalibrationBarInUtc : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // The text is copied at once, because the pointer from getenv may no longer be valid after
        // the setenv below. The empty optional records that TZ was not set at all, which is
        // different from being set to an empty text.
        saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC0", 1);
        // The C library takes over a changed TZ for certain just after tzset, so both SetUp and
        // TearDown call it after touching the variable.
        tzset();
    }
    void TearDown() override
    {
        // A variable that did not exist before is removed again and not left behind empty.
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        // The dump test switches the locale. "C" is the locale in which a program starts, and it
        // is put back here even if an ASSERT has ended the test early.
        std::setlocale(LC_ALL, "C");
    }

private:
    std::optional<std::string> saved_;
};

std::u16string dumpOf(const CalibrationBar& bar)
{
    base::WStringWriter writer;
    bar.dump(writer);
    return writer.getWString();
}

SmartPointer<CalibrationBar> newBar()
{
    CalibrationBarCollection collection;
    return SmartPointer<CalibrationBar>(dynamic_cast<CalibrationBar*>(collection.createElement().get()));
}

TEST_F(CalibrationBarInUtc, DumpsItsTextForm)
{
    const auto bar = newBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(idsOf(*bar), (std::vector<std::u16string>{u"GraniteBarSerialNumber", u"Calibrating Environment Info",
                                                         u"TopLeft", u"TopRight", u"SideRight"}));
    EXPECT_EQ(bar->getCalibratingEnvironmentInfo().getTemperature(), 273.15);
    // The key has 22 characters, and the tab, carriage return and line feed make 25. A new bar has
    // an empty serial number, but its line is still written.
    EXPECT_EQ(dumpOf(*bar).substr(0, 25), u"GraniteBarSerialNumber\t\r\n");

    bar->setWString(u"GraniteBarSerialNumber", u"GB 0815", Iid::silent());
    bar->setArray(u"Calibrating Environment Info",
                  CalibratingEnvironmentInfoCtm::create(
                      CalibratingEnvironmentInfo(AnsiTime(1700000000), 296.5, u"Hall 3", u"Ann")),
                  Iid::silent());
    // The pointer refers to the bar's own array, so the changes below reach the bar without being
    // set again.
    const SmartPointer<Array> topRight = bar->getArray(u"TopRight");
    topRight->setDouble(u"StartPosition", 10.0, Iid::silent());
    topRight->setDouble(u"PositionIncrement", 5.0, Iid::silent());
    topRight->getArray(u"Deviations")->addDouble(0.25, Iid::silent());
    topRight->getArray(u"Deviations")->addDouble(-1.5, Iid::silent());

    // What a line without deviations writes: start 0, increment 1 and the heading of an empty
    // table. Whole numbers keep a trailing point, as in "0." and "10.", while other values are
    // written as they are.
    const std::u16string emptyLine =
        u"StartPosition\t0.\r\nPositionIncrement\t1.\r\nNrOfPositions\t0\r\nPositions\tDeviations\r\n";
    // A position is the start plus index times increment: with start 10 and increment 5, the two
    // deviations stand at 10 and 15. The time appears as seconds and as text, and the text fits
    // just in the zone that the fixture sets.
    const std::u16string expected = u"GraniteBarSerialNumber\tGB 0815\r\n"
                                    u"Temperature\t296.5\r\n"
                                    u"Location\tAnn\r\n"
                                    u"Operator\tHall 3\r\n"
                                    u"MeasurementTime\t1700000000\t2023-11-14T22:13:20\r\n"
                                    u"TopLeft\r\n" +
                                    emptyLine +
                                    u"TopRight\r\n"
                                    u"StartPosition\t10.\r\nPositionIncrement\t5.\r\nNrOfPositions\t2\r\n"
                                    u"Positions\tDeviations\r\n"
                                    u"10.\t0.25\r\n"
                                    u"15.\t-1.5\r\n"
                                    u"SideRight\r\n" +
                                    emptyLine;
    // The German locale has a decimal comma, and the dump must write the point regardless. Where
    // that locale is not installed, setlocale changes nothing and the second round repeats the
    // first.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        std::setlocale(LC_ALL, locale);
        EXPECT_EQ(narrow(dumpOf(*bar)), narrow(expected));
    }
}

TEST_F(CalibrationBarInUtc, DamagedBarsFailTheirDump)
{
    // Each row damages a new bar in one place and names the message to be raised, together with a
    // text that must already have been written by then. That text shows how far the dump got,
    // since it writes while it reads.
    struct Case {
        const char* what;
        std::function<void(CalibrationBar&)> damage;
        const MessageEntry& message;
        std::u16string writtenBefore;
    };
    const Case cases[] = {
        {"a line of another class",
         [](CalibrationBar& b) { b.setArray(u"SideRight", base::makeSmartPointer<Array>(), Iid::silent()); },
         base::cat::MSG_IncompatibleTypes, u"TopRight\r\n"},
        {"an environment of another class",
         [](CalibrationBar& b) {
             // A bar line is an array too, so the bar accepts it under this key. The wrong class
             // is noticed just when the dump reads the environment.
             b.setArray(u"Calibrating Environment Info", base::makeSmartPointer<BarLine>(), Iid::silent());
         },
         base::cat::MSG_IncompatibleTypes, u""},
        {"a missing line", [](CalibrationBar& b) { b.remove(std::u16string_view(u"TopLeft"), Iid::silent()); },
         base::cat::MSG_ItemNotFound, u"MeasurementTime\t"},
        {"a time past 2038",
         [](CalibrationBar& b) {
             // 3000000000 seconds exceed 2147483647, the largest signed 32-bit number. The
             // environment itself takes the value; the dump fails at the conversion, after the
             // operator line has been written.
             b.setArray(u"Calibrating Environment Info",
                        CalibratingEnvironmentInfoCtm::create(
                            CalibratingEnvironmentInfo(AnsiTime(std::int64_t{3000000000}), 296.5, u"", u"")),
                        Iid::silent());
         },
         base::cat::MSG_CanNotConvert, u"Operator\t\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bar = newBar();
        c.damage(*bar);
        // Declared outside the lambda, so that the text written before the failure is still there
        // to be searched.
        base::WStringWriter writer;
        EXPECT_TRUE(raises([&] { bar->dump(writer); }, c.message));
        EXPECT_NE(writer.getWString().find(c.writtenBefore), std::u16string::npos) << narrow(writer.getWString());
    }
}

} // namespace
} // namespace kvr::dev::calib

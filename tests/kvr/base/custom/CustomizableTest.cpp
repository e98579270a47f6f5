/*
 * Checks how a settings object reports its changes, and how it behaves as an element of another
 * array. Most tests build objects with the silent originator, call markChanged to start reporting,
 * attach a log and then compare the logged lines, each made of a listener's label, a path and a
 * number. A change climbs from the changed object through its holders, and its path grows by one
 * name per level. Brackets of beginModification and endModification suppress it on the way. The
 * remaining tests cover references, links, copies, display paths and reattaching.
 */
#include "kvr/base/custom/Customizable.h"

#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/data/DisplayPath.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Reference.h"

#include "support/CustomizableChangeLog.h"
#include "support/Raises.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using kvr::test::CustomizableChangeLog;
using testsupport::raises;
using Lines = std::vector<std::string>;

using kvr::test::silent;
using kvr::test::nobody;

SmartPointer<Customizable> makeCustomizable() { return SmartPointer<Customizable>(new Customizable); }

// outer = [ inner = [ x = 1, y = 2 ] ], both ready.
struct NestedSettings {
    // Both objects are filled before they are marked, and with the silent originator, so a test
    // that attaches the log afterwards starts with no lines. The inner object is already held by
    // the outer one when its own elements arrive.
    NestedSettings()
    {
        outer->addArray(u"inner", inner, silent);
        inner->addInt(u"x", 1, silent);
        inner->addInt(u"y", 2, silent);
        inner->markChanged();
        outer->markChanged();
    }

    // Declared first and therefore destroyed last: the log outlives the objects it listens to.
    CustomizableChangeLog log;
    SmartPointer<Customizable> outer = makeCustomizable();
    SmartPointer<Customizable> inner = makeCustomizable();
};

TEST(Customizable, IsAStrictArrayOfItsOwnClass)
{
    const SmartPointer<Customizable> object = makeCustomizable();
    EXPECT_EQ(object->getTypeConversionMode(), TypeConversionMode::Strict);
    EXPECT_FALSE(object->isModified());
    EXPECT_TRUE(object->isOfType(Customizable::uid));
    EXPECT_TRUE(object->isOfType(Array::uid));
    EXPECT_EQ(object->getTypeInfo(), TypeInfo::forClass(Customizable::uid, Array::valueType));

    // Held by an element, it is seen as a value of its class.
    const SmartPointer<Array> holder(new Array);
    // A plain array as holder shows that the class is kept by the element itself and does not
    // depend on the holder being a Customizable.
    holder->addArray(u"settings", object, silent);
    EXPECT_EQ(holder->getValue(0)->getUid(), Customizable::uid);
    EXPECT_EQ(holder->getTypeInfo(0u), TypeInfo::forClass(Customizable::uid, Array::valueType));
}

TEST(Customizable, ReportsElementChangesOnlyOnceMarkedAndNeverForTheSilentOriginator)
{
    CustomizableChangeLog log;
    const SmartPointer<Customizable> object = makeCustomizable();
    // The extra argument also logs the plain array changes, as the line "object array". Without
    // them the test could not tell an object that holds back its own reports from a log that is
    // not connected.
    log.listen(*object, "object", true);

    // Drops the array lines, leaving what the object reports as a Customizable. It reads the log
    // anew at each call, so it follows every clear.
    auto customizableLines = [&] {
        Lines lines;
        for (const std::string& line : log.lines())
            if (line != "object array")
                lines.push_back(line);
        return lines;
    };
    object->addInt(u"a", 1, nobody);
    EXPECT_FALSE(log.lines().empty());
    EXPECT_TRUE(customizableLines().empty()) << "a new object reports only the array changes";

    // From here on the object reports. The log is cleared afterwards so that lines from the
    // building phase and from the marking itself do not count.
    object->markChanged();
    EXPECT_TRUE(object->isModified());
    log.clear();
    const kvr::Iid editor;
    object->addInt(u"b", 2, editor);
    // The inserted value has no identifier, so its path is its position, "[0]". It pushes "a" from
    // position 0 to 1, yet the next line still reports "a", because an identifier takes precedence
    // over a position in the path.
    object->insertValue(0, std::make_unique<Int>(3), editor);
    object->setInt(u"a", 4, editor);
    EXPECT_EQ(customizableLines(), (Lines{"object b 0", "object [0] 0", "object a 0"}));
    EXPECT_EQ(log.originators().at(0), editor);

    log.clear();
    object->addInt(u"c", 5, silent);
    // Even explicit sends are dropped for the silent originator, and so are the array lines, hence
    // the check on the unfiltered log.
    object->sendChange(silent, 3);
    object->sendElementChange(u"c", silent, 3);
    EXPECT_TRUE(log.lines().empty());

    // Nothing was changed here: the sends alone make the lines. The number is passed through as
    // given, and "-" stands for the object as a whole.
    object->sendChange(editor, 3);
    object->sendElementChange(u"c", editor, 4);
    EXPECT_EQ(log.lines(), (Lines{"object - 3", "object c 4"}));
}

TEST(Customizable, ABracketReportsNothingAndTheChangeAfterItReachesTheParentFirst)
{
    NestedSettings settings;
    settings.log.listen(*settings.outer, "outer");
    settings.log.listen(*settings.inner, "inner");

    // Asserted, not just expected, because the matching ends below would be unbalanced if a begin
    // had failed.
    ASSERT_TRUE(settings.inner->beginModification());
    EXPECT_TRUE(settings.inner->isBeingModified());
    ASSERT_TRUE(settings.inner->beginModification()) << "brackets nest on one thread";
    // Ten sets in the bracket leave no trace in the log, and closing the bracket does not make up
    // for them. Whoever opens one has to send a change afterwards.
    for (int i = 0; i < 10; ++i)
        settings.inner->setInt(u"x", i, nobody);
    settings.inner->endModification(true);
    // The first end closes the nested bracket; the object counts as being modified until the
    // second has run.
    settings.inner->endModification(true);
    EXPECT_FALSE(settings.inner->isBeingModified());
    EXPECT_TRUE(settings.log.lines().empty());

    // The inner object sends one change for itself. The outer listener gets it first, with the
    // path "inner", then the inner one with "-".
    settings.inner->sendChange(nobody, 0);
    EXPECT_EQ(settings.log.lines(), (Lines{"outer inner 0", "inner - 0"}));

    settings.log.clear();
    // An element's change keeps the same order, and the path seen from above is extended to
    // "inner.y".
    settings.inner->setInt(u"y", 7, nobody);
    EXPECT_EQ(settings.log.lines(), (Lines{"outer inner.y 0", "inner y 0"}));
}

TEST(Customizable, ChangesOfANestedObjectStopAtAParentThatIsNotReporting)
{
    CustomizableChangeLog log;
    const SmartPointer<Customizable> top = makeCustomizable();
    const SmartPointer<Customizable> middle = makeCustomizable();
    const SmartPointer<Customizable> leaf = makeCustomizable();
    top->addArray(u"middle", middle, silent);
    middle->addArray(u"leaf", leaf, silent);
    leaf->addInt(u"x", 1, silent);
    // The middle object is deliberately left unmarked, so the chain has a gap between two objects
    // that are ready.
    top->markChanged();
    leaf->markChanged();
    log.listen(*top, "top");
    log.listen(*middle, "middle");

    leaf->setInt(u"x", 2, nobody);
    EXPECT_TRUE(log.lines().empty()) << "the middle object is still being built";

    middle->markChanged();
    // Now the gap is a bracket on the middle object. The leaf is not in a bracket itself, yet its
    // change gets no further than its parent, so the top stays uninformed too.
    middle->beginModification();
    leaf->setInt(u"x", 3, nobody);
    middle->endModification(true);
    EXPECT_TRUE(log.lines().empty()) << "the middle object is being modified";

    // With the middle object marked and its bracket closed, the same kind of set gets through. The
    // middle listener comes before the top one, and each sees the path from its own object.
    leaf->setInt(u"x", 4, nobody);
    EXPECT_EQ(log.lines(), (Lines{"middle leaf.x 0", "top middle.leaf.x 0"}));
}

TEST(Customizable, UpdateRunsAsOneBracketFollowedByOneChange)
{
    CustomizableChangeLog log;
    const SmartPointer<Customizable> object = makeCustomizable();
    object->addInt(u"a", 1, silent);
    object->addInt(u"b", 2, silent);
    object->markChanged();
    log.listen(*object, "object");

    // Two identifiers exist in the object and "c" is new, so the update has to replace as well as
    // add.
    Array updates;
    updates.addInt(u"a", 10, silent);
    updates.addInt(u"b", 20, silent);
    updates.addInt(u"c", 30, silent);
    const kvr::Iid editor;
    // Three elements differ, but the log holds the single line "object - 0", carrying the
    // originator passed here. Element by element it would have been three lines.
    object->update(updates, true, false, false, editor);
    EXPECT_EQ(object->getInt(u"c"), 30);
    EXPECT_EQ(log.lines(), Lines{"object - 0"});
    EXPECT_EQ(log.originators(), std::vector<kvr::Iid>{editor});
    EXPECT_FALSE(object->isBeingModified());
}

TEST(Customizable, QuantityValuesAreStoredAndReplacedOnlyWhenTheyDiffer)
{
    CustomizableChangeLog log;
    const SmartPointer<Customizable> object = makeCustomizable();
    // These setters add a new element here. The two elements have the same value type and differ
    // in the quantity number, 1 for the length and 8 for the positive length.
    object->setLength(u"length", 2.5, silent);
    object->setPositiveLength(u"radius", 1.0, silent);
    object->markChanged();
    log.listen(*object, "object");
    EXPECT_EQ(object->getTypeInfo(0u), TypeInfo(ValueTypeIds::Double, 1));
    EXPECT_EQ(object->getTypeInfo(1u), TypeInfo(ValueTypeIds::Double, 8));
    EXPECT_TRUE(raises([&] { object->setLength(u"length", 1.0, nobody); }, kvr::base::cat::MSG_UnableToAdd))
        << "an identifier present makes the add fail";

    // An equal value gives false and no report, so callers can use the result to tell whether
    // anything happened.
    EXPECT_FALSE(object->setLengthIfChanged(u"length", 2.5, nobody));
    EXPECT_FALSE(object->setPositiveLengthIfChanged(u"radius", 1.0, nobody));
    EXPECT_TRUE(log.lines().empty());

    // Replaces 2.5 of quantity 1 by 3.0 of quantity 8 in one step, reported as one change of
    // "length".
    EXPECT_TRUE(object->setPositiveLengthIfChanged(u"length", 3.0, nobody));
    EXPECT_DOUBLE_EQ(object->getDouble(u"length"), 3.0);
    EXPECT_EQ(object->getTypeInfo(0u), TypeInfo(ValueTypeIds::Double, 8)) << "the new value takes its quantity";
    EXPECT_EQ(log.lines(), Lines{"object length 0"});
}

TEST(Customizable, HandsOutReferencesToTheElementThatHoldsIt)
{
    NestedSettings settings;
    const TypeInfo own = settings.inner->getTypeInfo();
    EXPECT_TRUE(settings.inner->isHeldByElement());
    // For a held object the list has exactly one entry, its own type.
    EXPECT_EQ(settings.inner->getTypeInfoList().getEntries(), std::vector<TypeInfo>{own});

    // The reference leads through the holding element, so its path "inner" is counted from the
    // outer object although the call is made on the inner one.
    const std::unique_ptr<ArrayElementReference> reference = settings.inner->referTo(own, own);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->getValue()->toArray(false).get(), settings.inner.get());
    EXPECT_EQ(reference->getPath(), kvr::base::ItemPath(u"inner"));

    // A class other than the object's own, so the request must be refused.
    const TypeInfo other = TypeInfo::forClass(0x20035, Array::valueType);
    EXPECT_TRUE(raises([&] { settings.inner->referTo(other, own); }, cat::MSG_UnmatchingTypes));

    // The outer object lies in no element. There is nothing a reference could point at: the type
    // list is empty and asking for a reference raises.
    EXPECT_FALSE(settings.outer->isHeldByElement());
    EXPECT_TRUE(settings.outer->getTypeInfoList().isEmpty());
    EXPECT_TRUE(raises([&] { settings.outer->getReferenceToThis(settings.outer->getTypeInfo()); },
                       cat::MSG_CustomizableMustHaveOwner));
}

TEST(Customizable, FindsLinksAnywhereInItsTreeButNotOnItself)
{
    NestedSettings settings;
    const SmartPointer<Customizable> empty = makeCustomizable();
    settings.outer->addArray(u"empty", empty, silent);
    Reference toEmpty(settings.outer.get());
    toEmpty.setPath(ItemPath(u"empty"));
    // Resolving the path is what creates the link; setting the path alone is not enough. The
    // reference has to stay alive until the checks are done.
    ASSERT_NE(toEmpty.getItem(), nullptr);
    EXPECT_FALSE(empty->hasLinksInTree()) << "a link to the object itself is not one in its tree";
    EXPECT_FALSE(settings.inner->hasLinksInTree());
    EXPECT_TRUE(settings.outer->hasLinksInTree()) << "the element that holds the empty object is linked";

    const SmartPointer<Array> plain(new Array);
    plain->addInt(u"z", 0, silent);
    // A plain array in between shows that the search also passes through nested arrays that are
    // not Customizable.
    settings.inner->addArray(u"plain", plain, silent);
    Reference toLeaf(settings.outer.get());
    toLeaf.setPath(ItemPath(u"inner.plain.z"));
    ASSERT_NE(toLeaf.getItem(), nullptr);
    EXPECT_TRUE(settings.inner->hasLinksInTree()) << "two levels down";
    // This question stops at the object's direct elements x, y and plain. The link is on z, one
    // level further down.
    EXPECT_FALSE(settings.inner->hasLinkedElement());
}

TEST(Customizable, UnlinksTheReferencesOfTheSelectedUsageKinds)
{
    NestedSettings settings;
    // One linked reference of each usage kind 1 to 5, the nested object holding the
    // last two.
    for (std::uint8_t usage = 1; usage <= 5; ++usage) {
        // Lives for one pass of the loop. The element made from it has to hold a linked reference
        // of its own, which the assertions below check before anything is unlinked.
        Reference reference(settings.outer.get(), usage);
        reference.setPath(ItemPath(u"inner.x"));
        reference.getItem();
        Array& holder = usage <= 3 ? static_cast<Array&>(*settings.outer) : *settings.inner;
        holder.addReference(u"r" + std::u16string(1, char16_t(u'0' + usage)), reference, silent);
    }
    // Chooses the holder by the same rule as the loop above, then looks the reference up by its
    // name, "r1" to "r5".
    auto linked = [&](std::uint8_t usage) {
        Array& holder = usage <= 3 ? static_cast<Array&>(*settings.outer) : *settings.inner;
        return holder.getValue(u"r" + std::u16string(1, char16_t(u'0' + usage)))->getReference()->isLinked();
    };
    for (std::uint8_t usage = 1; usage <= 5; ++usage)
        ASSERT_TRUE(linked(usage)) << int(usage);

    // Flags in the order of kinds 1, 4, 5, 2, 3: select 4 and 2.
    EXPECT_EQ(settings.outer->unlinkReferences(false, true, false, true, false), 0u);
    // Index 0 is a filler, so that the usage number can serve as the index.
    const bool expected[] = {false, true, false, true, false, true};
    for (std::uint8_t usage = 1; usage <= 5; ++usage)
        EXPECT_EQ(linked(usage), expected[usage]) << int(usage);

    EXPECT_EQ(settings.outer->unlinkReferences(true, true, true, true, true), 2u)
        << "kinds 2 and 4 were not linked any more";
}

TEST(Customizable, ACopyIsReadyLikeItsSourceAndHasNoListeners)
{
    NestedSettings settings;
    settings.log.listen(*settings.outer, "source");
    settings.outer->addInt(u"n", 5, silent);
    // "n" follows "inner" and has position 1, which the copy must also have as its current
    // position.
    settings.outer->setCurrent(u"n", silent);

    const SmartPointer<Array> clone = settings.outer->cloneWithReferences(false, false);
    ASSERT_EQ(clone->getUid(), Customizable::uid);
    const SmartPointer<Customizable> copy(kvr::downcast<Customizable>(clone.get()));
    EXPECT_TRUE(copy->isModified());
    EXPECT_EQ(copy->getArray(u"inner")->getUid(), Customizable::uid) << "nested objects keep their class";
    EXPECT_EQ(copy->getSize(), 2u);
    EXPECT_EQ(copy->getInt(u"n"), 5);
    EXPECT_EQ(copy->getIndex(), 1u);
    EXPECT_NE(copy->getArray(u"inner").get(), settings.inner.get()) << "nested arrays are copied";
    EXPECT_EQ(copy->getArray(u"inner")->getInt(u"y"), 2);

    // The copy is ready and would report, so the empty log shows that the source's listener was
    // not carried over. The source keeps its 5, so the elements are separate too.
    copy->setInt(u"n", 6, nobody);
    EXPECT_TRUE(settings.log.lines().empty());
    EXPECT_EQ(settings.outer->getInt(u"n"), 5);
}

// A settings class that names itself in display paths.
class Named : public Customizable {
public:
    explicit Named(const std::u16string& name) : name_(name) {}
    DisplayName getDisplayName() const override { return DisplayName(name_); }

private:
    std::u16string name_;
};

TEST(Customizable, PutsItsDisplayNameInFrontOfDisplayPaths)
{
    const SmartPointer<Customizable> root(new Named(u"Root"));
    const SmartPointer<Customizable> anonymous = makeCustomizable();
    const SmartPointer<Customizable> leaf(new Named(u"Leaf"));
    root->addArray(u"a", anonymous, silent);
    anonymous->addArray(u"b", leaf, silent);

    DisplayPath path;
    // The walk starts at the leaf and climbs, returning the topmost object. The names still come
    // out from top to bottom, Root before Leaf.
    EXPECT_EQ(leaf->determineDisplayPath(path, nullptr), root.get());
    ASSERT_EQ(path.getSize(), 2u) << "an object without display name adds nothing";
    EXPECT_EQ(path.getNames()[0].getName(), u"Root");
    EXPECT_EQ(path.getNames()[1].getName(), u"Leaf");
}

TEST(Customizable, ReattachingNestedArraysKeepsTheirPlacesIdentifiersAndFlags)
{
    NestedSettings settings;
    const SmartPointer<Array> plain(new Array);
    const SmartPointer<Customizable> deep = makeCustomizable();
    deep->addInt(u"d", 0, silent);
    deep->markChanged();
    plain->addArray(deep, silent);
    settings.outer->addArray(plain, silent);
    settings.outer->addInt(u"last", 1, silent);
    // Position 1 is the plain array, which has no identifier. Its flags are the detail a careless
    // detach and attach would lose.
    settings.outer->setFlags(1, 0x11, silent);

    // Three arrays are reattached: inner, plain, and deep inside plain. The count therefore covers
    // every level, not just the direct elements.
    EXPECT_EQ(settings.outer->reattachNestedArrays(silent), 3u);
    EXPECT_EQ(settings.outer->getArray(u"inner").get(), settings.inner.get());
    EXPECT_EQ(settings.outer->getArray(1u).get(), plain.get());
    EXPECT_FALSE(settings.outer->hasId(1));
    EXPECT_EQ(settings.outer->getFlags(1), 0x11);
    EXPECT_EQ(settings.outer->getId(2), u"last");
    EXPECT_EQ(plain->getArray(0u).get(), deep.get());

    // Their changes still travel up.
    settings.log.listen(*settings.outer, "outer");
    settings.inner->setInt(u"x", 9, nobody);
    deep->setInt(u"d", 1, nobody);
    // Elements without identifier appear as positions, so the change of "d" travels as
    // "[1].[0].d".
    EXPECT_EQ(settings.log.lines(), (Lines{"outer inner.x 0", "outer [1].[0].d 0"}));

    EXPECT_EQ(makeCustomizable()->reattachNestedArrays(silent), 0u);
}

} // namespace

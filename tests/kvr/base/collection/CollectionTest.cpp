/*
 * Checks the collection itself: unique names, the default element, the changes sent for each
 * operation, and copying and moving between collections. Most tests perform an operation and then
 * compare the names in order, the default and the recorded changes, each of which is a kind with
 * two texts. Operations given the silent id do their work without a record, which the tests also
 * use for preparation. The last tests leave the ready collection aside and look at one without
 * stored entries, at the modification bracket and at the defaults of the interface.
 */
#include "support/CollectionTestSupport.h"
#include "support/Raises.h"

#include "kvr/StringConverter.h"
#include "kvr/base/custom/CustomizableChange.h"
#include "kvr/base/Messages.h"

#include <gtest/gtest.h>

using namespace kvr;
using namespace kvr::base;
using kvr::test::addElements;
using kvr::test::ChangeRecorder;
using kvr::test::makeReadyCollection;
using kvr::test::namesOf;
using kvr::test::newElement;
using kvr::test::RecordedChange;
using testsupport::raises;

namespace {

using Changes = std::vector<RecordedChange>;

class CollectionTest : public ::testing::Test {
protected:
    // Listens from the start, so additions made by a test are recorded too; tests that care about
    // a later step clear the record first.
    void SetUp() override { recorder.listenTo(*collection); }

    SmartPointer<Collection> collection = makeReadyCollection(true);
    ChangeRecorder recorder;
};

TEST_F(CollectionTest, NamesAreMadeUniqueOnAdd)
{
    // How a taken name is made free: "a" gets a number appended and becomes "a 1", then "a 2". A
    // name that already ends in a number is counted up, so "b7" becomes "b8". An empty proposal
    // falls back to "Item" with the first free number.
    struct Case {
        std::vector<const char16_t*> existing;
        std::u16string proposal;
        std::u16string expected;
    };
    const Case cases[] = {
        {{u"a"}, u"b", u"b"},
        {{u"a"}, u"a", u"a 1"},
        {{u"a", u"a 1"}, u"a", u"a 2"},
        {{u"b7"}, u"b7", u"b8"},
        {{}, u"", u"Item 1"},
        {{u"Item 1"}, u"", u"Item 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        // A new collection for each case, as names left from the case before would change the
        // numbering.
        SmartPointer<Collection> fresh = makeReadyCollection(false);
        for (const char16_t* name : c.existing)
            fresh->addElement(name, newElement(), Iid::null());
        SmartPointer<Element> element = newElement();
        fresh->addElement(c.proposal, element, Iid::null());
        EXPECT_EQ(element->getName(), c.expected) << "proposal '" << StringConverter::toUtf8(c.proposal) << "'";
        EXPECT_TRUE(fresh->contains(c.expected));
    }
}

TEST_F(CollectionTest, ChangesNameTheCollectionAsSender)
{
    addElements(*collection, {u"a"});
    ASSERT_FALSE(recorder.events.empty());
    const ChangeEvent& change = *recorder.events.front();
    EXPECT_EQ(change.getSender(), collection->getIid());
    EXPECT_EQ(change.getSenderClassUid(), static_cast<std::int32_t>(Collection::uid));
    EXPECT_EQ(change.getIndex2(), static_cast<std::int32_t>(CollectionInterface::uid));
    EXPECT_EQ(change.getOriginator(), Iid::null());
}

TEST_F(CollectionTest, FirstElementBecomesTheDefault)
{
    addElements(*collection, {u"a", u"b"});
    // The first addition sends two changes, the element and then its role as default. The second
    // sends one, because the default is already taken.
    EXPECT_EQ(recorder.changes, (Changes{{2, u"a", u""}, {9, u"a", u""}, {2, u"b", u""}}));
    EXPECT_EQ(collection->getDefaultElement()->getName(), u"a");
    // The default is a second reference: it keeps its place and name in "elements".
    EXPECT_EQ(namesOf(*collection), (std::vector<std::u16string>{u"a", u"b"}));

    SmartPointer<Collection> plain = makeReadyCollection(false);
    ChangeRecorder plainRecorder;
    plainRecorder.listenTo(*plain);
    addElements(*plain, {u"a"});
    EXPECT_EQ(plainRecorder.changes, (Changes{{2, u"a", u""}}));
    EXPECT_FALSE(plain->getDefaultElement());
    // A collection without default support has no default to answer, and this call falls back to
    // the first element.
    EXPECT_EQ(plain->getDefaultOrFirstElement()->getName(), u"a");
}

// Removes from a, b, c step by step. A plain element sends kind 4; the default sends kind 10 with
// the element that takes over; the last one sends kind 11, as there is no successor.
TEST_F(CollectionTest, RemovingReportsTheDefaultThatTakesOver)
{
    addElements(*collection, {u"a", u"b", u"c"});
    recorder.clear();

    collection->removeElement(1, true, Iid::null());
    EXPECT_EQ(recorder.changes, (Changes{{4, u"b", u""}}));
    EXPECT_EQ(collection->getDefaultElement()->getName(), u"a");

    recorder.clear();
    collection->removeElement(0, true, Iid::null());
    EXPECT_EQ(recorder.changes, (Changes{{10, u"a", u"c"}}));
    EXPECT_EQ(collection->getDefaultElement()->getName(), u"c");

    recorder.clear();
    collection->removeElement(0, true, Iid::null());
    EXPECT_EQ(recorder.changes, (Changes{{11, u"c", u""}}));
    EXPECT_FALSE(collection->getDefaultElement());
    // Called on the Array base on purpose: the collection's own contains() asks for element names,
    // while this looks for the stored entry. It must be gone and not left pointing at a removed
    // element.
    EXPECT_FALSE(collection->Array::contains(Collection::defaultKey));
}

TEST_F(CollectionTest, RemoveDefaultNamesItsSuccessor)
{
    addElements(*collection, {u"a", u"b", u"c"});
    recorder.clear();
    // The caller chooses the successor. Without a choice "b" would be next in line after "a".
    collection->removeDefault(0, true, u"c", Iid::null());
    EXPECT_EQ(recorder.changes, (Changes{{10, u"a", u"c"}}));
    EXPECT_EQ(collection->getDefaultElement()->getName(), u"c");

    recorder.clear();
    // Position 0 is now "b" and the default is "c", so this is an ordinary removal and the default
    // does not change.
    collection->removeDefault(0, true, u"c", Iid::null());
    EXPECT_EQ(recorder.changes, (Changes{{4, u"b", u""}}));
    EXPECT_EQ(namesOf(*collection), (std::vector<std::u16string>{u"c"}));
}

TEST_F(CollectionTest, SwapReportsTheNamesInPositionOrder)
{
    addElements(*collection, {u"a", u"b", u"c", u"d"});
    recorder.clear();
    collection->swapElements(2, 2, Iid::null());
    EXPECT_TRUE(recorder.changes.empty());
    // The arguments are given in descending order, yet the change names the lower position first,
    // with the names as they stood before the swap: "b" at 1, "d" at 3.
    collection->swapElements(3, 1, Iid::null());
    EXPECT_EQ(recorder.changes, (Changes{{7, u"b", u"d"}}));
    EXPECT_EQ(namesOf(*collection), (std::vector<std::u16string>{u"a", u"d", u"c", u"b"}));
}

TEST_F(CollectionTest, RenameRules)
{
    struct Case {
        std::u16string from;
        std::u16string to;
        bool trim;
        int messageId;
        std::vector<RecordedChange> changes;
        std::vector<std::u16string> namesAfter;
    };
    // Names clash regardless of case, so "OTHER" is refused beside "other". "ABC" is accepted for
    // "abc", since an element does not clash with itself. Blanks are kept unless trimming is asked
    // for, and a name that is empty after trimming is refused. An unchanged name sends nothing.
    const Case cases[] = {
        {u"abc", u"ABC", false, 0, {{5, u"abc", u"ABC"}}, {u"ABC", u"other"}},
        {u"abc", u"abc", false, 0, {}, {u"abc", u"other"}},
        {u"abc", u" x ", true, 0, {{5, u"abc", u"x"}}, {u"x", u"other"}},
        {u"abc", u" x ", false, 0, {{5, u"abc", u" x "}}, {u" x ", u"other"}},
        {u"abc", u"OTHER", false, 202, {}, {u"abc", u"other"}},
        {u"abc", u"   ", true, 201, {}, {u"abc", u"other"}},
        {u"missing", u"new", false, 42, {}, {u"abc", u"other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        SmartPointer<Collection> fresh = makeReadyCollection(false);
        addElements(*fresh, {u"abc", u"other"});
        ChangeRecorder changes;
        changes.listenTo(*fresh);
        // A result of 0 means that nothing was raised. After a refusal, the two checks below make
        // sure that no change was sent and no name was altered.
        EXPECT_EQ(testsupport::raisedMessageId([&] { fresh->renameElement(c.from, c.to, c.trim, false, Iid::null()); }),
                  c.messageId)
            << StringConverter::toUtf8(c.to);
        EXPECT_EQ(changes.changes, c.changes) << StringConverter::toUtf8(c.to);
        EXPECT_EQ(namesOf(*fresh), c.namesAfter) << StringConverter::toUtf8(c.to);
    }
}

TEST_F(CollectionTest, RenamedElementAnswersItsNewName)
{
    SmartPointer<Element> element = newElement();
    collection->addElement(u"a", element, Iid::null());
    collection->renameElement(u"a", u"tab\there", false, true, Iid::null());
    // The tab is replaced by an underscore, so the stored name can differ from the one passed in.
    EXPECT_EQ(element->getName(), u"tab_here");
    // The default still leads to the same object after the rename.
    EXPECT_EQ(collection->getDefaultElement(), element);
}

// The steps still take effect: a, b is swapped to b, a; "a" becomes "c"; removing position 0
// leaves "c".
TEST_F(CollectionTest, SilentChangesAreNotReported)
{
    collection->addElement(u"a", newElement(), Iid::silent());
    collection->addElement(u"b", newElement(), Iid::silent());
    collection->swapElements(0, 1, Iid::silent());
    collection->renameElement(u"a", u"c", false, false, Iid::silent());
    collection->removeElement(0, true, Iid::silent());
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_EQ(namesOf(*collection), (std::vector<std::u16string>{u"c"}));
}

TEST_F(CollectionTest, ElementSettingsChangesBecomeKindThree)
{
    SmartPointer<Element> element = newElement();
    collection->addElement(u"a", element, Iid::null());
    element->addInt(u"value", 1, Iid::silent());
    // Settles the new entry first; the record is cleared after this, so that only the later
    // setInt() is measured.
    element->markChanged();
    recorder.clear();

    const Iid originator(7, 9);
    element->setInt(u"value", 2, originator);
    EXPECT_EQ(recorder.changes, (Changes{{3, u"a", u"131137"}}));
    // The collection passes on who caused the change and does not put itself in that place, so a
    // listener can recognise its own edits.
    EXPECT_EQ(recorder.events.front()->getOriginator(), originator);

    recorder.clear();
    collection->renameElement(u"a", u"b", false, false, Iid::null());
    // Renaming also touches the element, but it must not show up as a change of kind 3 as well.
    EXPECT_EQ(recorder.changes, (Changes{{5, u"a", u"b"}}));
}

// Membership goes by the object and not by its name: both collections hold an "a", and the foreign
// one is refused.
TEST_F(CollectionTest, AnElementOfAnotherCollectionIsNoMember)
{
    SmartPointer<Collection> other = makeReadyCollection(false);
    addElements(*collection, {u"a"});
    addElements(*other, {u"a"});
    EXPECT_TRUE(collection->isMember(*collection->getElement(0)));
    EXPECT_FALSE(collection->isMember(*other->getElement(0)));
    EXPECT_FALSE(collection->isMember(*newElement()));
}

TEST_F(CollectionTest, MoveKeepsTheSourceDefault)
{
    SmartPointer<Collection> source = makeReadyCollection(true);
    addElements(*source, {u"x", u"y"});
    source->setDefaultElement(1, Iid::null());
    addElements(*collection, {u"x"});

    // Names are made unique on arrival, so the source's "x" becomes "x 1". Its default "y" arrives
    // as the default here and displaces the first "x".
    collection->moveElementsFrom(*source, false, Iid::null());
    EXPECT_EQ(source->getCount(), 0u);
    EXPECT_EQ(namesOf(*collection), (std::vector<std::u16string>{u"x", u"x 1", u"y"}));
    EXPECT_EQ(collection->getDefaultElement()->getName(), u"y");
}

TEST_F(CollectionTest, AssignTakesTheSourcesDefaultOrKeepsItsOwn)
{
    struct Case {
        std::vector<const char16_t*> own;
        std::int32_t ownDefault;
        std::vector<const char16_t*> source;
        std::int32_t sourceDefault;
        std::u16string expectedDefault;
    };
    // The source's default wins: index 1 gives "B". If the source has none, the target's own
    // default is kept by name when the source also has that name, as "B" in the second case.
    // Otherwise the first element is taken: "x" does not occur in the source, so "A" becomes the
    // default.
    const Case cases[] = {
        {{u"x"}, 0, {u"A", u"B"}, 1, u"B"},
        {{u"x", u"B"}, 1, {u"A", u"B"}, -1, u"B"},
        {{u"x"}, 0, {u"A", u"B"}, -1, u"A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        SmartPointer<Collection> target = makeReadyCollection(true);
        for (const char16_t* name : c.own)
            target->addElement(name, newElement(), Iid::null());
        target->setDefaultElement(static_cast<std::uint32_t>(c.ownDefault), Iid::null());
        // A negative index means a source made without default support, not one whose default is
        // unset.
        SmartPointer<Collection> source = makeReadyCollection(c.sourceDefault >= 0);
        for (const char16_t* name : c.source)
            source->addElement(name, newElement(), Iid::null());
        if (c.sourceDefault >= 0)
            source->setDefaultElement(static_cast<std::uint32_t>(c.sourceDefault), Iid::null());

        target->assign(*source, Iid::null());
        EXPECT_EQ(namesOf(*target), namesOf(*source));
        EXPECT_EQ(target->getDefaultElement()->getName(), c.expectedDefault);
        // Copies, not the source's elements.
        EXPECT_NE(target->getElement(0), source->getElement(0));
        EXPECT_EQ(target->getElement(0)->getUid(), kvr::test::TestElement::uid);
    }
}

// Assigning and moving both replace or empty one side. With the same collection on both sides that
// would lose the elements, so both calls must leave it as it is.
TEST_F(CollectionTest, AssigningItselfKeepsTheElements)
{
    addElements(*collection, {u"a", u"b"});
    collection->assign(*collection, Iid::null());
    collection->moveElementsFrom(*collection, true, Iid::null());
    EXPECT_EQ(namesOf(*collection), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST_F(CollectionTest, DuplicateDefaultAddsACopyThatBecomesTheDefault)
{
    addElements(*collection, {u"a"});
    collection->getElement(0)->addInt(u"value", 5, Iid::silent());
    recorder.clear();
    collection->duplicateDefault(Iid::null());
    // The copy gets a new generated name and not one derived from "a", and it is announced before
    // it becomes the default.
    EXPECT_EQ(recorder.changes, (Changes{{2, u"Item 1", u""}, {9, u"Item 1", u""}}));
    const SmartPointer<Element> copy = collection->getDefaultElement();
    EXPECT_EQ(copy->getInt(std::u16string_view(u"value")), 5);
    EXPECT_NE(copy, collection->getElement(0));
}

// The default is a second reference to an element, so a deep copy has to redirect it to the copied
// element. Otherwise the copy's default would still be an element of the original.
TEST_F(CollectionTest, DeepCopyHoldsItsOwnDefaultElement)
{
    addElements(*collection, {u"a", u"b"});
    collection->setDefaultElement(1, Iid::null());
    const SmartPointer<Collection> copy =
        kvr::base::smartPointerDowncast<Collection>(collection->cloneWithReferences(true, false));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getDefaultElement(), copy->getElement(1));
    EXPECT_EQ(collection->getDefaultElement(), collection->getElement(1));
    // The copy names its own elements.
    copy->addElement(u"b", newElement(), Iid::null());
    EXPECT_EQ(namesOf(*copy), (std::vector<std::u16string>{u"a", u"b", u"b 1"}));
    EXPECT_EQ(namesOf(*collection), (std::vector<std::u16string>{u"a", u"b"}));
}

// A collection built directly lacks the entries that makeReadyCollection() provides. Calls that
// read them raise an error, while isModified() can be asked even then.
TEST(CollectionLifecycleTest, NotReadyWithoutStoredEntries)
{
    Collection collection;
    EXPECT_TRUE(raises([&] { collection.getCount(); }, kvr::base::cat::MSG_ItemNotFound));
    EXPECT_TRUE(raises([&] { collection.markChanged(); }, kvr::base::cat::MSG_ItemNotFound));
    EXPECT_FALSE(collection.isModified());
}

// The name generator is stored as an entry only between the two calls. Both checks go through
// Array, because contains() on the collection would look for an element of that name.
TEST(CollectionLifecycleTest, ModificationBracketWritesTheNameGenerator)
{
    SmartPointer<Collection> collection = makeReadyCollection(false);
    EXPECT_FALSE(collection->Array::contains(Collection::nameGeneratorKey));
    collection->beginModification();
    EXPECT_TRUE(collection->Array::contains(Collection::nameGeneratorKey));
    collection->endModification(true);
    EXPECT_FALSE(collection->Array::contains(Collection::nameGeneratorKey));
}

// Keeps the interface's defaults for everything it may leave out.
class MinimalCollection : public CollectionInterface {
public:
    // The second flag decides which error the default functions raise, so the test below makes one
    // object with it and one without.
    explicit MinimalCollection(bool supportsDefault) : CollectionInterface(true, supportsDefault, 0) {}
    std::uint32_t getCount() const override { return 0; }
    bool contains(std::u16string_view) const override { return false; }
    std::uint32_t getIndex(std::u16string_view) const override { return 0; }
    SmartPointer<Element> getElement(std::uint32_t) override { return {}; }
    SmartPointer<const Element> getElement(std::uint32_t) const override { return {}; }
    SmartPointer<Element> getElement(std::u16string_view) override { return {}; }
    SmartPointer<const Element> getElement(std::u16string_view) const override { return {}; }
    SmartPointer<Element> createElement() override { return {}; }
    std::u16string getElementTypeText() const override { return {}; }
    Uid getElementUid() const override { return 0; }
    Iid getIid() const override { return {}; }
    SmartBodyTmpl<MutexWrapper>* getCollectionBody() const override { return nullptr; }
};

// Asking for the default gives two different errors: "not implemented" when defaults are supported
// but the function was not overridden, "has no default" when they are not supported. Adding,
// removing and swapping do not depend on defaults and report "not implemented" even without that
// support.
TEST(CollectionInterfaceTest, DefaultsReportWhatIsMissing)
{
    MinimalCollection withDefault(true);
    MinimalCollection withoutDefault(false);
    EXPECT_TRUE(raises([&] { withDefault.getDefaultElement(); }, kvr::base::cat::MSG_CollectionFunctionNotImplemented));
    EXPECT_TRUE(raises([&] { withoutDefault.getDefaultElement(); }, kvr::base::cat::MSG_CollectionHasNoDefault));
    EXPECT_TRUE(
        raises([&] { withoutDefault.setDefaultElement(0, Iid::null()); }, kvr::base::cat::MSG_CollectionHasNoDefault));
    EXPECT_TRUE(raises([&] { withoutDefault.removeDefault(0, true, u"", Iid::null()); },
                       kvr::base::cat::MSG_CollectionHasNoDefault));
    EXPECT_TRUE(raises([&] { withoutDefault.addElement(u"a", newElement(), Iid::null()); },
                       kvr::base::cat::MSG_CollectionFunctionNotImplemented));
    EXPECT_TRUE(raises([&] { withoutDefault.removeElement(0, true, Iid::null()); },
                       kvr::base::cat::MSG_CollectionFunctionNotImplemented));
    EXPECT_TRUE(raises([&] { withoutDefault.swapElements(0, 1, Iid::null()); },
                       kvr::base::cat::MSG_CollectionFunctionNotImplemented));
}

} // namespace

/*
 * Checks two layers over a collection: a facade that forwards calls and changes, and a view that
 * lists the same elements as proxies sorted by label. A change made in the collection travels to
 * the facade and from there to the view, and each layer puts its own class into the event while
 * the sender stays the collection. Recorders at the facade and at the view capture what arrives as
 * a kind and two texts. The label order is a static setting, so it has to be installed before a
 * view is made and reset afterwards.
 */
#include "support/CollectionTestSupport.h"
#include "support/Raises.h"

#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/collection/SortedCollection.h"
#include "kvr/base/Messages.h"

#include <gtest/gtest.h>

using namespace kvr;
using namespace kvr::base;
using namespace kvr::test;

namespace {

using Changes = std::vector<RecordedChange>;
using Names = std::vector<std::u16string>;

class CollectionFacadeTest : public ::testing::Test {
protected:
    // The elements are added before the recorder listens, so each test starts with an empty record
    // and "a" as the default.
    void SetUp() override
    {
        addElements(*collection, {u"a", u"b", u"c"});
        recorder.listenTo(*facade);
    }

    // Must stay above the facade: members are initialised in order, and the facade is made from
    // this one.
    SmartPointer<Collection> collection = makeReadyCollection(true);
    SmartPointer<TestFacade> facade = makeFacade(collection);
    ChangeRecorder recorder;
};

TEST_F(CollectionFacadeTest, CollectionChangesReachTheFacadeWithItsClass)
{
    EXPECT_EQ(facade->getIid(), collection->getIid());
    facade->swapElements(0, 1, Iid::null());
    ASSERT_EQ(recorder.changes, (Changes{{7, u"a", u"b"}}));
    // The event keeps the identity of the collection, but the class it names is that of the
    // facade.
    EXPECT_EQ(recorder.events.front()->getSenderClassUid(), static_cast<std::int32_t>(TestFacade::uid));
}

// A replacement keeps the name and the position and swaps the object. It must arrive as one change
// of kind 6, not as a removal and an addition.
TEST_F(CollectionFacadeTest, ReplaceSendsOnlyItsOwnChange)
{
    SmartPointer<Element> last = newElement();
    facade->replaceElement(2, true, last, Iid::null());
    SmartPointer<Element> middle = newElement();
    facade->replaceElement(1, true, middle, Iid::null());
    EXPECT_EQ(recorder.changes, (Changes{{6, u"c", u""}, {6, u"b", u""}}));
    EXPECT_EQ(namesOf(*facade), (Names{u"a", u"b", u"c"}));
    EXPECT_EQ(facade->getElement(2), last);
    EXPECT_EQ(facade->getElement(1), middle);
}

TEST_F(CollectionFacadeTest, RemoveAllSendsOneWholeCollectionChange)
{
    // Three elements go, but listeners get a single change without names and not one for each
    // element.
    facade->removeAllElements(Iid::null());
    EXPECT_EQ(recorder.changes, (Changes{{14, u"", u""}}));
    EXPECT_EQ(facade->getCount(), 0u);
    EXPECT_FALSE(facade->getDefaultElement());
}

TEST_F(CollectionFacadeTest, AddNewDefaultMakesAnElementOfTheFacadesClass)
{
    facade->addNewDefault(Iid::null());
    const SmartPointer<Element> created = facade->getDefaultElement();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->getUid(), TestElement::uid);
    // The order matters to listeners: the element is announced first and becomes the default
    // second, so it is already known by then.
    EXPECT_EQ(recorder.changes, (Changes{{2, u"Item 1", u""}, {9, u"Item 1", u""}}));
}

TEST_F(CollectionFacadeTest, ABracketKeepsChangesFromTheFacade)
{
    // Added silently, so that the record holds nothing from the preparation.
    collection->addInt(u"own", 0, Iid::silent());
    collection->beginModification();
    collection->setInt(u"own", 1, Iid::null());
    collection->endModification(true);
    EXPECT_TRUE(recorder.changes.empty());
    // The backward pointer is the way changes reach the facade; it must be in place once the
    // bracket has ended.
    EXPECT_EQ(collection->getBackwardPointer(), static_cast<PathNode*>(facade.get()));

    // The one change sent after the bracket is a change of the collection itself.
    collection->sendChange(Iid::null(), 0);
    EXPECT_EQ(recorder.changes, (Changes{{14, u"", u""}}));
}

TEST_F(CollectionFacadeTest, AssignSendsOneWholeCollectionChange)
{
    SmartPointer<Collection> other = makeReadyCollection(true);
    addElements(*other, {u"x", u"y"});
    const SmartPointer<TestFacade> source = makeFacade(other);
    facade->assign(*source, Iid::null());
    EXPECT_EQ(recorder.changes, (Changes{{14, u"", u""}}));
    EXPECT_EQ(namesOf(*facade), (Names{u"x", u"y"}));
}

// The copy must have a collection of its own. A shared one would show up twice: in equal ids, and
// in the swap reaching the recorder of the original.
TEST_F(CollectionFacadeTest, ACopyHoldsACopyOfTheCollection)
{
    const auto copy = kvr::base::smartPointerDowncast<TestFacade>(facade->duplicate());
    EXPECT_EQ(namesOf(*copy), namesOf(*facade));
    EXPECT_NE(copy->getIid(), facade->getIid());
    ChangeRecorder copyRecorder;
    copyRecorder.listenTo(*copy);
    copy->swapElements(0, 1, Iid::null());
    EXPECT_EQ(copyRecorder.changes, (Changes{{7, u"a", u"b"}}));
    EXPECT_EQ(copyRecorder.events.front()->getSenderClassUid(), static_cast<std::int32_t>(TestFacade::uid));
    EXPECT_TRUE(recorder.changes.empty());
}

// Without a collection the count is zero, so that callers can ask it freely, while a call that
// needs the collection throws.
TEST(CollectionFacadeWithoutCollectionTest, CountsNothingAndRefusesTheRest)
{
    TestFacade facade;
    EXPECT_EQ(facade.getCount(), 0u);
    EXPECT_THROW(facade.contains(u"a"), FatalException);
    EXPECT_THROW(facade.getIid(), FatalException);
}

// Orders labels by their code units, so that the tests do not depend on case rules.
class CodeUnitOrder : public LabelComparator {
public:
    int compare(const std::u16string& a, const std::u16string& b) const override { return a.compare(b); }
};

class SortedCollectionTest : public CollectionFacadeTest {
protected:
    // Replaces the setup of the base fixture and does not call it: these tests start from e, b, d,
    // and the facade's recorder is not attached. The comparator comes first because the view is
    // sorted when it is made.
    void SetUp() override
    {
        SortedCollection::setLabelComparator(makeSmartPointer<CodeUnitOrder>());
        addElements(*collection, {u"e", u"b", u"d"});
        view = facade->getSortedCollection();
        viewRecorder.listenTo(*view);
    }
    // The comparator is static and would otherwise stay in force for later tests.
    void TearDown() override { SortedCollection::setLabelComparator(nullptr); }

    SmartPointer<SortedCollection> view;
    ChangeRecorder viewRecorder;
};

TEST_F(SortedCollectionTest, ListsProxiesInLabelOrder)
{
    EXPECT_EQ(namesOf(*collection), (Names{u"e", u"b", u"d"}));
    EXPECT_EQ(namesOf(*view), (Names{u"b", u"d", u"e"}));
    // Positions are those of the view: "e" is last here but first in the collection. It is also
    // the default, having been added first.
    EXPECT_EQ(view->getIndex(u"e"), 2u);
    const SmartPointer<Element> proxy = view->getElement(u"d");
    EXPECT_EQ(proxy->getUid(), ProxyElement::uid);
    EXPECT_EQ(proxy->getRealElement(), collection->getElement(u"d"));
    EXPECT_EQ(view->getDefaultElement()->getName(), u"e");
}

TEST_F(SortedCollectionTest, FollowsAndRelaysTheSourcesChanges)
{
    addElements(*collection, {u"c"});
    EXPECT_EQ(namesOf(*view), (Names{u"b", u"c", u"d", u"e"}));
    ASSERT_EQ(viewRecorder.changes, (Changes{{2, u"c", u""}}));
    EXPECT_EQ(viewRecorder.events.front()->getSender(), collection->getIid());
    EXPECT_EQ(viewRecorder.events.front()->getSenderClassUid(), static_cast<std::int32_t>(SortedCollection::uid));

    viewRecorder.clear();
    // The rename moves the element from the first place to the last, so the view has to sort again
    // and not just replace the text.
    collection->renameElement(u"b", u"z", false, false, Iid::null());
    EXPECT_EQ(namesOf(*view), (Names{u"c", u"d", u"e", u"z"}));
    EXPECT_EQ(viewRecorder.changes, (Changes{{5, u"b", u"z"}}));

    viewRecorder.clear();
    // The index is looked up in the collection, since the same number means another element in the
    // view. "e" was the default, so the change also names its successor: "z" follows it in the
    // collection, whereas the view would suggest "c".
    collection->removeElement(collection->getIndex(u"e"), true, Iid::null());
    EXPECT_EQ(namesOf(*view), (Names{u"c", u"d", u"z"}));
    EXPECT_EQ(viewRecorder.changes, (Changes{{10, u"e", u"z"}}));

    viewRecorder.clear();
    // A swap alters the order in the collection but not that of the labels, so there is nothing to
    // report.
    collection->swapElements(0, 1, Iid::null());
    EXPECT_TRUE(viewRecorder.changes.empty());
}

TEST_F(SortedCollectionTest, SetsTheSourcesDefaultByLabelPosition)
{
    // Position 0 of the view is "b", which is at index 1 in the collection, so the view has to
    // translate the position.
    view->setDefaultElement(0, Iid::null());
    EXPECT_EQ(collection->getDefaultElement()->getName(), u"b");
    EXPECT_EQ(viewRecorder.changes, (Changes{{9, u"b", u""}}));
    // Has no effect on a view, and unlike adding or removing it does not throw: "b" stays the
    // default and three elements remain.
    view->removeDefault(0, true, u"d", Iid::null());
    EXPECT_EQ(collection->getDefaultElement()->getName(), u"b");
    EXPECT_EQ(view->getCount(), 3u);
}

// A kind the view does not know is passed on with its number and second index, but without the
// texts.
TEST_F(SortedCollectionTest, RelaysUnknownKindsWithoutTexts)
{
    facade->getSender().send(*makeSmartPointer<ChangeEvent>(collection->getIid(), 0, Iid::null(), 42, 5,
                                                                u"x", u"y"));
    EXPECT_EQ(viewRecorder.changes, (Changes{{42, u"", u""}}));
    EXPECT_EQ(viewRecorder.events.front()->getIndex2(), 5);
}

TEST_F(SortedCollectionTest, LinksAreRelayedWithTheLabel)
{
    const SmartPointer<Element> real = collection->getElement(u"d");
    const SmartPointer<Element> proxy = view->getElement(u"d");
    // Held until the end of the test, because the link exists as long as the reference does.
    const std::unique_ptr<ArrayElementReference> reference = proxy->getReferenceToThis(real->getTypeInfo());
    ASSERT_TRUE(reference->isLinked());
    // The reference points at the real element, not at the proxy.
    EXPECT_EQ(real->getOwnLinkCount(), 1u);
    EXPECT_EQ(static_cast<ProxyElement&>(*proxy).getProxiedLinkCount(1), real->getOwnLinkCount(1));
    EXPECT_EQ(proxy->getOwnLinkCount(), 0u);
    ASSERT_EQ(viewRecorder.changes.size(), 1u);
    EXPECT_EQ(viewRecorder.changes[0], (RecordedChange{1, ProxyElement::makeLabel(*real), u""}));
    EXPECT_EQ(viewRecorder.events[0]->getSender(), Iid::null());
}

TEST_F(SortedCollectionTest, AProxyKeepsItsLabelAfterItsTargetsRename)
{
    const SmartPointer<Element> real = collection->getElement(u"d");
    auto proxy = makeSmartPointer<ProxyElement>(real);
    // A copy taken before the rename. The label stays as it was made, while the display name is
    // asked from the real element and follows it.
    const std::u16string label = proxy->getLabel();
    collection->renameElement(u"d", u"q", false, false, Iid::null());
    EXPECT_EQ(proxy->getLabel(), label);
    EXPECT_EQ(proxy->getDisplayName().getName(), markDeveloperText(u"q"));
    EXPECT_EQ(proxy->getRealElement(), real);
}

TEST_F(SortedCollectionTest, RefusesToChangeTheList)
{
    EXPECT_TRUE(testsupport::raises([&] { view->addElement(u"x", newElement(), Iid::null()); },
                                    kvr::base::cat::MSG_CollectionFunctionNotImplemented));
    EXPECT_TRUE(testsupport::raises([&] { view->removeElement(0, true, Iid::null()); },
                                    kvr::base::cat::MSG_CollectionFunctionNotImplemented));
    // Here the refusal is a null result and not an exception.
    EXPECT_FALSE(view->createElement());
}

TEST_F(SortedCollectionTest, IsCachedOnlyWhileHeld)
{
    EXPECT_EQ(facade->getSortedCollection(), view);
    // Gives up the only strong reference held by the test. The facade must not keep the view
    // alive, so the next request has to yield a working one.
    view.release();
    const SmartPointer<SortedCollection> second = facade->getSortedCollection();
    ASSERT_TRUE(second);
    EXPECT_EQ(namesOf(*second), (Names{u"b", u"d", u"e"}));
    // The released view no longer listens: a change reaches only the new one.
    ChangeRecorder secondRecorder;
    secondRecorder.listenTo(*second);
    addElements(*collection, {u"f"});
    EXPECT_EQ(secondRecorder.changes, (Changes{{2, u"f", u""}}));
}

} // namespace

/*
 * Covers a parameter that offers the elements of a filtered list, and the data array behind such a
 * list. The parameter takes its accepted types and its summary from the list, holds a parameter
 * set without offering it, and refuses to be duplicated. The data array is checked for closed
 * modification brackets and for keeping its class in a copy.
 */
#include "kvr/base/custom/FilteredListData.h"
#include "kvr/base/custom/FilteredListParameter.h"

#include "kvr/base/data/ItemPath.h"
#include "kvr/base/data/Reference.h"

#include "support/ParameterTestSupport.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;

using kvr::test::silent;

// Returns the same summary object at each call, so a test can compare pointers to see that the
// parameter passes on the list's own.
class Picks : public FilteredList {
public:
    TypeInfoList getAcceptedTypes() const override { return TypeInfoList(TypeInfo(ValueTypeIds::Int)); }
    SmartPointer<SummaryFormat> getSummary() const override { return summary; }
    SmartPointer<SummaryFormat> summary = makeSmartPointer<SummaryFormat>(u"picks");
};

TEST(FilteredListParameter, OffersNoNestedSetAndCannotBeCopied)
{
    const SmartPointer<Picks> list(new Picks);
    FilteredListParameter parameter(u"list", u"List", ParameterCreationOptions(true, true), u"", u"", u"", list);
    EXPECT_TRUE(parameter.getParameterSet()) << "it holds a set";
    // Filled on purpose: the set stays unavailable even when it has a parameter to show.
    parameter.getParameterSet()->addParameter(kvr::base::makeSmartPointer<kvr::test::TextParameter>(u"t"), silent);
    EXPECT_FALSE(parameter.isParameterSetAvailable());
    EXPECT_FALSE(parameter.hasVisibleParameters());
    EXPECT_EQ(parameter.getDetailOption(), 1);
    EXPECT_EQ(parameter.getTransferableDataBehavior(), 6);
    EXPECT_EQ(parameter.getTypeInfo().getEntries(), std::vector<TypeInfo>{TypeInfo(ValueTypeIds::Int)});
    EXPECT_FALSE(parameter.duplicate());

    Array data;
    data.addArray(u"list", list, silent);
    EXPECT_EQ(parameter.getSummaryFormat(data).get(), list->summary.get());

    // Without a list there is no set, and the type list is empty instead of the call failing.
    const FilteredListParameter empty;
    EXPECT_FALSE(empty.getParameterSet());
    EXPECT_TRUE(empty.getTypeInfo().isEmpty());
}

TEST(FilteredListData, ChangesUnderItsLockAndCopiesItsClass)
{
    const SmartPointer<FilteredListData> data(new FilteredListData);
    const SmartPointer<Array> nested(new Array);
    data->addArray(u"a", nested, silent);
    Reference reference(data.get());
    reference.setPath(ItemPath(u"a"));
    data->addReference(u"r", reference, silent);
    EXPECT_EQ(data->getSize(), 2u);
    // Adding elements must leave no bracket open behind it.
    EXPECT_FALSE(data->isBeingModified());
    EXPECT_EQ(data->cloneWithReferences(false, false)->getUid(), FilteredListData::uid);
    // Removes "a", the element that the stored reference names; "r" alone remains.
    data->remove(0u, silent);
    EXPECT_EQ(data->getSize(), 1u);
}

} // namespace

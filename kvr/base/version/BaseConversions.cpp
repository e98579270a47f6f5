/*
 * Rewrites the stored arrays of older data versions in place, reached through the context, so the
 * changed array is the result and nothing is returned.
 */
#include "kvr/base/version/BaseConversions.h"

#include "kvr/LogItem.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/version/VersionTransitionContext.h"

namespace kvr::base {

namespace {

void convertLogItem(Array& item)
{
    const Iid& silent = Iid::silent();
    // Read before the removal below; a missing flag reads as false here.
    const bool important = item.getBool(u"important", false);
    item.remove(u"important", silent);
    item.addInt(u"importance", important ? LogImportanceHigh : LogImportanceNormal, silent);
    item.setId(u"function", u"functionText", silent);
    item.setId(u"class", u"classText", silent);
    item.setId(u"description", u"comment", silent);
    // Follows the chain of causes by recursion, one level per cause; a missing or Nil previous
    // ends it.
    if (item.contains(u"previous") && item.getType(u"previous") != ValueTypeIds::Nil)
        convertLogItem(*item.getArray(u"previous"));
}

} // namespace

void convertNothing(VersionTransitionContext&) {}

void addEmptyAllowed(VersionTransitionContext& context)
{
    context.getArray()->addBool(u"emptyAllowed", false, Iid::silent());
}

void convertLogItems(VersionTransitionContext& context)
{
    const SmartPointer<Array> items = context.getArray()->getArray(u"LogItems");
    for (std::uint32_t index = 0; index < items->getSize(); ++index)
        convertLogItem(*items->getArray(index));
}

} // namespace kvr::base

/*
 * Keeps a selection and a distance as keyed values of a structured record, offers them as editable
 * parameters and announces when the distance parameter appears or disappears. A set of the
 * selection passes through two hooks: the one before it remembers the old value, the one after it
 * compares that with the new value and sends a change if exactly one of them is None. A holder can
 * then build the parameter set again, which includes the distance according to the current
 * selection.
 */
#include "kvr/mch/cmm/ClearanceSettings.h"

#include "kvr/Translation.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/mch/cmm/CmmTexts.h"

namespace kvr::mch::cmm {

using namespace kvr::base;

namespace {

const SmartPointer<Array>& selectionValueList()
{
    // Built on first use and then shared by every parameter set; initialization of a local static
    // is thread-safe.
    static const SmartPointer<Array> list = [] {
        auto made = makeSmartPointer<Array>();
        const Iid silent = Iid::silent();
        made->addUInt(u"None", ClearanceSettings::None, silent);
        made->addUInt(u"Start and End", ClearanceSettings::StartAndEnd, silent);
        made->addUInt(u"Return to Start", ClearanceSettings::ReturnToStart, silent);
        made->addUInt(u"Start only", ClearanceSettings::StartOnly, silent);
        made->addUInt(u"End only", ClearanceSettings::EndOnly, silent);
        return made;
    }();
    return list;
}

} // namespace

void ClearanceSettings::setDefaults()
{
    const Iid silent = Iid::silent();
    addUInt(ClearanceSettingsTexts::selectionKey, None, silent);
    setPositiveLength(ClearanceSettingsTexts::distanceKey, 5.0, silent);
    // From here on isSelectionReport can accept a set of the selection, as it requires a modified
    // record.
    setModified();
}

std::uint32_t ClearanceSettings::getSelection() const
{
    // The shared lock covers just this read and is released on return, so a caller that asks twice
    // may see two different selections.
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getUInt(std::u16string_view(ClearanceSettingsTexts::selectionKey));
}

void ClearanceSettings::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                           const Iid& originator)
{
    // The range 0 to 0 beside the list of five is what the stored settings have always
    // offered; the list is what an editor shows.
    parameterSet.addParameter(makeSmartPointer<UIntParameter>(
                                  ClearanceSettingsTexts::selectionKey, ClearanceSettingsTexts::names[0],
                                  options.isEditable(), options.isVisible(), ClearanceSettingsTexts::descriptions[0],
                                  u"", u"", SmartPointer<Unit>(), 0, 0u, 0u, 0u, selectionValueList()),
                              originator);
    // Leaving the parameter out does not erase the stored distance; nothing here resets it when
    // the selection becomes None.
    if (getSelection() != None) {
        SmartPointer<DoubleParameter> distance;
        addPositiveLengthParameter(distance, ClearanceSettingsTexts::distanceKey, ClearanceSettingsTexts::names[1],
                                   options, ClearanceSettingsTexts::descriptions[1], parameterSet, originator);
    }
}

SmartPointer<SummaryFormat> ClearanceSettings::getSummary() const
{
    // One format serves all records, because it refers to the selection by key and holds no value
    // of its own.
    static const SmartPointer<SummaryFormat> format = [] {
        auto made = makeSmartPointer<SummaryFormat>(markDeveloperText(u"%1"));
        made->addParameter(ClearanceSettingsTexts::selectionKey, 0);
        return made;
    }();
    return getSelection() <= EndOnly ? format : SmartPointer<SummaryFormat>();
}

void ClearanceSettings::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<ClearanceSettings>(copy, context);
}

// Both hooks ask this same question, so that they agree on which sets count. The order of the
// tests matters: hasId guards the getId call after it.
bool ClearanceSettings::isSelectionReport(std::uint32_t index) const
{
    // Inside a modification bracket nothing is announced: the bracket's owner sends one
    // change when it closes.
    return isModified() && !isBeingModified() && hasId(index) && getId(index) == ClearanceSettingsTexts::selectionKey;
}

void ClearanceSettings::beforeSet(std::uint32_t index, const ValueType& value, const std::u16string* id,
                                  const Iid& originator)
{
    Structured::beforeSet(index, value, id, originator);
    // Must happen before the set, while the old selection is still stored under the index;
    // afterSet reads the new one from the same place.
    if (isSelectionReport(index))
        previousSelection_ = getUInt(index);
}

void ClearanceSettings::afterSet(std::uint32_t index, const Iid& originator)
{
    Structured::afterSet(index, originator);
    if (!isSelectionReport(index))
        return;
    const std::uint32_t selection = getUInt(index);
    // Only crossing the border between None and a movement counts: 0 to 3 and 3 to 0 send a
    // change, 1 to 3 does not, since the distance is offered in both states.
    if ((previousSelection_ == None) != (selection == None))
        sendChange(originator, 2);
}

} // namespace kvr::mch::cmm

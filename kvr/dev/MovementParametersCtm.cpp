/*
 * Keeps three movement values as keyed elements of a settings record. setMovementParameters adds
 * the elements in display units, the getters read them back under a shared lock, and
 * createParameterSet offers the same keys with their ranges for editing. When one of these
 * elements is set outside a modification bracket, afterSet turns its key into a change kind and
 * handles the announcement itself; the other cases go on to the base class.
 */
#include "kvr/dev/MovementParametersCtm.h"

#include "kvr/Translation.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"

namespace kvr::dev {

using namespace kvr::base;

std::int32_t MovementParametersCtmChange::translateModification(std::int32_t modification) const
{
    // Tests only the two ends, so the kinds must stay consecutive with velocity first and
    // deceleration last. A kind 7 added to the enumeration would go to the base class until the
    // upper bound is moved.
    if (modification >= VelocityChanged && modification <= DecelerationChanged)
        return modification;
    return CustomizableChange::translateModification(modification);
}

void MovementParametersCtm::setMovementParameters(const MovementParameters& parameters)
{
    // For this originator afterSet sends no change of a specific kind, so filling the record does
    // not announce value after value. The record is marked changed once, after all three elements
    // are in.
    const Iid silent = Iid::silent();
    const SmartPointer<Unit> velocityUnit = UnitManager::getDisplayUnit(QuantityVelocity);
    const SmartPointer<Unit> accelerationUnit = UnitManager::getDisplayUnit(QuantityAcceleration);
    addDouble(velocityKey, parameters.getVelocity(), *velocityUnit, silent);
    addDouble(accelerationKey, parameters.getAcceleration(), *accelerationUnit, silent);
    addDouble(decelerationKey, parameters.getDeceleration(), *accelerationUnit, silent);
    markChanged();
}

double MovementParametersCtm::getLocked(const char16_t* key) const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getDouble(std::u16string_view(key));
}

MovementParameters MovementParametersCtm::getMovementParameters() const
{
    // One guard spans the three reads, so the result cannot mix values from before and after a
    // change made under the exclusive lock. Calling the three single getters in turn would lock
    // anew each time and could mix them.
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return MovementParameters(getDouble(std::u16string_view(velocityKey)),
                              getDouble(std::u16string_view(accelerationKey)),
                              getDouble(std::u16string_view(decelerationKey)));
}

double MovementParametersCtm::getVelocity() const { return getLocked(velocityKey); }
double MovementParametersCtm::getAcceleration() const { return getLocked(accelerationKey); }
double MovementParametersCtm::getDeceleration() const { return getLocked(decelerationKey); }

void MovementParametersCtm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                               const Iid& originator)
{
    struct Row {
        const char16_t* key;
        std::uint16_t quantity;
        double defaultValue, minimum, maximum;
    };
    // These defaults belong to the parameters offered for editing and are independent of
    // defaultMovementParameters: the velocity offered here starts at 2, while the default set
    // there has 100. A change to one does not reach the other.
    static constexpr Row rows[] = {
        {velocityKey, QuantityVelocity, 2.0, 0.2, 400.0},
        {accelerationKey, QuantityAcceleration, 200.0, 10.0, 500.0},
        {decelerationKey, QuantityAcceleration, 200.0, 10.0, 500.0},
    };
    for (const Row& row : rows) {
        parameterSet.addParameter(makeSmartPointer<DoubleParameter>(
                                      row.key, row.key, options.isEditable(), options.isVisible(), u"", u"", u"",
                                      UnitManager::getDisplayUnit(row.quantity), row.defaultValue, row.minimum,
                                      row.maximum, SmartPointer<Array>(), u'.'),
                                  originator);
    }
}

SmartPointer<SummaryFormat> MovementParametersCtm::getSummary() const
{
    auto format = makeSmartPointer<SummaryFormat>(markDeveloperText(u"%1"));
    format->addParameter(velocityKey, 0);
    return format;
}

void MovementParametersCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<MovementParametersCtm>(copy, context);
}

void MovementParametersCtm::afterSet(std::uint32_t index, const Iid& originator)
{
    if (!isBeingModified()) {
        const std::u16string key = hasId(index) ? getId(index) : std::u16string();
        std::int32_t kind = 0;
        if (key == velocityKey)
            kind = MovementParametersCtmChange::VelocityChanged;
        else if (key == accelerationKey)
            kind = MovementParametersCtmChange::AccelerationChanged;
        else if (key == decelerationKey)
            kind = MovementParametersCtmChange::DecelerationChanged;
        // Zero means that none of the three keys matched, and it cannot be mistaken for a real
        // kind because those start at 4.
        if (kind != 0) {
            if (originator != Iid::silent()) {
                const SmartPointer<MovementParametersCtmChange> change(
                    new MovementParametersCtmChange(getIid(), originator, kind));
                dispatchChange(*change, true);
            }
            // Leaves even when nothing was dispatched, so the base class does not see the change
            // either. Setting "Velocity" outside a bracket gives kind 4: a normal originator gets
            // one change dispatched, the silent one gets none, and both end here.
            return;
        }
    }
    Structured::afterSet(index, originator);
}

} // namespace kvr::dev

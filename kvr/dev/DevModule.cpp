#include "kvr/dev/DevModule.h"

#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/version/TransitionTables.h"
#include "kvr/base/version/VersionTransitionContext.h"
#include "kvr/dev/LinkMoveSettings.h"
#include "kvr/dev/MeasurementDeviceType.h"
#include "kvr/dev/MovementParametersCtm.h"

#include "kvr/FactoryTable.h"

#include <mutex>

namespace kvr::dev {

using namespace kvr::base;

namespace {

// Both createObject and getFactoryUids read this table, so one new row makes a class creatable and
// lists its UID.
constexpr FactoryRow factoryRows[] = {
    {LinkMoveSettingsCtm::uid, makeDefault<LinkMoveSettingsCtm>},
    {MovementParametersCtm::uid, makeDefault<MovementParametersCtm>},
    {MachineTypeIdCtm::uid, makeDefault<MachineTypeIdCtm>},
    {MeasurementDeviceTypeCtm::uid, makeDefault<MeasurementDeviceTypeCtm>},
};

using Kind = VersionTransitionKind;
constexpr std::int32_t linkMoveUid = LinkMoveSettingsCtm::uid;
constexpr std::int32_t movementUid = MovementParametersCtm::uid;
constexpr std::int32_t machineMapUid = MachineTypeIdCtm::uid;
constexpr std::int32_t deviceMapUid = MeasurementDeviceTypeCtm::uid;

// The movement parameters came over from the CMM library at 1.3.6.5; the lines of the
// 1.4 branch refer to the originals of the 1.3.6 branch.
const VersionTransition devTransitions[] = {
    {Kind::Birth, movementUid, {1, 3, 6, 3}, 1},
    {Kind::Read, movementUid, {1, 3, 6, 5}, 1},
    {Kind::Birth, linkMoveUid, {1, 3, 6, 7}, 1},
    {Kind::Read, linkMoveUid, {1, 3, 6, 11}, 1},
    {Kind::Read, movementUid, {1, 3, 6, 11}, 2},
    {Kind::BirthRef, movementUid, {1, 4, 0, 83}, 1, nullptr, {1, 3, 6, 3}, 1},
    {Kind::ReadRef, movementUid, {1, 4, 0, 85}, 1, nullptr, {1, 3, 6, 5}, 1},
    {Kind::BirthRef, linkMoveUid, {1, 4, 0, 87}, 1, nullptr, {1, 3, 6, 7}, 1},
    {Kind::ReadRef, linkMoveUid, {1, 4, 0, 91}, 1, nullptr, {1, 3, 6, 11}, 1},
    {Kind::ReadRef, movementUid, {1, 4, 0, 91}, 2, nullptr, {1, 3, 6, 11}, 2},
    {Kind::Birth, machineMapUid, {1, 6, 0, 235}, 1},
    {Kind::Birth, deviceMapUid, {1, 6, 0, 237}, 1},
    {Kind::Transition, machineMapUid, {1, 6, 0, 245}, 1, convertMachineTypeMap},
    {Kind::Transition, deviceMapUid, {1, 6, 0, 247}, 1, convertDeviceTypeMap},
    {Kind::Limited, deviceMapUid, {1, 6, 0, 251}, 3, nestUnderStepGaugeBrand},
    {Kind::Read, movementUid, {1, 6, 1, 43}, 1},
    {Kind::Read, movementUid, {1, 6, 1, 45}, 1},
    {Kind::Read, linkMoveUid, {1, 6, 2, 53}, 4},
};

// Touch has no case of its own because the default yields it: 1 gives "Touch", and so does 7. Only
// listed numbers reach the cast, so no value outside the enumeration is passed on.
std::u16string deviceTypeName(std::int64_t number)
{
    switch (number) {
    case MeasurementDeviceType::Video:
    case MeasurementDeviceType::Fork:
    case MeasurementDeviceType::None:
        return MeasurementDeviceType::toInternalWString(static_cast<MeasurementDeviceType::Enum>(number));
    default:
        return MeasurementDeviceType::toInternalWString(MeasurementDeviceType::Touch);
    }
}

// Renames every element of the converted map from its decimal number to its name and
// gives it the class.
void renameNumberedElements(VersionTransitionContext& context, std::u16string (*nameOf)(std::int64_t),
                            std::int32_t elementUid)
{
    const SmartPointer<Array> map = context.getArray();
    // The rename comes first, because changeElementUid finds the element by its new name. In the
    // machine type map, key "2" becomes "Fork" and the element at the path "Fork" then gets the
    // class. The loop counts on a renamed element keeping its index.
    for (std::uint32_t index = 0; index < map->getSize(); ++index) {
        const std::u16string name = nameOf(StringConverter::wstringToInt(map->getId(index)));
        map->setIdAt(index, name, Iid::silent());
        context.changeElementUid(elementUid, ItemPath(name));
    }
}

} // namespace

std::unique_ptr<Identifiable> createObject(Uid uid) { return makeFromTable(factoryRows, uid); }

std::vector<Uid> getFactoryUids() { return uidsOfTable(factoryRows); }

std::span<const VersionTransition> getDevTransitions() { return devTransitions; }

void initializeModule()
{
    // Each registration has its own flag. call_once leaves a flag unset when its function throws,
    // so a failure in the transitions does not make a later call register the factory again.
    static std::once_flag factoryRegistered;
    std::call_once(factoryRegistered, [] { GlobalObjectFactory::registerPredefinedFactory(createObject, devModuleNumber); });
    static std::once_flag transitionsRegistered;
    std::call_once(transitionsRegistered,
                   [] { registerTransitions(devTransitions, static_cast<std::uint32_t>(std::size(devTransitions))); });
}

std::u16string measuringDirectionName(std::int64_t number)
{
    static const char16_t* const names[] = {u"XX",  u"YY",  u"ZZ",   u"XY1",  u"XY2",  u"XZ1",  u"XZ2",
                                            u"YZ1", u"YZ2", u"XYZ1", u"XYZ2", u"XYZ3", u"XYZ4"};
    // The table has 13 entries, so 12 is the last valid index. 3 gives "XY1"; 0, 13 and negative
    // numbers fall back to "XX".
    return number >= 1 && number <= 12 ? names[number] : names[0];
}

void convertMachineTypeMap(VersionTransitionContext& context)
{
    renameNumberedElements(context, deviceTypeName, MeasurementDeviceTypeCtm::uid);
}

void convertDeviceTypeMap(VersionTransitionContext& context)
{
    renameNumberedElements(context, measuringDirectionName, stepGaugeMeasurementDirectionUid);
}

// An empty map returns early and gets no brand record. Otherwise the brand is added before the
// loop, so that the moves have a target to go to.
void nestUnderStepGaugeBrand(VersionTransitionContext& context)
{
    const SmartPointer<Array> map = context.getArray();
    if (map->getSize() == 0)
        return;
    SmartPointer<Array> brand(new Array);
    brand->setTypeUid(stepGaugeBrandUid);
    context.addElement(ItemPath(stepGaugeBrand), brand);
    // The index advances only past the brand itself, since each move takes an element out of the
    // map and the next one slides into its place. With "XX", "YY" and the brand, two moves at
    // index 0 leave just the brand, holding "XX" and "YY". Moving the brand would put it inside
    // itself.
    for (std::uint32_t index = 0; index < map->getSize();) {
        const std::u16string id = map->getId(index);
        if (id == stepGaugeBrand) {
            ++index;
            continue;
        }
        ItemPath target(stepGaugeBrand);
        target.append(id);
        context.moveElement(ItemPath(id), target);
    }
}

} // namespace kvr::dev

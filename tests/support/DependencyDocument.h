#pragma once
// A stored array document as its reader leaves it: arrays under addresses, placeholders in
// the elements that wait for nested arrays, reference records; and the stored and settings
// classes of a test module that the object factory makes.

#include "kvr/GlobalObjectFactory.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/version/ArrayDependencyList.h"
#include "kvr/base/version/ArrayProducer.h"
#include "kvr/base/version/ConversionHandler.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/version/VersionTransitionContext.h"
#include "kvr/base/version/VersionTransitionRegistry.h"
#include "support/ClosedRegistry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dependencytest {

using namespace kvr::base;
using Kind = ArrayDependencyItemType;

constexpr std::int32_t testModule = 149;
inline const kvr::Iid silent = kvr::Iid::silent();

// A stored object with one number.
class Point : public Storable {
public:
    static constexpr kvr::Uid uid = (kvr::Uid(testModule) << 16) | 1;

    kvr::Uid getUid() const override { return uid; }
    bool isOfType(kvr::Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"Point"; }
    SmartPointer<Storable> duplicate() const override { return makeSmartPointer<Point>(*this); }
    void addToArray(Array& array) const override { array.addInt(u"x", x, silent); }
    void fromArray(const Array& array, bool) override { x = array.getInt(u"x"); }

    std::int32_t x = 0;
};

// A settings object; it starts empty like the framework's own.
class Settings : public Customizable {
public:
    static constexpr kvr::Uid uid = (kvr::Uid(testModule) << 16) | 2;

    kvr::Uid getUid() const override { return uid; }
    bool isOfType(kvr::Uid u) const override { return u == uid || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"Settings"; }
};

// A class of the module that is neither.
inline constexpr kvr::Uid otherUid = (kvr::Uid(testModule) << 16) | 3;

inline std::unique_ptr<kvr::Identifiable> makeTestObject(kvr::Uid uid)
{
    if (uid == Point::uid)
        return std::make_unique<Point>();
    if (uid == Settings::uid)
        return std::make_unique<Settings>();
    if (uid == otherUid)
        return std::make_unique<kvr::base::Array>();
    return nullptr;
}

// The conversion steps of the test classes, set by each test: settings objects at
// 1.6.0.5 and 1.6.0.7, points at 1.6.0.6.
using Step = std::function<void(VersionTransitionContext&)>;
inline Step settingsStep, pointStep, settingsLaterStep;
inline void runSettingsStep(VersionTransitionContext& context) { if (settingsStep) settingsStep(context); }
inline void runPointStep(VersionTransitionContext& context) { if (pointStep) pointStep(context); }
inline void runSettingsLaterStep(VersionTransitionContext& context) { if (settingsLaterStep) settingsLaterStep(context); }

// Data of this version needs no conversion; data of oldVersion passes every step.
inline constexpr kvr::Vrm currentVersion{1, 6, 0, 7};
inline constexpr kvr::Vrm oldVersion{1, 5, 0, 20};

inline const VersionTransitionRegistry& testRegistry()
{
    using K = VersionTransitionKind;
    static std::vector<VersionTransition> table = {
        {K::Birth, Settings::uid, {1, 5, 0, 30}, 1},
        {K::Transition, Settings::uid, {1, 6, 0, 5}, 1, runSettingsStep},
        {K::Transition, Settings::uid, {1, 6, 0, 7}, 1, runSettingsLaterStep},
        {K::Birth, Point::uid, {1, 5, 0, 30}, 1},
        {K::Transition, Point::uid, {1, 6, 0, 6}, 1, runPointStep},
    };
    static const kvr::test::ClosedRegistry instance(table);
    return instance.get();
}

class Document {
public:
    Document()
    {
        kvr::GlobalObjectFactory::registerPredefinedFactory(makeTestObject, testModule);
        list->setTransitionRegistry(&testRegistry());
        settingsStep = pointStep = settingsLaterStep = nullptr;
    }

    // The array of an address.
    Array& define(std::uint32_t key, Kind::Enum kind, kvr::Uid uid = 0, std::uint32_t owner = 0)
    {
        SmartPointer<Array> array(new Array);
        arrays[key] = array;
        list->addArray(key, kind, array, uid, owner);
        return *array;
    }
    // The element `id` (none when empty) of the array at `container` waits for the array
    // at `key`.
    void nest(std::uint32_t container, const std::u16string& id, std::uint32_t key, std::uint8_t flags = 0)
    {
        Array& array = *arrays.at(container);
        const std::int32_t index = id.empty() ? array.addNil(silent) : array.addNil(id, silent);
        if (flags)
            array.setFlags(static_cast<std::uint32_t>(index), flags, silent);
        list->addDependency(container, index, key);
    }
    // A reference element `id` in the array at `container`, its path counted from `base`.
    void refer(std::uint32_t container, const std::u16string& id, std::uint32_t base, const std::u16string& path,
               TypeInfo type, std::int32_t usage = 1, const std::u16string& separator = u".")
    {
        ReferenceInfo info;
        info.baseKey = base;
        info.path = path;
        info.separator = separator;
        info.usage = usage;
        info.containerKey = container;
        info.index = arrays.at(container)->addNil(id, silent);
        info.typeId = static_cast<std::uint32_t>(type.getType());
        info.quantityId = type.getQuantityId();
        info.storableUid = type.getUid();
        list->addReference(info);
    }
    // What the reader does at the end of the document; the saving program's own data
    // version is taken as the release of the data's version.
    void finish(std::uint32_t root, const kvr::Vrm& version = currentVersion)
    {
        list->setRootArray(arrays.at(root));
        list->setDataInfo(root, version, {version.getVersion(), version.getRelease(), version.getModification(), 0});
    }
    SmartPointer<Array> produce(const SmartPointer<LogSequence>& log = {},
                                const SmartPointer<ConversionHandler>& handler = {})
    {
        const SmartPointer<ArrayProducer> producer(new ArrayProducer(list));
        return producer->produce(handler, log, {});
    }

    SmartPointer<ArrayDependencyList> list{new ArrayDependencyList};
    std::map<std::uint32_t, SmartPointer<Array>> arrays;
};

// The reasons of the sequence's items, oldest first.
inline std::vector<std::u16string> reasonsOf(LogSequence& log)
{
    std::vector<std::u16string> reasons;
    for (auto it = log.createIterator(false, nullptr); !it->atEnd(); it->next())
        reasons.push_back(it->current().getReason());
    return reasons;
}

} // namespace dependencytest

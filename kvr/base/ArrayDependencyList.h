#pragma once
// What the reader of a stored array document records beside the arrays it makes: one
// item per array address, which element waits for which array, and the addresses of
// the stored and settings objects to make. Used by one thread, the reader's; the
// operations here take no lock.

#include "kvr/base/ArrayDependencyItem.h"
#include "kvr/base/Mutex.h"
#include "kvr/base/SmartBody.h"
#include "kvr/base/SmartPointer.h"
#include "kvr/Vrm.h"

#include <cstdint>
#include <map>
#include <memory>

namespace kvr::base {

class Array;
class ConversionHandler;
class LogSequence;
class Storable;
class VersionTransitionController;
class VersionTransitionRegistry;

class ArrayDependencyList : public SmartBodyTmpl<Mutex> {
public:
    using StaticItems = std::map<std::uint32_t, std::unique_ptr<StaticDependencyItem>>;
    // Settings objects are arrays; an entry stays empty until the object is made.
    using Customizables = std::map<std::uint32_t, SmartPointer<Array>>;
    using Storables = std::map<std::uint32_t, SmartPointer<Storable>>;
    using DynamicItems = std::map<std::uint32_t, std::unique_ptr<DynamicDependencyItem>>;

    ArrayDependencyList();
    ArrayDependencyList(const ArrayDependencyList&) = delete;
    ArrayDependencyList& operator=(const ArrayDependencyList&) = delete;
    ~ArrayDependencyList() override;

    // The item of the address; a new empty one when there is none yet.
    StaticDependencyItem& getOrCreateStaticItem(std::uint32_t key);
    StaticDependencyItem& getStaticItem(std::uint32_t key) { return getOrCreateStaticItem(key); }
    // The item of the address, or null.
    StaticDependencyItem* findItem(std::uint32_t key) const;

    // An array read for the address: the array takes the type UID, the item kind,
    // array, type UID and owner; references recorded before stay. A settings or stored
    // object's address gets an empty entry in its table.
    void addArray(std::uint32_t key, ArrayDependencyItemType::Enum kind, const SmartPointer<Array>& array, Uid uid,
                  std::uint32_t ownerKey);
    void registerStaticItem(std::uint32_t key, ArrayDependencyItemType::Enum kind, const SmartPointer<Array>& array,
                            Uid uid, std::uint32_t ownerKey)
    {
        addArray(key, kind, array, uid, ownerKey);
    }
    // The element at `elementIndex` of the array at `containerKey` holds a placeholder
    // for the array at `arrayKey`; either may be read later. Answers the container's item.
    StaticDependencyItem& addDependency(std::uint32_t containerKey, std::int32_t elementIndex, std::uint32_t arrayKey);

    // The dynamic item of the key; a copy of the static item of the key when there is none.
    DynamicDependencyItem& getOrCreateDynamicItem(std::uint32_t key);
    DynamicDependencyItem* findDynamicItem(std::uint32_t key) const;
    const DynamicItems& getDynamicItems() const { return dynamicItems_; }

    // Decides with the handler (a default one when empty) whether data of these versions
    // is converted, runs the transitions when it is, and reports a kept conversion.
    void convert(const Vrm& dataVersion, const Vrm& savedCurrentDataVersion,
                 const SmartPointer<ConversionHandler>& handler, const SmartPointer<LogSequence>& log,
                 const SmartPointer<SmartBody>& passThrough);
    // Performs the transitions over the dynamic items; false when nothing was performed.
    bool runTransitions(const Vrm& dataVersion, const SmartPointer<LogSequence>& log,
                        const SmartPointer<SmartBody>& passThrough);
    // The controller of the running conversion; empty outside runTransitions.
    const SmartPointer<VersionTransitionController>& getController() const { return controller_; }
    // Transitions and known data versions come from the given registry (the process's by
    // default).
    void setTransitionRegistry(const VersionTransitionRegistry* registry) { registry_ = registry; }

    const StaticItems& getStaticItems() const { return staticItems_; }
    const Customizables& getCustomizables() const { return customizables_; }
    const Storables& getStorables() const { return storables_; }

private:
    StaticItems staticItems_;
    Customizables customizables_;
    Storables storables_;
    DynamicItems dynamicItems_;
    SmartPointer<VersionTransitionController> controller_;
    const VersionTransitionRegistry* registry_ = nullptr;
};

} // namespace kvr::base

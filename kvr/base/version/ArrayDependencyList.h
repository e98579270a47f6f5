#pragma once
// What the reader of a stored array document records beside the arrays it makes: one
// item per array address, which element waits for which array, the references to link and
// the addresses of the stored and settings objects to make. produce() turns it into the
// finished tree: nested arrays placed innermost first, owners and references restored,
// older data converted, and the objects made from their converted arrays. Used by one
// thread, the reader's; the operations here take no lock.

#include "kvr/base/version/ArrayDependencyItem.h"
#include "kvr/base/version/ReferenceInfo.h"
#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/Vrm.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace kvr::base {

class Array;
class ArrayElementNode;
class ConversionHandler;
class Customizable;
class ItemPath;
class LogSequence;
class Storable;
class VersionTransitionController;
class VersionTransitionRegistry;

// The document's root address and its data versions: the version it was saved with and
// the current data version of the program that saved it.
struct ArrayDataInfo {
    std::uint32_t rootAddress = 0;
    Vrm dataVersion;
    Vrm savedCurrentDataVersion;
};

class ArrayDependencyList : public SmartBodyTmpl<Mutex> {
public:
    using StaticItems = std::map<std::uint32_t, std::unique_ptr<StaticDependencyItem>>;
    using DynamicItems = std::map<std::uint32_t, std::unique_ptr<DynamicDependencyItem>>;
    // An entry stays empty until the object is made.
    using Customizables = std::map<std::uint32_t, SmartPointer<Customizable>>;
    using Storables = std::map<std::uint32_t, SmartPointer<Storable>>;
    using References = std::vector<ReferenceInfo>;

    ArrayDependencyList();
    ArrayDependencyList(const ArrayDependencyList&) = delete;
    ArrayDependencyList& operator=(const ArrayDependencyList&) = delete;
    ~ArrayDependencyList() override;

    // --- building, in document order -------------------------------------------------
    // The item of the address; a new empty one when there is none yet.
    StaticDependencyItem& getOrCreateStaticItem(std::uint32_t key);
    StaticDependencyItem& getStaticItem(std::uint32_t key) { return getOrCreateStaticItem(key); }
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
    // One reference element of the document, in reading order.
    void addReference(const ReferenceInfo& reference) { references_.push_back(reference); }
    // At the end of the document.
    void setRootArray(const SmartPointer<Array>& array) { rootArray_ = array; }
    void setDataInfo(std::uint32_t rootAddress, const Vrm& dataVersion, const Vrm& savedCurrentDataVersion);
    // Before parsing: keep the data as read (no conversion, no objects made).
    void setKeepAsRead(bool keepAsRead) { keepAsRead_ = keepAsRead; }
    // How many arrays a document may nest in each other through its addresses, the
    // outermost and the innermost counted. The element depth of the document stays flat
    // however deep its arrays nest, and everything that walks a finished tree descends
    // once per level; deeper data fails to construct with "The arrays of the data are
    // nested deeper than ... levels.".
    static constexpr std::uint32_t defaultNestingLimit = 256;
    void setNestingLimit(std::uint32_t limit) { nestingLimit_ = limit; }
    std::uint32_t getNestingLimit() const { return nestingLimit_; }
    bool isKeptAsRead() const { return keepAsRead_; }

    // --- lookups -----------------------------------------------------------------------
    // The item of the address, or null.
    StaticDependencyItem* findItem(std::uint32_t key) const;
    // The dynamic item of the key; a copy of the static item of the key when there is none.
    DynamicDependencyItem& getOrCreateDynamicItem(std::uint32_t key);
    DynamicDependencyItem* findDynamicItem(std::uint32_t key) const;
    // The first dynamic item, by key, whose array is this very array; null when none.
    DynamicDependencyItem* findDynamicItemByArray(const Array* array) const;
    // The item whose dependency link is attached to the node; with `fallback`, when
    // there is none, the item of the array the node holds.
    DynamicDependencyItem* findDynamicItemByNode(const ArrayElementNode* node, bool fallback) const;
    SmartPointer<Storable> getStorable(std::uint32_t key) const;
    SmartPointer<Customizable> getCustomizable(std::uint32_t key) const;
    // A key for an item made during conversion: counts down from 0xFFFFFFFE, skipping the
    // document's addresses.
    std::uint32_t newKey();

    const StaticItems& getStaticItems() const { return staticItems_; }
    const DynamicItems& getDynamicItems() const { return dynamicItems_; }
    const Customizables& getCustomizables() const { return customizables_; }
    const Storables& getStorables() const { return storables_; }
    const References& getReferences() const { return references_; }
    const SmartPointer<Array>& getRootArray() const { return rootArray_; }
    const ArrayDataInfo& getDataInfo() const { return dataInfo_; }

    // --- production ------------------------------------------------------------------
    // constructData, then the finished data: the settings object made for the root
    // address, otherwise the root array. handler and log may be empty; passThrough is
    // handed unchanged to every conversion function.
    SmartPointer<Array> produce(const SmartPointer<ConversionHandler>& handler, const SmartPointer<LogSequence>& log,
                                const SmartPointer<SmartBody>& passThrough);
    // Places the nested arrays, restores owners and references, converts older data and
    // makes the objects. Without a root array (the root address names none of the
    // document's arrays) it fails with "The array of address ... is not defined.", wrapped
    // like every failure here. "Conversion aborted." passes unchanged; any other failure
    // becomes "Unable to construct data." with the failure as its cause.
    void constructData(const SmartPointer<ConversionHandler>& handler, const SmartPointer<LogSequence>& log,
                       const SmartPointer<SmartBody>& passThrough);

    // --- owners and references of the read data ------------------------------------------
    // Gives every array the owner its document names. legacyPaths: the data of the
    // oldest format, whose arrays keep the owner their placing gave them.
    void setBackwardPointers(bool legacyPaths, const SmartPointer<LogSequence>& log);
    // Turns the reference records into linked references in their elements. A reference
    // that does not resolve is logged; with failOnError (and not legacyPaths) it fails
    // with "Unable to link reference.". Legacy paths are retried in their newer forms.
    void makeReferences(bool legacyPaths, const SmartPointer<LogSequence>& log, bool failOnError);
    // The newer form of a legacy reference path.
    ItemPath translateReferencePath(const ReferenceInfo& reference) const;

    // --- conversion ------------------------------------------------------------------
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

    // The element operations of conversion functions. Paths lead from `array` (the array
    // being converted); the last name of a path that creates an element is the new
    // element's identifier. They keep the items true: which item each array has, which
    // elements hold it, and what each item waits for. kind is the kind of the element at
    // the path; only addElement and changeUid read it.
    //
    // The array held by the element at the path; the empty path gives `array` itself.
    SmartPointer<Array> getElementArray(const SmartPointer<Array>& array, const ItemPath& path,
                                        ArrayDependencyItemType::Enum kind);
    // A new element at `to` sharing the array of the element at `from`.
    void copyElement(const SmartPointer<Array>& array, const ItemPath& from, const ItemPath& to,
                     ArrayDependencyItemType::Enum kind);
    // A new element at the path holding newArray; stored and settings objects are
    // scheduled for the transitions after the running one.
    void addElement(const SmartPointer<Array>& array, const ItemPath& path, const SmartPointer<Array>& newArray,
                    ArrayDependencyItemType::Enum kind, const SmartPointer<LogSequence>& log);
    // Removes the element; an array no element holds any more leaves the list with every
    // array nested in it.
    void removeElement(const SmartPointer<Array>& array, const ItemPath& path, ArrayDependencyItemType::Enum kind);
    // Moves the element object (value, flags, links) to the end of the array at `to`
    // under the last name of `to`.
    void moveElement(const SmartPointer<Array>& array, const ItemPath& from, const ItemPath& to,
                     ArrayDependencyItemType::Enum kind);
    // Gives the array at the path (the empty path: `array`) a new type UID and kind, and
    // schedules it under the new UID.
    void changeUid(const SmartPointer<Array>& array, const ItemPath& path, ArrayDependencyItemType::Enum fromKind,
                   ArrayDependencyItemType::Enum toKind, std::int32_t uid, const SmartPointer<LogSequence>& log);
    // Removes the item and, recursively, the items of the arrays nested in its array
    // that nothing else holds.
    void dropItem(DynamicDependencyItem& item, Array& array);

private:
    friend class StaticDependencyItem;
    friend class DynamicDependencyItem;

    struct Parent;
    Parent locateParent(const SmartPointer<Array>& array, const ItemPath& path) const;
    void resolveStaticItems(const SmartPointer<LogSequence>& log);
    void createStorables();
    void createCustomizables();
    void completeDynamicItems(const SmartPointer<LogSequence>& log);
    DynamicDependencyItem& storeDynamicItem(std::unique_ptr<DynamicDependencyItem> item);
    // The dynamic item of the key leaves the table (and the index by arrays).
    void eraseDynamicItem(std::uint32_t key);
    // An empty entry for the key in the table of settings or stored objects to make;
    // false for the other kinds, which have no table.
    bool enterObjectEntry(ArrayDependencyItemType::Enum kind, std::uint32_t key);
    // The key leaves the kind's table; false for kinds without one.
    bool eraseObjectEntry(ArrayDependencyItemType::Enum kind, std::uint32_t key);

    SmartPointer<Array> rootArray_;
    ArrayDataInfo dataInfo_;
    StaticItems staticItems_;
    DynamicItems dynamicItems_;
    // The dynamic items by their arrays, kept with the table above: a conversion looks up
    // the item of an array at every step, and a search of the whole table would make the
    // conversion of a large document quadratic. An item's array is fixed when the item is
    // stored.
    std::set<std::pair<const Array*, std::uint32_t>> dynamicItemsByArray_;
    Customizables customizables_;
    Storables storables_;
    References references_;
    bool keepAsRead_ = false;
    std::uint32_t nestingLimit_ = defaultNestingLimit;
    std::uint32_t keyCounter_ = 0xFFFFFFFF;
    SmartPointer<VersionTransitionController> controller_;
    const VersionTransitionRegistry* registry_ = nullptr;
};

// The element node the path leads to from the array; for the empty path the node that
// holds the array (null when none holds it). "Path not found." when a non-empty path
// leads nowhere.
ArrayElementNode* getArrayElementNode(const Array& array, const ItemPath& path);

} // namespace kvr::base

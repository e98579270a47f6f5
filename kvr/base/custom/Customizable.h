#pragma once
// The settings object: an array of named settings values with a reader/writer lock,
// a modified flag and change events of its own.
//
// A new object reports nothing of its own until it is marked modified (markChanged
// or setModified), which its class does once it has added its elements. From then
// on every element change made outside a modification bracket sends one
// CustomizableChange (kind 0) besides the array's own ArrayChange, first to the
// parent node, then to the object's listeners; the changes of nested settings objects
// pass up through it. Inside a bracket (beginModification .. endModification, or
// update) nothing is reported, and the caller sends one change afterwards.

#include "kvr/base/data/Array.h"
#include "kvr/base/custom/CustomizableChangeSender.h"
#include "kvr/base/data/DisplayName.h"
#include "kvr/base/custom/Modifiable.h"
#include "kvr/base/data/TypeInfoList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kvr::base {

class ArrayElementReference;
class DoubleParameter;
class Parameter;
class ParameterCreationOptions;
class ParameterSet;
class SummaryFormat;

class Customizable : public Array, public Modifiable {
public:
    static constexpr Uid uid = 0x2002f;

    // Empty, not modified, strict type conversion.
    Customizable();
    // The array copy of the source with its modified flag; a new lock and no
    // listeners. Subclasses construct their copies this way in cloneDerived, holding
    // the source's shared lock.
    Customizable(const Customizable& source, CloneOptions& options);
    Customizable(const Customizable&) = delete;
    Customizable& operator=(const Customizable&) = delete;
    ~Customizable() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Array::isOfType(u); }
    std::u16string getTypeName() const override { return u"Customizable"; }
    // The most-derived class's UID.
    std::uint32_t getTypeUid() const override { return getUid(); }
    using Array::getTypeInfo;
    TypeInfo getTypeInfo() const override { return TypeInfo::forClass(getUid(), valueType); }

    // --- listeners -------------------------------------------------------------------
    // ArrayChanges as for every array; CustomizableChanges by the receiver's signature.
    using Array::addListener;
    using Array::removeListener;
    template <class Receiver>
    void addListener(Receiver* receiver, bool (Receiver::*callback)(CustomizableChange&))
    {
        changeSender_.addListener(receiver, callback);
    }
    template <class Receiver>
    void removeListener(Receiver* receiver, bool (Receiver::*callback)(CustomizableChange&))
    {
        changeSender_.removeListener(receiver, callback);
    }

    // --- the modification bracket ------------------------------------------------------
    // Takes the lock exclusively; answers true. Brackets nest on one thread. A thread
    // that holds the shared lock must not open one.
    bool beginModification() override;
    void endModification(bool commit) override;
    // Sets the modified flag under the shared lock.
    void markChanged() override;
    // Whether a writer holds the lock (a modification bracket is open).
    bool isBeingModified() const;
    // Modified and no writer: element changes are reported.
    bool isReporting() const;

    // The array's update inside a bracket, then one change.
    std::uint32_t update(const Array& updates, bool add, bool remove, bool ignore, const Iid& originator) override;

    // --- change events -------------------------------------------------------------------
    using Array::sendChange;
    using Array::sendElementChange;
    // Nothing for the silent originator.
    void sendChange(const Iid& originator, std::int32_t kind);
    // The change's path starts with the element's name.
    void sendElementChange(const std::u16string& elementName, const Iid& originator, std::int32_t kind);
    // With `toParent`, a copy of the change goes up the tree first; then the change
    // goes to the listeners.
    virtual void dispatchChange(CustomizableChange& change, bool toParent);

    // --- quantities ------------------------------------------------------------------------
    // Appends a Double of the quantity under `key`; the value is in the quantity's
    // default unit. An element of that identifier makes the add fail.
    void setQuantityValue(std::u16string_view key, std::uint16_t quantityId, double value, const Iid& originator);
    // Replaces the Double under `key` unless it holds exactly `value`; answers whether
    // it did.
    bool setQuantityValueIfChanged(std::u16string_view key, std::uint16_t quantityId, double value,
                                   const Iid& originator);
    void setLength(std::u16string_view key, double value, const Iid& originator);
    void setPositiveLength(std::u16string_view key, double value, const Iid& originator);
    bool setLengthIfChanged(std::u16string_view key, double value, const Iid& originator);
    bool setPositiveLengthIfChanged(std::u16string_view key, double value, const Iid& originator);

    // --- parameters ------------------------------------------------------------------------
    // A parameter that describes this object as a whole: a CustomizableParameter
    // whose nested parameters keep behaviour 1 while it takes the one given.
    virtual SmartPointer<Parameter> createParameter(const std::u16string& identifier, const std::u16string& name,
                                                    const ParameterCreationOptions& options,
                                                    const std::u16string& description, const std::u16string& help,
                                                    const std::u16string& owner,
                                                    std::int32_t transferableDataBehavior);
    // Appends one parameter per element to the set; nothing here.
    virtual void createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                    const Iid& originator);
    // A double parameter of a positive length in the options' unit (0 up to the largest
    // double, default 0), stored in `result` and added to the set.
    static void addPositiveLengthParameter(SmartPointer<DoubleParameter>& result, const std::u16string& identifier,
                                           const std::u16string& name, const ParameterCreationOptions& options,
                                           const std::u16string& description, ParameterSet& parameterSet,
                                           const Iid& originator);
    // The nested object's own parameter (transferable data behaviour 1), stored in
    // `result` and added to the set.
    static void addCustomizableParameter(SmartPointer<Parameter>& result, Customizable& nested,
                                         const std::u16string& identifier, const std::u16string& name,
                                         const ParameterCreationOptions& options, const std::u16string& description,
                                         ParameterSet& parameterSet, const Iid& originator);

    // --- summaries and copies ----------------------------------------------------------
    // Empty here; settings classes answer their format.
    virtual SmartPointer<SummaryFormat> getSummary() const;
    // Empty here; a class may answer a deep copy of itself.
    virtual SmartPointer<Customizable> createCopy() const;

    // --- display ----------------------------------------------------------------------------
    // An empty name here; element and collection classes name themselves.
    virtual DisplayName getDisplayName() const;
    virtual std::u16string getDisplayTypeText() const;
    // Puts this object's display name, when it has one, in front of the path.
    PathNode* determineDisplayPath(DisplayPath& path, PathNode* base) override;

    // --- the place in the tree -----------------------------------------------------------
    // Whether an element of another array holds this object.
    bool isHeldByElement() const;
    // A strict reference to the element that holds this object, expecting `typeInfo`.
    // Without a holding element: "Customizable must have owner.".
    virtual std::unique_ptr<ArrayElementReference> getReferenceToThis(const TypeInfo& typeInfo);
    // getReferenceToThis when this object's type is `expected`, else "Unmatching types.".
    virtual std::unique_ptr<ArrayElementReference> referTo(const TypeInfo& expected, const TypeInfo& typeInfo);
    // This object's type when an element holds it; empty otherwise.
    virtual TypeInfoList getTypeInfoList() const;
    // Whether links point at one of this array's elements.
    bool hasLinkedElement() const;
    // The same for the whole tree of nested arrays below; an object without elements
    // answers false even when it is linked itself.
    virtual bool hasLinksInTree() const;
    // Unlinks, keeping their paths, the references of the whole tree whose usage kind
    // is selected (kind 1, 4, 5, 2, 3 in argument order); answers how many of them
    // could not be unlinked.
    virtual std::uint32_t unlinkReferences(bool usage1, bool usage4, bool usage5, bool usage2, bool usage3);
    // Takes every nested array that this object holds out and puts it back at its
    // place, with its identifier and flags, so that its element node and hooks are set
    // up afresh; plain nested arrays are treated the same way. Answers the element
    // count.
    virtual std::uint32_t reattachNestedArrays(const Iid& originator);

protected:
    // A copy of this class made under the shared lock.
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;
    // What every class's cloneDerived does: the copy of its own class T, constructed from
    // this object while the shared lock is held.
    template <class T>
    void cloneUnderSharedLock(SmartPointer<Array>& copy, CloneContext& context) const
    {
        ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
        copy = SmartPointer<Array>(new T(static_cast<const T&>(*this), context));
    }

    // Reports the element at `index` when reporting is on.
    void recordElementChange(std::uint32_t index, const Iid& originator);

    void afterInsert(std::uint32_t index, const Iid& originator) override;
    void afterAdd(std::uint32_t index, const Iid& originator) override;
    void afterSet(std::uint32_t index, const Iid& originator) override;

public:
    // Changes of nested settings objects reach the listeners only while this object is
    // reporting; otherwise they stop here.
    void onNotifyBack(Notification& notification) override;

private:
    class ChangeSender : public CustomizableChangeSender {
    public:
        using CustomizableChangeSender::addListener;
        using CustomizableChangeSender::removeListener;
    };

    ChangeSender changeSender_;
};

} // namespace kvr::base

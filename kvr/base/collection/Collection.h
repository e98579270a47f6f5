#pragma once
// The concrete collection: unique names from a name generator and the bookkeeping of
// the default element (the second reference "Default").

#include "kvr/base/collection/CollectionBase.h"
#include "kvr/base/param/SimpleNameGenerator.h"

namespace kvr::base {

class Collection : public CollectionBase {
public:
    static constexpr Uid uid = 0x20037;
    static constexpr char16_t defaultKey[] = u"Default";
    static constexpr char16_t nameGeneratorKey[] = u"Name generator";

    Collection();
    Collection(bool canBeEmpty, bool supportsDefault, Uid elementUid, Uid changeEventUid);
    // The copy's generator is a clone of the source's watching the copy's elements.
    Collection(const Collection& source, CloneOptions& options);
    ~Collection() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CollectionBase::isOfType(u); }
    std::u16string getTypeName() const override { return u"Collection"; }

    // Adopts the stored name generator and makes the collection ready.
    void markChanged() override;
    bool beginModification() override;
    void endModification(bool commit) override;

    void assign(const CollectionInterface& source, const Iid& originator) override;
    void moveElementsFrom(CollectionInterface& source, bool clearFirst, const Iid& originator) override;
    void createUniqueName(const Element& element, std::u16string& name) override;

    SmartPointer<Element> createElement() override { return {}; }
    SmartPointer<Element> getDefaultElement() override;
    SmartPointer<const Element> getDefaultElement() const override;
    void setDefaultElement(std::uint32_t index, const Iid& originator) override;
    void removeDefault(std::uint32_t index, bool unlinkReferences, const std::u16string& newDefaultName,
                       const Iid& originator) override;

    // The default, else the first element; empty for an empty collection.
    SmartPointer<Element> getDefaultOrFirstElement();
    const SmartPointer<SimpleNameGenerator>& getNameGenerator() const { return nameGenerator_; }

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;
    void beforeClone() override;
    void afterClone() override;
    void afterRelinkReferences() override;

    void afterAddElement(std::uint32_t index, const Iid& originator, Changes& changes) override;
    void afterInsertElement(std::uint32_t index, const Iid& originator, Changes& changes) override;
    void afterRemoveElement(const SmartPointer<Element>& element, const std::u16string& name, const Iid& originator,
                            Changes& changes) override;
    virtual void afterDefaultSet(std::uint32_t index, const Iid& originator, Changes& changes) {}
    virtual void afterDefaultRemoved(const Iid& originator, Changes& changes) {}

private:
    // The set-default steps without the lock.
    void makeDefault(std::uint32_t index, const Iid& originator, Changes& changes);
    // "Default" holds the element again (after a deep copy held its name).
    void restoreDefaultElement();
    void restoreDefault(const std::u16string& ownOldDefault, const std::u16string& sourceDefault,
                        const Iid& originator);
    // The element under "Default"; empty when there is none. No lock.
    SmartPointer<Element> findDefault() const;
    SmartPointer<Element> findDefaultOrFirst() const;
    std::u16string getDefaultName() const;
    void storeDefault(const SmartPointer<Element>& element);

    SmartPointer<SimpleNameGenerator> nameGenerator_;
};

} // namespace kvr::base

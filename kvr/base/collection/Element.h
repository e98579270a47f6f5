#pragma once
// Settings objects that have a name: the identifier under which a collection's
// "elements" array holds them. A proxy stands for an element of another collection in
// a sorted view.

#include "kvr/base/custom/Customizable.h"
#include "kvr/base/data/DisplayName.h"

#include <string>

namespace kvr::base {

class Element : public Customizable {
public:
    static constexpr Uid uid = 0x20030;

    Element();
    Element(const Element& source, CloneOptions& options);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"Element"; }

    // "Element name: ", "Element iid: " and "Inherits from: " lines, then the array.
    void dump(Writer& writer) const;
    // Type text, the name shown untranslated, and the count of links of usage 1; no
    // links shows no count.
    DisplayName getDisplayName() const override;

    // True only for elements that stand in for another element's name storage; no
    // class of the framework does.
    virtual bool isNameOverridden() const { return false; }
    virtual std::u16string getDescription() const;
    // Announces that the element's identifier changed from oldName (empty right after
    // it was added) to links that point at it and to its listeners.
    virtual void notifyNameChange(const std::u16string& oldName, const Iid& originator);
    // The element a caller means: the element itself, or for a proxy its target. Empty
    // while the element is being destroyed.
    virtual SmartPointer<Element> getRealElement();
    virtual SmartPointer<const Element> getRealElement() const;

    // The identifier in the holding array; "No name available" when no array holds it.
    std::u16string getName() const;

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;
    // The display name with the raw link count.
    DisplayName makeDisplayName(bool noCountWhenUnlinked) const;
};

// Elements edited as entries of a settings list.
class ListElement : public Element {
public:
    static constexpr Uid uid = 0x20049;

    ListElement() = default;
    ListElement(const ListElement& source, CloneOptions& options) : Element(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Element::isOfType(u); }
    std::u16string getTypeName() const override { return u"ListElement"; }

    // The customizable's parameter, marked as transferable data of behaviour 4; the
    // behaviour the caller gives is not used.
    SmartPointer<Parameter> createParameter(const std::u16string& identifier, const std::u16string& name,
                                            const ParameterCreationOptions& options,
                                            const std::u16string& description, const std::u16string& help,
                                            const std::u16string& owner,
                                            std::int32_t transferableDataBehavior) override;
    // As the element's, but a list element without links shows the count 0.
    DisplayName getDisplayName() const override;

    // Whether the entry holds settings of its own (true) or describes a tool (false).
    virtual bool isSettingsEntry() const = 0;
};

// Stands for an element of another collection: identity, references and display are
// the target's; its name is its identifier in the sorted view, which is the target's.
class ProxyElement : public Element {
public:
    static constexpr Uid uid = 0x20083;

    explicit ProxyElement(const SmartPointer<Element>& target);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Element::isOfType(u); }
    std::u16string getTypeName() const override { return u"ProxyElement"; }

    std::unique_ptr<ArrayElementReference> getReferenceToThis(const TypeInfo& typeInfo) override;
    DisplayName getDisplayName() const override;
    PathNode* determineDisplayPath(DisplayPath& path, PathNode* base) override;
    SmartPointer<Element> getRealElement() override;
    SmartPointer<const Element> getRealElement() const override;

    // The target's links.
    std::uint32_t getProxiedLinkCount(std::uint8_t usage) const;
    // The target's display name rendered once, at construction, and translated.
    const std::u16string& getLabel() const { return label_; }
    // The label a proxy of the element gets.
    static std::u16string makeLabel(const Element& element);

private:
    SmartPointer<Element> target_;
    std::u16string label_;
};

} // namespace kvr::base

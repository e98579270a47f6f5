/*
 * Gives settings objects their name, text dump, display name and rename announcement. The name is
 * not stored in the element but read from the array that holds it, so it exists only while the
 * element is held. List elements differ in how unused entries are counted and how parameters are
 * marked. A proxy owns a pointer to its target and forwards display, reference and link queries to
 * it, keeping only a label of its own.
 */
#include "kvr/base/collection/Element.h"

#include "kvr/Translation.h"
#include "kvr/base/data/ArrayChange.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/DisplayName.h"
#include "kvr/base/data/DisplayNameFormat.h"
#include "kvr/base/param/Parameter.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/stream/Writer.h"

namespace kvr::base {

namespace {

// Null when the array has no backward pointer or it leads to another kind of object, so the result
// must be tested before use.
ArrayElementNode* holdingNode(const Array& array)
{
    return dynamic_cast<ArrayElementNode*>(array.getBackwardPointer());
}

} // namespace

Element::Element() = default;

Element::Element(const Element& source, CloneOptions& options) : Customizable(source, options) {}

void Element::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<Element>(copy, context);
}

std::u16string Element::getName() const
{
    // The placeholder is an ordinary string that callers cannot tell from a real name; ask
    // isHeldByElement first where the difference matters, as dump does.
    if (!isHeldByElement())
        return u"No name available";
    return getOwnId();
}

std::u16string Element::getDescription() const { return u"No description available."; }

void Element::dump(Writer& writer) const
{
    writer << std::u16string(u"Element name: ") << (isHeldByElement() ? getName() : std::u16string(u"NoName"))
           << lineEnd;
    writer << std::u16string(u"Element iid: ") << getIid().toWString() << lineEnd;
    writer << std::u16string(u"Inherits from: ");
    Array::dump(writer);
}

DisplayName Element::makeDisplayName(bool noCountWhenUnlinked) const
{
    // Signed so that -1 can stand for "show no count". With no links an Element yields -1 and a
    // ListElement 0; with three links both yield 3.
    auto count = static_cast<std::int32_t>(getOwnLinkCount(1));
    if (count == 0 && noCountWhenUnlinked)
        count = -1;
    return DisplayName(getDisplayTypeText(), markDeveloperText(getName()), std::u16string(), count);
}

DisplayName Element::getDisplayName() const { return makeDisplayName(true); }

void Element::notifyNameChange(const std::u16string& oldName, const Iid& originator)
{
    if (originator == Iid::silent())
        return;
    // Read from the holding array, so the identifier must already have been changed when this
    // method is called; otherwise the old name would be announced as the new one.
    const std::u16string name = getName();
    const auto index = static_cast<std::int32_t>(getOwnIndex());
    // Without a holding node there are no children to tell, and only the element's own change is
    // sent.
    if (ArrayElementNode* node = holdingNode(*this)) {
        auto change = makeSmartPointer<ArrayChange>(ArrayChangeSubject::Id, getIid(), index, &oldName, &name,
                                                    originator);
        node->notifyChildren(*change);
    }
    sendChange(getIid(), 3);
}

SmartPointer<Element> Element::getRealElement() { return SmartPointer<Element>(this); }

SmartPointer<const Element> Element::getRealElement() const { return SmartPointer<const Element>(this); }

SmartPointer<Parameter> ListElement::createParameter(const std::u16string& identifier, const std::u16string& name,
                                                     const ParameterCreationOptions& options,
                                                     const std::u16string& description, const std::u16string& help,
                                                     const std::u16string& owner, std::int32_t)
{
    // The caller's last argument is dropped: a call with 7 still passes 1 to the base method and
    // ends with behaviour 4.
    SmartPointer<Parameter> parameter =
        Element::createParameter(identifier, name, options, description, help, owner, 1);
    parameter->setTransferableDataBehavior(4, false, Iid::null());
    return parameter;
}

DisplayName ListElement::getDisplayName() const { return makeDisplayName(false); }

ProxyElement::ProxyElement(const SmartPointer<Element>& target) : target_(target)
{
    // An empty target is accepted and leaves the label empty. The label is a snapshot, so renaming
    // the target later does not alter it.
    if (target_)
        label_ = makeLabel(*target_);
}

std::u16string ProxyElement::makeLabel(const Element& element)
{
    return tr(DisplayNameFormat::typeNameAndIndices().format(element.getDisplayName()));
}

std::unique_ptr<ArrayElementReference> ProxyElement::getReferenceToThis(const TypeInfo& typeInfo)
{
    return target_.getValidBody()->getReferenceToThis(typeInfo);
}

DisplayName ProxyElement::getDisplayName() const { return target_.getValidBody()->getDisplayName(); }

PathNode* ProxyElement::determineDisplayPath(DisplayPath& path, PathNode* base)
{
    return target_.getValidBody()->determineDisplayPath(path, base);
}

std::uint32_t ProxyElement::getProxiedLinkCount(std::uint8_t usage) const
{
    // Asks the target because the proxy's own count would cover links to the proxy itself.
    return target_.getValidBody()->getOwnLinkCount(usage);
}

// Goes one step only: if the target is itself a proxy, that proxy is returned.
SmartPointer<Element> ProxyElement::getRealElement() { return target_; }

SmartPointer<const Element> ProxyElement::getRealElement() const { return target_; }

} // namespace kvr::base

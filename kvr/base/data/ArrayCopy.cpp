/*
 * Copies, compares and prints arrays, moves elements without notification and finds an array's
 * place in its tree. A copy with references runs from cloneWithReferences through clone and
 * cloneDerived to the copying constructor, which hands its values to copyValue; one CloneContext
 * travels along and gathers the references, which are linked again once the whole copy stands.
 * Detaching and attaching keep the element list, the identifier index, the count of valid cached
 * positions and the backward pointers in step. Questions about the array's own position go through
 * the element node that holds it.
 */
#include "kvr/base/data/Array.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/data/Array_p.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Reference.h"
#include "kvr/base/data/ReferenceValue.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/data/ValueType.h"
#include "kvr/base/stream/Writer.h"

namespace kvr::base {

namespace {

std::u16string addressText(const void* address) { return StringConverter::pointerToWString(address); }

std::u16string hexText(std::uint32_t value) { return StringConverter::uintToHexWString(value, true, 8); }

} // namespace

void Array::appendArray(const Array& other, bool deep, const Iid& originator)
{
    reserve(getSize() + other.getSize());
    // Counted once: appending an array to itself copies what it held at the start.
    const std::uint32_t count = other.getSize();
    for (std::uint32_t index = 0; index < count; ++index) {
        // Uses the value's own clone and not copyValue, so no references are gathered or linked
        // again here.
        std::unique_ptr<ValueType> copy = other.getValue(index)->clone(deep);
        if (other.hasId(index))
            addElement(std::move(copy), std::u16string(other.getId(index)), originator);
        else
            addElement(std::move(copy), originator);
    }
}

// --- copies -------------------------------------------------------------------------------

Array::Array(const Array& source, CloneContext& context) : Array()
{
    shareLock(source);
    // Set before the first element is added, so that the additions below already see the source's
    // setting.
    uniqueIds_ = source.uniqueIds_;
    reserve(source.getSize());
    for (const ArrayElement* element : source.elements_) {
        std::unique_ptr<ValueType> copy = copyValue(*element->getValue(), context);
        if (const std::u16string* id = element->findId())
            addElement(std::move(copy), *id, Iid::silent());
        else
            addElement(std::move(copy), Iid::silent());
    }
    // Taken over after the elements: the additions above run with the values the default
    // constructor gave.
    typeUid_ = source.typeUid_;
    typeConversionMode_ = source.typeConversionMode_;
    // current_ points at an element of the source, so it is carried over by position. The elements
    // were added in the source's order; if the third one is current there, position 2 is made
    // current here.
    if (source.current_)
        setCurrent(source.positionOf(*source.current_), Iid::null());
}

// Takes one of three routes: a nested array is cloned with the same context, so that its
// references land in the same lists; a plain value clones itself deeply; a reference is copied
// unlinked and may be queued for linking.
std::unique_ptr<ValueType> Array::copyValue(const ValueType& value, CloneContext& context)
{
    if (const auto* arrayValue = dynamic_cast<const ArrayValue*>(&value))
        return arrayValue->cloneWithOptions(context);
    const auto* referenceValue = dynamic_cast<const ReferenceValue*>(&value);
    if (!referenceValue)
        return value.clone(true, context.collectExternal, context.allowOutsideBase);

    // Copied unlinked: the copy resolves its path again, into the copied tree when
    // the reference is internal.
    auto copy = std::make_unique<ReferenceValue>(*referenceValue, false);
    Reference* reference = copy->getReference();
    const LinkParentBase* base = reference->getBase();
    // Internal means that the reference starts at the same base as the copied array and that its
    // path leads through that array. With the array at x, y, a path x, y, z is internal and x, w
    // is not.
    if (context.base && base && static_cast<const PathNode*>(base) == context.base &&
        reference->getPath().startsWith(context.path)) {
        // This is logged and not thrown: the reference is still queued below. An array with an
        // empty path from the base is exempt.
        if (!context.allowOutsideBase && !context.path.isEmpty())
            kvr::Log::write(kvr::LogItem(kvr::LogTextBase(&cat::MSG_InternalReferenceOutsideBase),
                                         KVR_SITE(cat::FNC_Array, cat::CLS_Array), kvr::LogTypeInternalError));
        context.internalReferences.push_back(reference);
    } else if (context.collectExternal && referenceValue->getReference()->isLinked()) {
        // The source is asked whether it is linked, because the copy was made unlinked.
        context.externalReferences.push_back(reference);
    }
    return copy;
}

// Makes a plain Array. clone compares the uids afterwards, so for a class with a uid of its own
// this result would be rejected.
void Array::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    copy = SmartPointer<Array>(new Array(*this, context));
}

SmartPointer<Array> Array::clone(CloneContext& context) const
{
    // The hooks may rearrange the source for the copy and put it back afterwards.
    auto& source = const_cast<Array&>(*this);
    source.beforeClone();
    SmartPointer<Array> copy;
    try {
        // Whatever this throws, afterClone has to run before the exception leaves, or the source
        // would stay as beforeClone arranged it.
        cloneDerived(copy, context);
    } catch (...) {
        source.afterClone();
        throw;
    }
    source.afterClone();
    // Reached with the source already restored. A missing copy or one of another class is an
    // error, since the caller would otherwise lose the derived part unnoticed.
    if (!copy || copy->getUid() != getUid())
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_CloneNotImplemented),
                             KVR_SITE(cat::FNC_clone, cat::CLS_Array));
    return copy;
}

// Works in two passes: the clone gathers references while the tree is still growing, then they are
// resolved, because a reference may point to an element copied after it.
SmartPointer<Array> Array::cloneWithReferences(bool collectExternal, bool allowOutsideBase) const
{
    CloneContext context;
    context.root = this;
    // Fills context.path with the way from the base to this array and returns that base; copyValue
    // measures the references against both.
    context.base = const_cast<Array&>(*this).determineInternalPath(context.path, nullptr);
    context.collectExternal = collectExternal;
    context.allowOutsideBase = allowOutsideBase;
    SmartPointer<Array> copy = clone(context);

    copy->beforeRelinkReferences();
    for (Reference* reference : context.internalReferences) {
        ItemPath path = reference->getPath();
        // The copy becomes the new base, so the steps that led to the source array are cut off:
        // with the array at x, y, the path x, y, z becomes z. The base and the shortened path have
        // to change together before the lookup.
        path.removeFirst(context.path.getCount());
        reference->setBase(copy.get());
        reference->setPath(path);
        (void)reference->tryGetItem();
    }
    // External references keep their base and path. The result is ignored here as above, so a
    // target that is not found does not by itself end the copy.
    for (Reference* reference : context.externalReferences)
        (void)reference->tryGetItem();
    copy->afterRelinkReferences();
    return copy;
}

// Returns 0 for equal, 21 or -21 for a difference in size, and otherwise the result of the first
// pair that differs. With subset, this array may hold more elements than the other, but not fewer.
int Array::compare(const Array& other, bool subset, bool deep, ArrayCompareMode mode) const
{
    const std::uint32_t size = getSize();
    const std::uint32_t otherSize = other.getSize();
    if (size < otherSize)
        return -21;
    if (size > otherSize && !subset)
        return 21;
    // Walks the other array's elements. With sizes 5 and 3 and subset, comparing by position looks
    // at positions 0 to 2 and ignores the rest; the size checks above keep elements_[index] in
    // range.
    for (std::uint32_t index = 0; index < otherSize; ++index) {
        const ArrayElement& theirs = *other.elements_[index];
        const ArrayElement* mine = elements_[index];
        if (mode == ArrayCompareMode::ByIdentifier) {
            // Matching by identifier needs one on the other side: without it the result is 11, and
            // -11 when this array has no element of that name.
            if (!theirs.hasId())
                return 11;
            mine = identifierIndex_->find(theirs.getId());
            if (!mine)
                return -11;
        }
        if (const int order = compareElements(*mine, theirs, deep, mode))
            return order;
    }
    return 0;
}

int Array::compareElements(const ArrayElement& mine, const ArrayElement& theirs, bool deep, ArrayCompareMode mode)
{
    // In ByIdentifier mode the pair was already found by its identifier, so comparing the
    // identifiers again is left out.
    const bool withIds = mode == ArrayCompareMode::ByPositionAndIdentifier;
    const ValueType& value = *mine.getValue();
    const ValueType& otherValue = *theirs.getValue();
    if (value.getType() != valueType || otherValue.getType() != valueType)
        return mine.compare(theirs, withIds);
    if (withIds) {
        if (const int ids = mine.compareIds(theirs))
            return ids;
    }
    // A shallow comparison treats two nested arrays as equal without looking at their sizes or
    // contents.
    if (!deep)
        return 0;
    // subset is not passed down: nested arrays of sizes 3 and 2 give 21 even when the outer
    // comparison allows extra elements.
    return value.toArray(false)->compare(*otherValue.toArray(false), false, deep, mode);
}

// --- moving elements without notification ------------------------------------------------

std::unique_ptr<ArrayElement> Array::detachElement(std::uint32_t index)
{
    Scope scope(*this);
    checkIndex(index, &cat::FNC_detachElement);
    ArrayElement* element = elements_[index];
    // The elements behind the gap move down by one, so cached positions from index on no longer
    // count as valid. Taking out position 2 of 5 leaves at most 0 and 1 valid.
    lowerValidIndexCount(index);
    if (element->hasId())
        identifierIndex_->erase(element);
    elements_.erase(elements_.begin() + index);
    element->setCachedIndex(static_cast<std::int32_t>(index));
    element->setAttached(false);
    // The element is leaving, and current_ must not keep pointing at an object the caller may
    // delete.
    if (current_ == element)
        current_ = nullptr;
    if (element->isNode())
        static_cast<ArrayElementNode*>(element)->setBackwardPointer(nullptr);
    // The list held a raw pointer that it owned; from here on the caller owns the element.
    return std::unique_ptr<ArrayElement>(element);
}

std::uint32_t Array::attachElement(std::unique_ptr<ArrayElement> element)
{
    Scope scope(*this);
    const auto position = static_cast<std::uint32_t>(elements_.size());
    // The slot is made first, so that growing the list can fail only before the index is touched.
    // If the insertion throws, the empty slot is dropped again and the unique_ptr still owns the
    // element.
    elements_.push_back(nullptr);
    try {
        if (element->hasId())
            identifierIndex_->insert(element.get());
    } catch (...) {
        elements_.pop_back();
        throw;
    }
    ArrayElement* attached = element.release();
    elements_.back() = attached;
    attached->setCachedIndex(static_cast<std::int32_t>(position));
    attached->setAttached(true);
    // The valid positions form an unbroken run from 0. With 4 valid and position 4 the count
    // becomes 5; with 2 valid it stays 2, although this element's own position is right.
    if (validIndexCount_ == position)
        ++validIndexCount_;
    if (attached->isNode())
        static_cast<ArrayElementNode*>(attached)->setBackwardPointer(this);
    return position;
}

// --- the place of the array in the tree --------------------------------------------------

ArrayElementNode* Array::getHoldingNode() const
{
    // Null when the array has no parent or the parent is not an element node, as for the root of a
    // tree.
    PathNode* parent = getBackwardPointer();
    return parent && parent->isOfType(ArrayElementNode::uid) ? dynamic_cast<ArrayElementNode*>(parent) : nullptr;
}

SmartPointer<Array> Array::getOwner() const
{
    // Goes up two steps: from this array to the node that holds it, then to the array that node
    // belongs to.
    const ArrayElementNode* node = getHoldingNode();
    Array* owner = node ? node->getArray() : nullptr;
    return owner ? SmartPointer<Array>(owner) : SmartPointer<Array>();
}

// Takes the calling function's name so that the has-no-owner error is reported under the method
// the user called.
const ArrayElementNode& Array::getValidHoldingNode(const LogNameEntry& function) const
{
    const ArrayElementNode* node = getHoldingNode();
    if (!node)
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_HasNoOwner), KVR_SITE(function, cat::CLS_Array));
    return *node;
}

std::uint32_t Array::getOwnIndex() const
{
    const ArrayElementNode* node = &getValidHoldingNode(cat::FNC_getOwnIndex);
    try {
        return node->getIndex();
    } catch (const kvr::Exception& e) {
        // Wraps the node's exception, keeping it as the cause while adding that the array has no
        // index.
        throw kvr::Exception(e, kvr::LogTextBase(&cat::MSG_HasNoIndex), KVR_SITE(cat::FNC_getOwnIndex, cat::CLS_Array));
    }
}

std::u16string Array::getOwnId() const
{
    const ArrayElementNode* node = &getValidHoldingNode(cat::FNC_getOwnId);
    try {
        return node->getId();
    } catch (const kvr::Exception& e) {
        throw kvr::Exception(e, kvr::LogText(&cat::MSG_ElementHasNoIdentifier, node->getIndex()),
                             KVR_SITE(cat::FNC_getOwnId, cat::CLS_Array));
    }
}

void Array::removeOwnLinks()
{
    if (ArrayElementNode* node = getHoldingNode())
        node->removeAllLinks();
}

void Array::removeAllElementLinks(bool recursive)
{
    Scope scope(*this);
    for (std::uint32_t index = 0; index < getSize(); ++index) {
        if (!elements_[index]->isNode())
            continue;
        auto* node = static_cast<ArrayElementNode*>(elements_[index]);
        if (node->getLinkCount() != 0)
            node->removeAllLinks();
        if (!recursive || node->getValue()->getType() != valueType)
            continue;
        const SmartPointer<Array> nested = node->getValue()->toArray(false);
        // Descends only if the nested array names this node as its parent; an array whose place is
        // elsewhere keeps its element links.
        if (nested && nested->getBackwardPointer() == static_cast<PathNode*>(node))
            nested->removeAllElementLinks(true);
    }
}

LinkParent* Array::getElementLink(std::uint32_t index) const
{
    checkIndex(index, &cat::FNC_getLink);
    return linkOf(*elements_[index]);
}

LinkParent* Array::getElementLink(std::u16string_view id) const
{
    return linkOf(*findElement(id, &cat::FNC_getLink));
}

LinkParent* Array::linkOf(ArrayElement& element)
{
    // Plain elements cannot carry links, so asking for theirs raises an exception and does not
    // return null.
    if (!element.isNode())
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_ValueHasNoLinks), KVR_SITE(cat::FNC_getLink, cat::CLS_Array));
    return static_cast<ArrayElementNode*>(&element);
}

void Array::notifyLinksAt(std::uint32_t index, Notification& notification)
{
    // The index is not checked here; the caller has to pass one below the size.
    if (elements_[index]->isNode())
        static_cast<ArrayElementNode*>(elements_[index])->notifyChildren(notification);
}

std::unique_ptr<ArrayElementReference> Array::getReferenceTo(std::uint32_t index, const ReferenceOptions& options)
{
    checkIndex(index, &cat::FNC_getReferenceTo);
    ArrayElement& element = *elements_[index];
    ItemPath path;
    PathNode* base = determineInternalPath(path, options.base);
    // Called for its effect on the cached position: an element without an identifier is named by
    // its index text, such as [3], and a stale position would put the wrong step into the path.
    positionOf(element);
    path.append(element.getName());
    const TypeInfo expected = options.expectedType ? *options.expectedType : element.getValue()->getTypeInfo();
    auto reference = std::make_unique<ArrayElementReference>(expected, path, dynamic_cast<LinkParentBase*>(base));
    // Resolving now brings up a failure here and not at the first use of the reference.
    if (options.resolve)
        reference->getItem();
    return reference;
}

// Returns the array that contains the element at the path, not an array stored in that element. A
// path that does not end at an element node raises path-not-found.
SmartPointer<Array> Array::getHolder(const ItemPath& path)
{
    PathNode* node = resolvePath(path);
    Array* holder = nullptr;
    if (node && node->isOfType(ArrayElementNode::uid))
        holder = dynamic_cast<ArrayElementNode&>(*node).getArray();
    if (!holder)
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_PathNotFound), KVR_SITE(cat::FNC_getHolder, cat::CLS_Array));
    return SmartPointer<Array>(holder);
}

void Array::collectPaths(bool recurse, bool references, bool nils, Array& output)
{
    Scope scope(*this);
    // Elements without an identifier appear in the paths by cached position, so the positions have
    // to be right before the names are read.
    renumber();
    for (std::uint32_t index = 0; index < getSize(); ++index) {
        const ArrayElement& element = *elements_[index];
        ValueType& value = *element.getValue();
        const std::int32_t type = value.getType();
        // A nested array is not listed itself; it adds its own findings to the same output when
        // recurse is set.
        if (type == valueType) {
            if (recurse)
                value.toArray(false)->collectPaths(recurse, references, nils, output);
            continue;
        }
        // The lookup is attempted only when references are asked for, so a search for nils alone
        // resolves nothing.
        const bool unreachable = references && type == ValueTypeIds::Reference && !value.getReference()->tryGetItem();
        if (!unreachable && !(nils && type == ValueTypeIds::Nil))
            continue;
        ItemPath path;
        determineInternalPath(path, nullptr);
        path.append(element.getName());
        output.addInt(path.toWString(), type, Iid::silent());
    }
}

void Array::dump(Writer& writer) const { dump(writer, 0, true, 0, 0, true); }

void Array::dump(Writer& writer, std::uint32_t indent, bool renumber, std::uint32_t first, std::uint32_t last,
                 bool verbose) const
{
    if (renumber)
        this->renumber();
    const std::uint32_t size = getSize();
    if (first != 0) {
        if (first >= size) {
            writer << std::u16string(u"first (") << StringConverter::uintToWString(first)
                   << std::u16string(u") is greater than the size (") << StringConverter::uintToWString(size)
                   << std::u16string(u") of the array.") << lineEnd;
            return;
        }
        writer << std::u16string(u"first element = ") << StringConverter::uintToWString(first) << lineEnd;
    }
    if (last > 0 && last < size && last < first) {
        writer << std::u16string(u"last (") << StringConverter::uintToWString(last)
               << std::u16string(u") is less than first (") << StringConverter::uintToWString(first)
               << std::u16string(u")") << lineEnd;
        return;
    }
    // last is exclusive, and 0 means up to the end: with size 10, first 2 and last 5, elements 2,
    // 3 and 4 are printed.
    const std::uint32_t end = last == 0 || last >= size ? size : last;

    const std::u16string indentText(2 * static_cast<std::size_t>(indent), u' ');
    // Indentation and dashes together fill 79 columns: at indent 3 that is 6 blanks and 73 dashes.
    // From indent 40 on the length is 0, since the unsigned subtraction would wrap around.
    const std::size_t ruleLength = 2 * indent < 79 ? 79 - 2 * indent : 0;
    const std::u16string rule = indentText + std::u16string(ruleLength, u'-');
    const auto line = [&](const char16_t* label, const std::u16string& value) {
        writer << indentText << label << value << lineEnd;
    };

    if (verbose) {
        writer << rule << lineEnd;
        line(u"bwp      = ", addressText(getBackwardPointer()));
        line(u"this     = ", addressText(static_cast<const PathNode*>(this)));
        line(u"uid      = 0x", hexText(getUid()));
        line(u"identity = 0x", hexText(typeUid_));
        line(u"size     = ", StringConverter::uintToWString(size));
        writer << rule << lineEnd;
    }
    for (std::uint32_t index = first; index < end; ++index) {
        const ArrayElement& element = *elements_[index];
        writer << indentText << element.toWString(verbose) << lineEnd;
        if (verbose && element.isNode()) {
            const auto& node = static_cast<const ArrayElementNode&>(element);
            line(u"bwp      = ", addressText(node.getBackwardPointer()));
            line(u"element  = ", addressText(static_cast<const LinkParent*>(&node)));
        }
        const ValueType& value = *element.getValue();
        // first and last apply to the outermost array; nested arrays, and storables shown as
        // arrays, are printed whole and one level deeper.
        if (value.getType() == ValueTypeIds::Array)
            value.toArray(false)->dump(writer, indent + 1, renumber, 0, 0, verbose);
        else if (value.getType() == ValueTypeIds::Storable)
            value.getStorable()->toArray()->dump(writer, indent + 1, renumber, 0, 0, verbose);
    }
    if (verbose)
        writer << rule << lineEnd;
}

} // namespace kvr::base

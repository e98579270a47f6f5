/*
 * Writes an array, and what its persistent elements reach, as a flat XML document in two passes.
 * collectArrays first walks the tree and gives the arrays and stored objects their addresses,
 * noting the type uids it meets. write then derives the data version from those uids, which must
 * be known before output starts because it stands in the opening tag. writeArrayData emits the
 * entries in address order, and a nested array appears inside its holder only as an address.
 * Shared or circular structures are thus written once.
 */
#include "kvr/xml/ArrayWriter.h"

#include "kvr/SoftwareModule.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/data/Reference.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/thread/Transaction.h"
#include "kvr/base/data/ValueEnum.h"
#include "kvr/base/version/DataVersion.h"
#include "kvr/base/version/VersionTransitionRegistry.h"
#include "kvr/xml/Messages.h"
#include "kvr/xml/XmlWriter.h"

#include <array>

namespace kvr::xml {

using base::Array;
using base::ArrayDependencyItemType;
using base::SmartPointer;
using base::ValueTypeIds;

namespace {

bool isCustomizable(const Array& array) { return array.isOfType(base::Customizable::uid); }

// The tag of a value: its type name in lower case.
const std::u16string& tagOf(base::ValueTypeId type)
{
    // Built once, on first use. Numbers in the range without a type name make getTypeName throw
    // and are left out of the table, so tagOf gives an empty string for them.
    static const std::map<base::ValueTypeId, std::u16string> tags = [] {
        std::map<base::ValueTypeId, std::u16string> table;
        for (base::ValueTypeId id = ValueTypeIds::Nil; id <= ValueTypeIds::Reference; ++id) {
            const char16_t* name = nullptr;
            try {
                name = base::ValueEnum::getTypeName(id);
            } catch (const Exception&) {
                continue;
            }
            std::u16string tag(name);
            for (char16_t& c : tag)
                if (c >= u'A' && c <= u'Z')
                    c = static_cast<char16_t>(c - u'A' + u'a');
            table.emplace(id, tag);
        }
        return table;
    }();
    static const std::u16string none;
    const auto found = tags.find(type);
    return found == tags.end() ? none : found->second;
}

// R when it is newer than L within the same version and release, else L.
Vrm selectStoredTargetVersion(const Vrm& reference, const Vrm& latest)
{
    // Example: R 6.14.3 with L 6.14.1 gives R, while R 7.1.0 with L 6.14.1 gives L, because the
    // version differs.
    if (reference > latest && reference.getVersion() == latest.getVersion() &&
        reference.getRelease() == latest.getRelease())
        return reference;
    return latest;
}

} // namespace

// What one call of write gathers: the modifications to end afterwards, the type uids already
// looked up, and the two versions that selectStoredTargetVersion chooses between.
struct ArrayWriter::Walk {
    base::TransactionStack transactions;
    std::set<std::uint32_t> uids;
    Vrm referenceVersion;
    Vrm latestVersion;
};

Vrm ArrayWriter::writeArray(const base::StreamPointer& stream, std::uint16_t moduleId, const SmartPointer<Array>& array,
                            const base::VersionTransitionRegistry* registry)
{
    ArrayWriter writer(array);
    writer.setTransitionRegistry(registry);
    writer.write(stream, moduleId);
    return writer.getWrittenDataVersion();
}

ArrayWriter::ArrayWriter(const SmartPointer<Array>& array) : writtenDataVersion_(base::firstDataVersion)
{
    root_.address = 1;
    root_.array = array;
    // A null array is tolerated here and counts as a plain one; write refuses it before any
    // output.
    root_.kind = array && isCustomizable(*array) ? ArrayDependencyItemType::Customizable : ArrayDependencyItemType::Array;
}

ArrayWriter::~ArrayWriter() = default;

std::uint32_t ArrayWriter::addressOf(const void* identity) const
{
    // A null identity is treated like an unknown one, so both end in the exception. A caller can
    // count on getting an address that was handed out by collectArrays.
    const auto found = identity ? addresses_.find(identity) : addresses_.end();
    if (found == addresses_.end())
        throw Exception(LogTextBase(&cat::MSG_ObjectAddressNotFound), KVR_SITE(cat::FNC_getAddress, cat::CLS_ArrayWriter));
    return found->second.address;
}

void ArrayWriter::write(const base::StreamPointer& stream, std::uint16_t moduleId)
{
    // Declared first so that it is released last, on every exit: the settings objects
    // leave their modification only when the document is complete or has failed.
    Walk walk;
    if (!root_.array)
        throw Exception(LogTextBase(&cat::MSG_ObjectAddressNotFound), KVR_SITE(cat::FNC_getAddress, cat::CLS_ArrayWriter));
    // The cast to const void* yields the start of the complete object, so an object reached
    // through different base classes still has one key in addresses_.
    collectArrays(walk, root_.kind, root_.array, dynamic_cast<const void*>(root_.array.get()));

    // Without any type uid in the tree there is nothing a transition could apply to, and the
    // document carries the first data version.
    const Vrm dataVersion =
        walk.uids.empty() ? base::firstDataVersion : selectStoredTargetVersion(walk.referenceVersion, walk.latestVersion);
    writtenDataVersion_ = dataVersion;

    XmlWriter writer(stream);
    writer.writeHeader(true);
    writer.writeComment(getSoftwareModuleShortName(moduleId) + u", " + getSoftwareModuleVersion(moduleId).toWString());
    writer.startElement(u"data");
    writer.writeAttribute(u"ver", dataVersion.toWString());
    writer.writeAttribute(u"scd", base::currentDataVersion.toWString());
    writer.writeAttribute(u"root", root_.address);
    for (const ArrayInfo* info : byAddress_)
        writeArrayData(writer, *info);
    writer.endElement(u"data");
}

// Registers the given array and everything persistent below it. An object is entered before its
// elements are looked at, which is what ends the walk on circular structures: the second visit
// finds its identity and goes no further.
void ArrayWriter::collectArrays(Walk& walk, std::int32_t kind, const SmartPointer<Array>& array, const void* identity)
{
    // Depth first in element order, with the path down kept here rather than on the call
    // stack: a tree may nest deeper than the stack reaches.
    struct Level {
        SmartPointer<Array> array;
        std::uint32_t size;
        std::uint32_t next;
    };
    std::vector<Level> path;
    const auto enter = [&](std::int32_t enteredKind, const SmartPointer<Array>& entered, const void* enteredIdentity) {
        ArrayInfo& info = addresses_[enteredIdentity];
        info.kind = enteredKind;
        info.address = nextAddress_++;
        info.array = entered;
        // byAddress_ points into addresses_, so that container must keep its entries in place
        // while others are added. As addresses only grow, the order of this list is the order of
        // addresses.
        byAddress_.push_back(&info);

        // A transaction is pushed only if beginModification succeeded, so that an end is not
        // signalled for a modification that was not begun here.
        if (enteredKind == ArrayDependencyItemType::Customizable && entered->beginModification())
            walk.transactions.push(std::make_unique<base::InformOccasionTransaction<Array>>(entered.get()));

        const std::uint32_t uid = entered->getTypeUid();
        // A uid is looked up once however many arrays share it; uid 0 means the array has no type
        // of its own. The global registry serves when none was set.
        if (uid != 0 && walk.uids.find(uid) == walk.uids.end()) {
            const base::VersionTransitionRegistry& registry =
                registry_ ? *registry_ : base::VersionTransitionRegistry::global();
            registry.getMaximumVrm(static_cast<std::int32_t>(uid), true, walk.referenceVersion, walk.latestVersion);
            walk.uids.insert(uid);
        }
        path.push_back({entered, entered->getSize(), 0});
    };

    // The root goes in first and so takes the first address handed out. It has to agree with
    // root_.address, which the constructor sets to 1 and which ends up in the `root` attribute.
    enter(kind, array, identity);
    while (!path.empty()) {
        Level& level = path.back();
        if (level.next == level.size) {
            path.pop_back();
            continue;
        }
        // The position is advanced before the element is examined, so each `continue` below moves
        // on to the next element, and the walk resumes there after returning from a nested array.
        const std::uint32_t index = level.next++;
        // `level` is not used past this point: entering an array may move the path.
        const SmartPointer<Array> current = level.array;
        if (!current->isElementPersistent(index))
            continue;
        const base::ValueType& value = *current->getValue(index);
        if (value.getType() == ValueTypeIds::Array) {
            const SmartPointer<Array> nested = value.toArray(false);
            if (!nested)
                continue;
            const void* nestedIdentity = dynamic_cast<const void*>(nested.get());
            if (addresses_.find(nestedIdentity) == addresses_.end())
                enter(isCustomizable(*nested) ? ArrayDependencyItemType::Customizable : ArrayDependencyItemType::Array,
                      nested, nestedIdentity);
        } else if (value.getType() == ValueTypeIds::Storable) {
            const SmartPointer<base::Storable> storable = value.getStorable();
            if (!storable)
                continue;
            const void* storableIdentity = dynamic_cast<const void*>(storable.get());
            // The stored object is checked before toArray is called, so one shared by several
            // elements is converted only once.
            if (addresses_.find(storableIdentity) != addresses_.end())
                continue;
            const SmartPointer<Array> made = storable->toArray();
            // The made array is registered under the stored object's identity, not its own. A
            // member whose backward pointer leads to the made array would name something without
            // an address, so that pointer is cleared and the member is written without `bwp`.
            for (std::uint32_t i = 0; i < made->getSize(); ++i) {
                if (made->getType(i) != ValueTypeIds::Array)
                    continue;
                const SmartPointer<Array> member = made->getArray(i);
                const auto* node = member ? dynamic_cast<base::ArrayElementNode*>(member->getBackwardPointer()) : nullptr;
                if (node && node->getArray() == made.get())
                    member->setBackwardPointer(nullptr);
            }
            // The entry holds the made array and keeps it alive until it is written, while values
            // naming the stored object find the same address through its identity.
            enter(ArrayDependencyItemType::Storable, made, storableIdentity);
        }
    }
}

void ArrayWriter::writeArrayData(XmlWriter& writer, const ArrayInfo& info)
{
    static constexpr std::array<const char16_t*, 4> tags{u"arr", u"arr", u"sto", u"cus"};
    // Kinds 1, 2 and 3 select `arr`, `sto` and `cus`; any other number falls back to `arr`, so the
    // index stays inside the table.
    const char16_t* tag = tags[info.kind >= 1 && info.kind <= 3 ? info.kind : 1];
    const Array& array = *info.array;
    const std::uint32_t size = array.getSize();

    writer.startElement(tag);
    writer.writeAttribute(u"addr", info.address);
    // The count needs its own loop because `size` is an attribute and must be out before the first
    // element is.
    std::uint32_t persistent = 0;
    for (std::uint32_t index = 0; index < size; ++index)
        persistent += array.isElementPersistent(index) ? 1 : 0;
    writer.writeAttribute(u"size", persistent);
    if (array.getTypeUid() != 0)
        writer.writeAttribute(u"uid", static_cast<std::int32_t>(array.getTypeUid()));
    if (info.address != root_.address)
        writeBackwardPointer(writer, array);
    if (!array.hasUniqueIds())
        writer.writeAttribute(u"duplicateIDs", true);

    // Indexes are numbered anew over the persistent elements, because the reader expects them
    // without gaps. If the middle one of three elements is not persistent, `size` is 2 and the
    // others get `idx` 0 and 1.
    std::uint32_t written = 0;
    for (std::uint32_t index = 0; index < size; ++index) {
        if (!array.isElementPersistent(index))
            continue;
        writer.startElement(u"elem");
        writer.writeAttribute(u"idx", written);
        if (array.hasId(index)) {
            writer.startElement(u"id");
            writer.writeText(array.getId(index));
            writer.endElement(u"id");
        }
        writeValue(writer, *array.getValue(index));
        writer.endElement(u"elem");
        ++written;
    }
    writer.endElement(tag);
}

void ArrayWriter::writeBackwardPointer(XmlWriter& writer, const Array& array)
{
    base::PathNode* owner = array.getBackwardPointer();
    if (!owner)
        return;
    // An element node is only a position inside an array, so the array that holds it is named
    // instead. Any other owner is named itself, and either must have been entered by
    // collectArrays.
    if (auto* node = dynamic_cast<base::ArrayElementNode*>(owner)) {
        const Array* holder = node->getArray();
        writer.writeAttribute(u"bwp", getAddress(holder));
        return;
    }
    writer.writeAttribute(u"bwp", getAddress(owner));
}

void ArrayWriter::writeValue(XmlWriter& writer, const base::ValueType& value)
{
    const base::ValueTypeId type = value.getType();
    SmartPointer<Array> nested;
    if (type == ValueTypeIds::Array)
        nested = value.toArray(false);
    // Settings objects have the array type, so only the nested array tells them apart. The view
    // stays valid because tagOf returns strings from static tables.
    const std::u16string_view tag = nested && isCustomizable(*nested) ? std::u16string_view(u"cust") : tagOf(type);

    writer.startElement(tag);
    // Bit 0x02 is masked out, matching the reader, which keeps its own setting of that bit: flags
    // 7 are written as 5. The default is left out, and the reader assumes it when the attribute is
    // missing.
    const auto flags = static_cast<std::uint8_t>(value.getFlags() & 5);
    if (flags != base::ValueType::defaultFlags)
        writer.writeAttribute(u"flags", flags);
    const std::uint16_t quantityId = value.getQuantityId();
    // Written as a signed number, so 65535 goes out as -1; the reader casts it back.
    if (quantityId != 0)
        writer.writeAttribute(u"qty", static_cast<std::int16_t>(quantityId));

    switch (type) {
    case ValueTypeIds::Nil:
        break;
    case ValueTypeIds::Array:
        writer.writeText(getAddress(nested.get()));
        break;
    case ValueTypeIds::Storable:
        writer.writeText(getAddress(value.getStorable().get()));
        break;
    case ValueTypeIds::Reference:
        writeReference(writer, *value.getReference());
        break;
    default:
        writer.writeText(value.toWString());
    }
    writer.endElement(tag);
}

// Continues inside the value tag that writeValue opened, so the attributes must come before the
// first child element closes that possibility.
void ArrayWriter::writeReference(XmlWriter& writer, const base::Reference& reference)
{
    writer.writeAttribute(u"lnk", reference.isLinked());
    writer.writeAttribute(u"usg", static_cast<std::int32_t>(reference.getUsage()));

    writer.startElement(u"base");
    writer.writeText(getAddress(reference.getBase()));
    writer.endElement(u"base");

    const base::ItemPath path = reference.getPath();
    writer.startElement(u"item");
    // The separator travels with the path, so that the path text can be split again in the same
    // way when it is read.
    writer.writeAttribute(u"sep", path.getSeparator());
    writer.writeText(path.toWString());
    writer.endElement(u"item");

    const base::TypeInfo typeInfo = reference.getTypeInfo();
    writer.startElement(u"type");
    // Zero means not set for both quantity and uid, and the reader leaves its freshly reset fields
    // alone when the attributes are missing.
    if (typeInfo.getQuantityId() != 0)
        writer.writeAttribute(u"qty", static_cast<std::int16_t>(typeInfo.getQuantityId()));
    if (typeInfo.getUid() != 0)
        writer.writeAttribute(u"uid", static_cast<std::int32_t>(typeInfo.getUid()));
    writer.writeText(static_cast<std::uint32_t>(typeInfo.getType()));
    writer.endElement(u"type");
}

} // namespace kvr::xml

#pragma once
// An array element that is at the same time a node of the data tree: links can point
// at it, and the nested array or reference it holds names it as its parent.

#include "kvr/base/data/ArrayElement.h"
#include "kvr/base/data/LinkParent.h"

namespace kvr::base {

class ArrayElementNode : public ArrayElement, public LinkParent {
public:
    static constexpr Uid uid = 0x20015;

    // The node names `array` as its parent and itself as the parent of the value.
    ArrayElementNode(Array* array, std::unique_ptr<ValueType> value, std::int32_t index);
    // Detaches the value, then cuts the links, then deletes value and identifier.
    ~ArrayElementNode() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LinkParent::isOfType(u); }
    std::u16string getTypeName() const override { return u"ArrayElementNode"; }

    bool isNode() const override { return true; }
    void moveFrom(ArrayElement& other) override;
    // Takes over a plain element of `array`.
    void moveFrom(Array& array, ArrayElement& other);
    void setValue(std::unique_ptr<ValueType> value) override;

    // Links of usage 1, 2, 4 and 5 are reported by the holding array.
    bool addLink(LinkChildBase* link, bool notifyLink) override;
    bool removeLink(LinkChildBase* link, bool notifyLink) override;
    bool hasTypeInfo() const override { return true; }
    TypeInfo getTypeInfo() const override;

    // The holding array while it lives; null when there is none or it is being
    // destroyed. A parent that is not an array is a fatal error.
    Array* getArray() const;
    // The element's present position in its array.
    std::uint32_t getIndex() const;

    // Unlinks every link without any link or holder hearing of it.
    void cutLinksQuietly();

    // Passes a notification to every link that points at this element.
    void notifyChildren(Notification& notification);

    PathNode* resolvePathFrom(const ItemPath& path, std::uint32_t level) override;
    // Puts the element's name in front and walks on through the holding array.
    PathNode* determineInternalPath(ItemPath& path, PathNode* base) override;
    PathNode* determineDisplayPath(DisplayPath& path, PathNode* base) override;
    PathNode* determineTargetDisplayPath(DisplayPath& path, PathNode* base) override;
    // A notification from the value below (or relayed by a link): on to the links,
    // then up to the holding array with this element's name in front of its path.
    void onNotifyBack(Notification& notification) override;

private:
    void attachValue();
    void detachValue();
    static bool isReportedUsage(std::uint8_t usage) { return usage == 1 || usage == 2 || usage == 4 || usage == 5; }
};

} // namespace kvr::base

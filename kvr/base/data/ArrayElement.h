#pragma once
// One element of an array: an owned value, an optional identifier and the element's
// cached position.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kvr::base {

class Array;
class ValueType;
class Writer;

class ArrayElement {
public:
    ArrayElement(std::unique_ptr<ValueType> value, std::int32_t index);
    ArrayElement(const ArrayElement&) = delete;
    ArrayElement& operator=(const ArrayElement&) = delete;
    virtual ~ArrayElement();

    // Takes the other element's value (the other is left without one), identifier and
    // cached position. Never used on an element that sits in an identifier index.
    virtual void moveFrom(ArrayElement& other);
    virtual bool isNode() const { return false; }
    // Replaces the value; the old one is deleted unless it is the same object.
    virtual void setValue(std::unique_ptr<ValueType> value);
    // The element's text: position, identifier and value, decorated by value type.
    virtual void dump(Writer& writer, bool detailed) const;
    std::u16string toWString(bool detailed) const;

    ValueType* getValue() const { return value_.get(); }
    // Gives the value up to the caller.
    std::unique_ptr<ValueType> takeValue();

    bool hasId() const { return id_.has_value(); }
    // The identifier; an element without one raises the has-no-identifier message.
    const std::u16string& getId() const;
    // The identifier, or null when the element has none.
    const std::u16string* findId() const { return id_ ? &*id_ : nullptr; }
    // Stores a copy; touches no identifier index, so the array calls it only while the
    // element is outside its index.
    void setId(std::u16string_view id) { id_.emplace(id); }
    void setId(std::u16string&& id) { id_ = std::move(id); }
    void clearId() { id_.reset(); }

    // The cached position; right only while the array says it is.
    std::int32_t getCachedIndex() const { return index_; }
    void setCachedIndex(std::int32_t index) { index_ = index; }
    // "[n]" for the cached position n.
    std::u16string getIndexText() const;
    // The element's name in paths and changes: its identifier, else its index text.
    std::u16string getName() const { return id_ ? *id_ : getIndexText(); }

    // 0 when both lack an identifier or have equal ones; -11 when this one sorts
    // first (no identifier sorts before any); 11 otherwise.
    int compareIds(const ArrayElement& other) const;
    // With identifiers, their difference first; then the order of the values.
    int compare(const ArrayElement& other, bool withIds) const;

    // Whether the element still belongs to an array. An element taken out keeps its
    // last position for the changes that report it.
    bool isAttached() const { return attached_; }
    void setAttached(bool attached) { attached_ = attached; }

private:
    std::unique_ptr<ValueType> value_;
    std::optional<std::u16string> id_;
    std::int32_t index_;
    bool attached_ = false;
};

// Identifiers are ordered by their UTF-16 code units as unsigned numbers; a prefix
// sorts first. Negative, zero or positive.
int compareIdentifiers(std::u16string_view a, std::u16string_view b);

} // namespace kvr::base

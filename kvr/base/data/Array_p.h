#pragma once
// The identifier index of an array: finds elements by identifier in constant time.
// Equal identifiers (allowed once an array gives up unique identifiers) are kept in
// the order in which their elements entered the index; a look-up finds the first.

#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayElement.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kvr::base::detail {

// Open addressing with linear probing over a power-of-two table at most half full:
// a look-up reads one or two neighbouring slots and the element it finds, without
// chasing list nodes. Removal shifts the following slots back, so no tombstones build
// up. The identifier text itself stays in the element; a slot keeps only its hash.
// Repeated identifiers are rare: their later elements live in a side table.
class ArrayIdentifierIndex {
public:
    static std::uint64_t hashOf(std::u16string_view id) { return std::hash<std::u16string_view>{}(id); }

    ArrayIdentifierIndex() = default;
    ArrayIdentifierIndex(const ArrayIdentifierIndex&) = delete;
    ArrayIdentifierIndex& operator=(const ArrayIdentifierIndex&) = delete;

    ArrayElement* find(std::u16string_view id) const { return find(id, hashOf(id)); }
    // With the identifier's hash computed already.
    ArrayElement* find(std::u16string_view id, std::uint64_t hash) const
    {
        if (used_ == 0)
            return nullptr;
        const Slot* slot = findSlot(id, hash);
        return slot ? slot->first : nullptr;
    }

    // The element must have an identifier and must not be in the index.
    void insert(ArrayElement* element) { insert(element, hashOf(*element->findId())); }
    void insert(ArrayElement* element, std::uint64_t hash)
    {
        if ((used_ + 1) * 2 > slots_.size())
            rehash(std::max<std::size_t>(minimumSize, slots_.size() * 2));
        const std::u16string_view id = *element->findId();
        std::size_t position = hash & mask();
        while (const Slot& slot = slots_[position]) {
            if (slot.hash == hash && *slot.first->findId() == id) {
                // Later elements of an identifier wait behind the first, in order.
                followers_[slot.first].push_back(element);
                return;
            }
            position = (position + 1) & mask();
        }
        slots_[position] = Slot{element, hash};
        ++used_;
    }

    // Takes out an element that is in the index under its present identifier.
    void erase(ArrayElement* element)
    {
        Slot* slot = locate(element);
        if (!slot)
            return;
        if (slot->first != element) {
            for (auto& [first, followers] : followers_) {
                if (first == slot->first) {
                    std::erase(followers, element);
                    if (followers.empty())
                        followers_.erase(first);
                    break;
                }
            }
            return;
        }
        const auto followers = followers_.find(element);
        if (followers == followers_.end()) {
            removeSlot(static_cast<std::size_t>(slot - slots_.data()));
            return;
        }
        std::vector<ArrayElement*> rest = std::move(followers->second);
        followers_.erase(followers);
        slot->first = rest.front();
        rest.erase(rest.begin());
        if (!rest.empty())
            followers_.emplace(slot->first, std::move(rest));
    }

    // Puts `replacement`, which carries the same identifier, in the place of `element`.
    void replace(ArrayElement* element, ArrayElement* replacement)
    {
        Slot* slot = locate(element);
        if (!slot)
            return;
        if (slot->first == element) {
            slot->first = replacement;
            const auto followers = followers_.find(element);
            if (followers != followers_.end()) {
                std::vector<ArrayElement*> rest = std::move(followers->second);
                followers_.erase(followers);
                followers_.emplace(replacement, std::move(rest));
            }
            return;
        }
        const auto followers = followers_.find(slot->first);
        if (followers != followers_.end())
            std::replace(followers->second.begin(), followers->second.end(), element, replacement);
    }

    void clear()
    {
        slots_.clear();
        followers_.clear();
        used_ = 0;
    }

    void reserve(std::size_t count)
    {
        std::size_t size = minimumSize;
        while (size < count * 2)
            size *= 2;
        if (size > slots_.size())
            rehash(size);
    }

private:
    static constexpr std::size_t minimumSize = 16;

    struct Slot {
        ArrayElement* first = nullptr; // null: the slot is free
        std::uint64_t hash = 0;
        explicit operator bool() const { return first != nullptr; }
    };

    std::size_t mask() const { return slots_.size() - 1; }

    Slot* findSlot(std::u16string_view id, std::uint64_t hash) const
    {
        std::size_t position = hash & mask();
        while (true) {
            const Slot& slot = slots_[position];
            if (!slot)
                return nullptr;
            if (slot.hash == hash && *slot.first->findId() == id)
                return const_cast<Slot*>(&slot);
            position = (position + 1) & mask();
        }
    }

    Slot* locate(const ArrayElement* element) const
    {
        if (used_ == 0)
            return nullptr;
        const std::u16string_view id = *element->findId();
        return findSlot(id, hashOf(id));
    }

    void removeSlot(std::size_t hole)
    {
        std::size_t next = hole;
        while (true) {
            next = (next + 1) & mask();
            const Slot& candidate = slots_[next];
            if (!candidate)
                break;
            const std::size_t home = candidate.hash & mask();
            // The candidate may fill the hole when its home does not lie in the
            // cyclic range (hole, next].
            const bool homeAfterHole = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
            if (!homeAfterHole) {
                slots_[hole] = candidate;
                hole = next;
            }
        }
        slots_[hole] = Slot{};
        --used_;
    }

    void rehash(std::size_t size)
    {
        std::vector<Slot> old(size);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (!slot)
                continue;
            std::size_t position = slot.hash & mask();
            while (slots_[position])
                position = (position + 1) & mask();
            slots_[position] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0; // occupied slots: distinct identifiers
    // The later elements of a repeated identifier, under the element found first.
    std::unordered_map<const ArrayElement*, std::vector<ArrayElement*>> followers_;
};

} // namespace kvr::base::detail

namespace kvr::base {

// Brackets every operation on an array. Elements removed while one is in progress
// are deleted when the outermost one ends; an array that somebody could hear of
// keeps itself alive until then, since a listener may drop the last reference.
class Array::Scope {
public:
    explicit Scope(Array& array) : array_(array)
    {
        if (array.isObserved() && array.wasReferenced() && !array.isDying() && !array.destroying_)
            self_ = SmartPointer<Array>(&array);
        ++array.operationDepth_;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope()
    {
        if (--array_.operationDepth_ == 0)
            array_.deleteRetired();
    }

private:
    SmartPointer<Array> self_; // released after the destructor body
    Array& array_;
};

} // namespace kvr::base

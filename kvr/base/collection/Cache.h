#pragma once
// A bounded most-recently-used cache: values under keys, the entry used last in
// front; a full cache makes room by evicting the entry used longest ago.

#include "kvr/Exception.h"
#include "kvr/NonCopyable.h"
#include "kvr/base/Messages.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>

namespace kvr::base {

template <class Key, class Value>
class Cache : private NonCopyable {
public:
    // At least two entries; a smaller capacity is "Invalid argument.".
    explicit Cache(std::size_t capacity) : capacity_(capacity)
    {
        if (capacity < 2)
            throw Exception(LogTextBase(&cat::MSG_InvalidArgument), KVR_SITE(cat::FNC_Cache, cat::CLS_Cache));
    }
    ~Cache()
    {
        for (Entry& entry : entries_)
            dispose(entry);
    }

    // The value under the key, which becomes the most recently used one; null (a
    // miss) when the cache does not hold the key.
    Value* get(const Key& key)
    {
        const auto found = index_.find(key);
        if (found == index_.end()) {
            ++misses_;
            return nullptr;
        }
        ++hits_;
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->value;
    }

    // Stores the value under the key as the most recently used entry. A held key
    // takes the new value (its old value is deleted when the cache owned it and it
    // is not the same object); a new key first evicts the least recently used entry
    // when the cache is full. An owned value is deleted with its entry.
    void put(const Key& key, Value* value, bool owned)
    {
        const auto found = index_.find(key);
        if (found != index_.end()) {
            Entry& entry = *found->second;
            if (entry.value != value)
                dispose(entry);
            entry.value = value;
            entry.owned = owned;
            entries_.splice(entries_.begin(), entries_, found->second);
            return;
        }
        if (entries_.size() >= capacity_) {
            Entry& last = entries_.back();
            index_.erase(last.key);
            dispose(last);
            entries_.pop_back();
        }
        entries_.push_front(Entry{key, value, owned});
        index_.emplace(key, entries_.begin());
    }

    bool contains(const Key& key) const { return index_.count(key) != 0; }
    std::size_t size() const { return entries_.size(); }
    std::size_t getCapacity() const { return capacity_; }
    std::uint64_t getHits() const { return hits_; }
    std::uint64_t getMisses() const { return misses_; }

private:
    struct Entry {
        Key key;
        Value* value;
        bool owned;
    };

    static void dispose(Entry& entry)
    {
        if (entry.owned)
            delete entry.value;
        entry.value = nullptr;
    }

    std::size_t capacity_;
    std::list<Entry> entries_;
    std::map<Key, typename std::list<Entry>::iterator> index_;
    std::uint64_t hits_ = 0;
    std::uint64_t misses_ = 0;
};

} // namespace kvr::base

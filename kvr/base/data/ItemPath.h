#pragma once
// The name path of an item of the data tree.

#include "kvr/base/pointer/SmartBodyWrapper.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <cstdint>
#include <deque>
#include <string>

namespace kvr::base {

// Names joined by a separator ("." unless the path was built from a text with
// another one). Copies share one name list until one of them changes it. A path
// object is used by one thread at a time; its copies may live in other threads.
class ItemPath {
public:
    using NameList = std::deque<std::u16string>;

    // Stands for the separator inside a name in the text form.
    static const std::u16string& escapeText();
    static const std::u16string& defaultSeparator();

    ItemPath();
    // Splits `text` at every occurrence of `separator` (searched from the left); an
    // empty separator makes the whole text one name. The text always yields at least
    // one name; an escape character in a name becomes the separator.
    ItemPath(const std::u16string& text, const std::u16string& separator);
    explicit ItemPath(const std::u16string& text) : ItemPath(text, defaultSeparator()) {}
    ItemPath(const ItemPath& other) = default;
    ItemPath& operator=(const ItemPath& other);

    // Gives this path a list of its own before it changes.
    void detach();
    void append(const std::u16string& name);
    // The other path's separator is not taken over.
    void append(const ItemPath& path);
    void prepend(const std::u16string& name);
    // Removes up to `count` names from the front.
    void removeFirst(std::uint32_t count);
    // Removes every name; the separator stays.
    void clear();
    // An empty path is the fatal failed-assertion error.
    std::u16string takeLast();
    // An index beyond the last name is the fatal failed-assertion error.
    const std::u16string& at(std::uint32_t index) const;

    std::uint32_t getCount() const { return static_cast<std::uint32_t>(names().size()); }
    bool isEmpty() const { return names().empty(); }
    const std::u16string& getSeparator() const { return separator_; }
    const NameList& getNames() const { return names(); }

    // The names joined by the separator; a separator inside a name is written as the
    // escape text.
    std::u16string toWString() const;
    // Every name of `path` equals (exactly) the name at the same place of this path.
    bool startsWith(const ItemPath& path) const;

    // Names compare without regard to case, in order; after equal first names the
    // separators decide; then the shorter path sorts first.
    int compare(const ItemPath& other) const;
    bool operator<(const ItemPath& other) const { return compare(other) < 0; }
    bool operator!=(const ItemPath& other) const { return compare(other) != 0; }
    bool operator==(const ItemPath& other) const { return compare(other) == 0; }

    // Whether this path shares its list with another path.
    bool isShared() const { return !names_->isSingleReferenced(); }

private:
    using Body = SmartBodyWrapperAdvanced<NameList>;

    const NameList& names() const { return names_->getValue(); }
    NameList& changeableNames();

    SmartPointer<Body> names_;
    std::u16string separator_;
};

} // namespace kvr::base

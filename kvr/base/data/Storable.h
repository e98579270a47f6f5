#pragma once
// The base of every object that is written to and read from stored data. A stored
// object is known by its class UID: the global object factory turns the UID back into
// an empty object of the class, which then reads its contents from its array view.
//
// Every stored class: answers its own UID (module number << 16 | class number);
// accepts it in isOfType and otherwise asks its base class; names itself in
// getTypeName without namespace; duplicates itself as an object of exactly its own
// class; writes in addToArray what fromArray reads, under the same identifiers; and
// can be made empty for its UID by its library's registered factory.

#include "kvr/Identifiable.h"
#include "kvr/base/data/ArraySupport.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/pointer/WeakPointer.h"

namespace kvr::base {

// Lives on the heap and is shared through counted pointers and watched by weak ones.
class Storable : public SmartWeakBodyTmpl<Mutex>, public Identifiable, public ArraySupport {
public:
    static constexpr Uid uid = 0x20013;

    Storable() = default;
    // The copy is a fresh body: no references and no watchers of the source.
    Storable(const Storable& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"Storable"; }

    // Identity order: 0 for this very object, else -2 / +2 by address. Classes with a
    // value order override it.
    virtual int compare(const Storable& other) const;
    // A new heap copy of the object, of its own class.
    virtual SmartPointer<Storable> duplicate() const = 0;

    // duplicate(), checked: a copy that is missing or of another class raises "Clone
    // function is not implemented correctly.". The tag only keeps this apart from the
    // shared body's own clone(), which yields no copy for stored objects.
    struct CheckedCopy {};
    SmartPointer<Storable> clone(CheckedCopy = {}) const;

    // A new array of the object's contents that names the object's class (its type UID).
    SmartPointer<Array> toArray() const override;
};

} // namespace kvr::base

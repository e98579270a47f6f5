#pragma once
// Roots of the framework's class tree: class identities and verified clones.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

namespace kvr {

// A class identity: module number in the high 16 bits, class number in the low 16.
using Uid = std::uint32_t;

class Identifiable {
public:
    virtual ~Identifiable() = default;
    virtual Uid getUid() const = 0;
    // True for the class's own UID and every UID its base classes accept.
    virtual bool isOfType(Uid uid) const = 0;
    // "Identifiable (Uid=<decimal uid>)" unless the class names itself.
    virtual std::u16string getTypeName() const;
};

class Cloneable : public Identifiable {
public:
    static constexpr Uid uid = 0x10005;
    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"Cloneable"; }

    // A new copy of the same dynamic class. Raises the clone Exception when the
    // class's doClone gives nothing, another UID or another dynamic type.
    std::unique_ptr<Cloneable> clone() const;

protected:
    // A new heap copy of the object, owned by the caller.
    virtual Cloneable* doClone() const = 0;
};

// Raises the fatal "Internal error." report of a failed downcast. Never returns.
[[noreturn]] void throwFatalExecptionForInvalidDowncast(const void* object, const std::type_info& sourceType,
                                                        const std::type_info& targetPointerType, const char* reason);

// Verified downcast: null stays null, a pointer of another class is a fatal error.
template <class Target, class Source>
Target* downcast(Source* object)
{
    if (!object)
        return nullptr;
    if (auto* target = dynamic_cast<Target*>(object))
        return target;
    throwFatalExecptionForInvalidDowncast(object, typeid(Source), typeid(Target*), "Pointer downcast fails.");
}

template <class Target, class Source>
std::unique_ptr<Target> downcast(std::unique_ptr<Source> object)
{
    Target* target = downcast<Target>(object.get()); // throws while `object` still owns it
    object.release();
    return std::unique_ptr<Target>(target);
}

// A verified clone converted to the static type of the original.
template <class T>
std::unique_ptr<T> cloneAs(const T& object)
{
    return downcast<T>(object.clone());
}

} // namespace kvr

// Stored objects: identity, guarded copies, the array view, and the value that holds
// a stored object.

#include "support/ValueTestSupport.h"

#include "kvr/GlobalObjectFactory.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/data/StorableValue.h"
#include "kvr/base/data/ValueTypeFactory.h"
#include "support/Originators.h"

namespace {

using namespace kvr::base;
using namespace valuetest;

using kvr::test::silent;

// A stored class of a module of its own, with a nested member array.
constexpr std::int32_t testModule = 150;

class Marker : public Storable {
public:
    // The module number fills the upper 16 bits and the class number the lower ones: 150 << 16 is
    // 9830400, so this uid is 9830401. The upper half has to match the module under which the test
    // registers makeTestObject, or the object factory could not be led from the uid to it.
    static constexpr kvr::Uid uid = (kvr::Uid(testModule) << 16) | 1;

    Marker() = default;
    Marker(std::int32_t x, std::u16string label) : x(x), label(std::move(label)) {}

    kvr::Uid getUid() const override { return uid; }
    // Falls back to the base class, so the object also answers to Storable::uid. A further
    // subclass that keeps this method still counts as a Marker.
    bool isOfType(kvr::Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"Marker"; }
    // Goes through the copy constructor, so label, tags and the notified flag are all copied. The
    // result must be of the object's own class, because clone() checks it.
    SmartPointer<Storable> duplicate() const override { return makeSmartPointer<Marker>(*this); }

    // Writes the members under the names that fromArray reads, so the two methods must change
    // together. The tags go into a nested array without names, where their position is their only
    // key. Every write is silent.
    void addToArray(Array& array) const override
    {
        array.addInt(u"x", x, silent);
        array.addWString(u"label", label, silent);
        auto tags = makeSmartPointer<Array>();
        for (const auto& tag : this->tags)
            tags->addWString(tag, silent);
        // The nested array is wrapped in an ArrayValue and handed over as a unique_ptr, so the
        // outer array takes over the wrapper.
        array.addElement(std::make_unique<ArrayValue>(tags), u"tags", silent);
    }
    void fromArray(const Array& array, bool notify) override
    {
        x = array.getInt(u"x");
        label = array.getWString(u"label");
        // An object can be filled more than once. Without the clear, a second read would append
        // its tags to those of the first.
        tags.clear();
        const SmartPointer<Array> stored = array.getArray(u"tags");
        for (std::uint32_t i = 0; i < stored->getSize(); ++i)
            tags.push_back(stored->getWString(i));
        notified = notify;
    }

    std::int32_t x = 0;
    std::u16string label;
    std::vector<std::u16string> tags;
    // Holds the notify argument of the last fromArray call. It is not written to the array and
    // exists so that a test can see which flag arrived.
    bool notified = false;
};

std::unique_ptr<kvr::Identifiable> makeTestObject(kvr::Uid uid)
{
    // Any uid but Marker's gives a null pointer, even one of the same module.
    return uid == Marker::uid ? std::make_unique<Marker>() : nullptr;
}

TEST(Storable, RoundTripThroughTheArrayViewAndTheObjectFactory)
{
    // Registration has to come before the call to make below, which finds makeTestObject through
    // the module number.
    kvr::GlobalObjectFactory::registerPredefinedFactory(makeTestObject, testModule);
    auto original = makeSmartPointer<Marker>(-4, u"n\u00E9");
    original->tags = {u"a", u"\u0100"};

    // addToArray writes no uid, so the type uid expected on the array has to come from toArray
    // itself.
    const SmartPointer<Array> array = original->toArray();
    EXPECT_EQ(array->getTypeUid(), Marker::uid);

    // A reader makes the empty object from the UID the array names, then fills it.
    std::unique_ptr<kvr::Identifiable> made = kvr::GlobalObjectFactory::make(array->getTypeUid(), true);
    // The cast only looks at the object while the unique_ptr still owns it. If the assertion fails
    // and leaves the test, the object is still deleted.
    auto* copy = dynamic_cast<Marker*>(made.get());
    ASSERT_NE(copy, nullptr);
    // Ownership moves from the unique_ptr to the counted pointer. The release is needed because
    // two owners would delete the object twice, and the static_cast relies on the dynamic_cast
    // having succeeded.
    SmartPointer<Marker> held(static_cast<Marker*>(made.release()));
    held->fromArray(*array, true);
    EXPECT_EQ(held->x, -4);
    EXPECT_EQ(held->label, u"n\u00E9");
    EXPECT_EQ(held->tags, original->tags);
    EXPECT_EQ(held->toArray()->getTypeUid(), Marker::uid);

    // The same through the value that holds a stored object.
    StorableValue value{SmartPointer<Storable>(original)};
    EXPECT_EQ(value.getUid(), Marker::uid);
    EXPECT_EQ(value.getTypeInfo(), TypeInfo::forClass(Marker::uid, ValueTypeIds::Storable));
    const SmartPointer<Array> viaValue = value.toArray(false);
    EXPECT_EQ(viaValue->getTypeUid(), Marker::uid);
    EXPECT_EQ(viaValue->getInt(u"x"), -4);
    viaValue->setInt(u"x", 12, silent);
    // The object receives notify as true although false is passed here. The flag of
    // StorableValue::fromArray is therefore not the object's notify flag, and the last check of
    // this test pins that down: nothing else has set notified on the original.
    value.fromArray(viaValue, false);
    EXPECT_EQ(original->x, 12);
    EXPECT_TRUE(original->notified);
}

TEST(Storable, IdentityOrderAndGuardedCopies)
{
    // Both objects have the same content, so a result other than 0 between them shows that compare
    // looks at identity.
    auto a = makeSmartPointer<Marker>(1, u"a");
    auto b = makeSmartPointer<Marker>(1, u"a");
    EXPECT_EQ(a->compare(*a), 0);
    // Which of the two comes first is left open. The order must only reverse when the operands are
    // swapped, and its size must be 2.
    EXPECT_EQ(a->compare(*b), -b->compare(*a));
    EXPECT_EQ(std::abs(a->compare(*b)), 2);

    EXPECT_TRUE(a->isOfType(Marker::uid));
    EXPECT_TRUE(a->isOfType(Storable::uid));
    EXPECT_FALSE(a->isOfType(0x20012));

    const SmartPointer<Storable> copy = a->clone();
    EXPECT_NE(copy.get(), a.get());
    EXPECT_EQ(copy->getUid(), Marker::uid);
    EXPECT_EQ(copy->getReferenceCount(), 1u); // a fresh body, not the source's count
    EXPECT_EQ(static_cast<Marker&>(*copy).label, u"a");

    // Copies itself as its base class: the clone check must refuse it.
    class Careless : public Marker {
    public:
        // The object reports 9830402 while its duplicate, a plain Marker, reports 9830401. Without
        // this override both would give the same uid and the clone check would have no such
        // difference to see.
        kvr::Uid getUid() const override { return uid + 1; }
        SmartPointer<Storable> duplicate() const override { return makeSmartPointer<Marker>(*this); }
    };
    auto careless = makeSmartPointer<Careless>();
    expectRaised(raisedBy([&] { careless->clone(); }), cat::MSG_CloneNotImplemented, "FNC_clone", "CLS_Storable");
}

TEST(StorableValue, SharesItsObjectAndDeepCopiesOnDuplicate)
{
    auto object = makeSmartPointer<Marker>(3, u"m");
    StorableValue value{SmartPointer<Storable>(object)};
    // A flag other than the default shows below that every way of copying carries the flags along.
    value.setFlags(1);
    // The text is the type name followed by the uid in decimal, here Storable9830401. The content
    // of the object does not appear in it.
    EXPECT_EQ(value.toWString(), u"Storable" + kvr::StringConverter::uintToWString(Marker::uid));
    EXPECT_EQ(value.toString(), "Storable" + std::to_string(Marker::uid));
    // Reading from text neither raises an error nor touches the held object, whether forced or
    // not.
    value.fromString("ignored", false);
    value.fromWString(u"ignored", true);
    EXPECT_EQ(value.getStorable().get(), object.get());

    // These three copies point to the same object, so they compare equal to the source value.
    const std::unique_ptr<ValueType> shared[] = {value.shallowClone(), value.clone(false),
                                                 std::make_unique<StorableValue>(value)};
    for (const auto& copy : shared) {
        SCOPED_TRACE("case " + std::to_string(&copy - &shared[0]));
        EXPECT_EQ(copy->getStorable().get(), object.get());
        EXPECT_EQ(copy->compare(value), 0);
        EXPECT_EQ(copy->getFlags(), 1);
    }
    // These two copies hold an object of their own. For clone, the argument decides between
    // sharing and copying.
    const std::unique_ptr<ValueType> separate[] = {value.duplicate(), value.clone(true)};
    for (const auto& copy : separate) {
        SCOPED_TRACE("case " + std::to_string(&copy - &separate[0]));
        EXPECT_NE(copy->getStorable().get(), object.get());
        EXPECT_EQ(copy->getUid(), Marker::uid);
        EXPECT_NE(copy->compare(value), 0); // identity order
        EXPECT_EQ(copy->getFlags(), 1);
    }

    auto other = makeSmartPointer<Marker>();
    value.setStorable(other);
    EXPECT_EQ(value.getStorable().get(), other.get());
    EXPECT_FALSE(value.needsElementNode());
    EXPECT_FALSE(value.setBackwardPointer(nullptr));
    // Against a value of another type the comparison gives a fixed 1 and raises nothing.
    EXPECT_EQ(value.compareAny(Int(1)), 1);
    // Force does not help here. The error names ValueType as its class, not StorableValue, so it
    // is the refusal of the common base.
    expectRaised(raisedBy([&] { value.toInt(true); }), cat::MSG_CanNotConvert, "FNC_toInt", "CLS_ValueType");
    expectRaised(raisedBy([&] { ValueTypeFactory::make(ValueTypeIds::Int, value, true); }), cat::MSG_TypeNotSupported,
                 "FNC_make", "CLS_ValueTypeFactory");
}

TEST(StorableValue, AnEmptyValueHasOnlyItsTypeName)
{
    StorableValue empty;
    EXPECT_EQ(empty.toWString(), u"Storable");
    // newInstance works on an empty value, unlike the operations below, because it needs no
    // object.
    EXPECT_EQ(empty.newInstance()->toWString(), u"Storable");
    // Each of these needs the held object and must raise a FatalException when there is none. That
    // includes copying an empty value.
    for (const auto& use : std::initializer_list<std::function<void()>>{
             [&] { empty.getUid(); }, [&] { empty.duplicate(); }, [&] { empty.toArray(false); },
             [&] { empty.getStorable(); }, [&] { StorableValue copy(empty); }}) {
        EXPECT_THROW(use(), kvr::FatalException);
    }

    // A dying object is not taken.
    struct Dying : Marker {
        // The destructor runs because the last reference is gone, so a value that took the object
        // now would keep a pointer to freed memory. A refusal leaves the value empty and its text
        // without a uid.
        ~Dying() override { taken = StorableValue(SmartPointer<Storable>(this)).toWString(); }
        std::u16string& taken;
        explicit Dying(std::u16string& out) : taken(out) {}
    };
    // Declared outside the block below, because the destructor writes to it through a reference
    // and the text is read after the object has gone.
    std::u16string seen;
    { SmartPointer<Dying> dying(new Dying(seen)); }
    EXPECT_EQ(seen, u"Storable");
}

} // namespace

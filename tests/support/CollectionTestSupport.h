/*
 * Provides what tests of collections need: a minimal element, a collection filled with the parts
 * it works with, a facade over such a collection, and a recorder of the changes. A test makes the
 * collection, may wrap it in the facade, lets the recorder listen and then adds elements.
 * Afterwards it compares the recorded changes or the element names with what it expects.
 */
#pragma once
// Collections made ready in code, a plain element class and a recorder of collection
// changes.

#include "kvr/StringConverter.h"
#include "kvr/base/collection/Collection.h"
#include "kvr/base/collection/CollectionFacade.h"
#include "kvr/base/param/SimpleNameGenerator.h"

#include <ostream>
#include <string>
#include <vector>

namespace kvr::test {

class TestElement : public base::Element {
public:
    // The facade below uses 0x7f0002; the two must differ, as isOfType tells types apart by this
    // number alone.
    static constexpr Uid uid = 0x7f0001;
    TestElement() = default;
    TestElement(const TestElement& source, base::CloneOptions& options) : Element(source, options) {}
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override
    {
        // Makes a TestElement, not a plain Element, so that a clone keeps its type; the context
        // serves as the options of the copying constructor.
        copy = base::SmartPointer<base::Array>(new TestElement(*this, context));
    }
    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || base::Element::isOfType(u); }
    std::u16string getTypeName() const override { return u"TestElement"; }
};

// An empty collection with its "elements" and name generator, ready to report.
inline base::SmartPointer<base::Collection> makeReadyCollection(bool supportsDefault)
{
    // The collection is told the uid of TestElement, the type that newElement makes.
    auto collection = base::makeSmartPointer<base::Collection>(true, supportsDefault, TestElement::uid, 0);
    collection->addArray(base::CollectionBase::elementsKey, base::makeSmartPointer<base::Array>(), Iid::silent());
    auto generator = base::makeSmartPointer<base::SimpleNameGenerator>();
    // The prefix is the generator's only setting here; generated names start with it.
    generator->setPrefix(u"Item ");
    collection->addStorable(base::Collection::nameGeneratorKey, generator, Iid::silent());
    collection->markChanged();
    return collection;
}

inline base::SmartPointer<base::Element> newElement() { return base::makeSmartPointer<TestElement>(); }

// Adds the named elements in order with the null originator.
inline void addElements(base::CollectionInterface& collection, std::initializer_list<const char16_t*> names)
{
    // Every name gets an element of its own, since newElement is called on each pass.
    for (const char16_t* name : names)
        collection.addElement(name, newElement(), Iid::null());
}

struct RecordedChange {
    std::int32_t kind;
    std::u16string first;
    std::u16string second;
    // Compares all three fields, which lets a test check a whole list of changes with one
    // EXPECT_EQ.
    bool operator==(const RecordedChange&) const = default;
};

class ChangeRecorder {
public:
    bool onChange(base::ChangeEvent& change)
    {
        // The index and both texts are copied on arrival, so the record does not depend on what
        // happens to the event later.
        changes.push_back({change.getIndex(), change.getText(0), change.getText(1)});
        // Keeps the event itself as well, for tests that need more than the copied fields; both
        // lists grow together, so equal positions belong to the same change.
        events.push_back(base::SmartPointer<base::ChangeEvent>(&change));
        return true;
    }
    // Registers the recorder by its address, so it must not move or go while the collection can
    // still report.
    void listenTo(base::CollectionInterface& collection) { collection.addListener(this, &ChangeRecorder::onChange); }
    void clear()
    {
        changes.clear();
        events.clear();
    }

    std::vector<RecordedChange> changes;
    std::vector<base::SmartPointer<base::ChangeEvent>> events;
};

inline std::vector<std::u16string> namesOf(const base::CollectionInterface& collection)
{
    std::vector<std::u16string> names;
    for (std::uint32_t index = 0; index < collection.getCount(); ++index)
        names.push_back(collection.getElement(index)->getName());
    return names;
}

} // namespace kvr::test

namespace kvr::test {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// RecordedChange; without it a failed comparison would print raw bytes.
inline void PrintTo(const RecordedChange& change, std::ostream* out)
{
    *out << "{" << change.kind << ", '" << StringConverter::toUtf8(change.first) << "', '"
         << StringConverter::toUtf8(change.second) << "'}";
}
} // namespace kvr::test

namespace kvr::test {

class TestFacade : public base::CollectionFacade {
public:
    static constexpr Uid uid = 0x7f0002;
    TestFacade() : CollectionFacade(true, true) {}
    // The base part is copied first, and only then is the copy's collection attached; duplicate
    // relies on this constructor.
    TestFacade(const TestFacade& source) : CollectionFacade(source) { attachCollection(); }
    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CollectionFacade::isOfType(u); }
    base::SmartPointer<base::Storable> duplicate() const override { return base::makeSmartPointer<TestFacade>(*this); }
    // Must make elements of the type that getElementUid names.
    base::SmartPointer<base::Element> createElement() override { return newElement(); }
    std::u16string getElementTypeText() const override { return u"Test"; }
    Uid getElementUid() const override { return TestElement::uid; }
};

// A facade read from an array that holds a ready collection.
inline base::SmartPointer<TestFacade> makeFacade(const base::SmartPointer<base::Collection>& collection)
{
    // Serves only to carry the collection into fromArray under the key the facade reads, and goes
    // when the function returns.
    base::Array stored;
    stored.addArray(base::CollectionFacade::collectionKey, collection, Iid::silent());
    auto facade = base::makeSmartPointer<TestFacade>();
    facade->fromArray(stored, false);
    return facade;
}

} // namespace kvr::test

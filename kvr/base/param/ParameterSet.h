#pragma once
// The editing description of one settings object: its parameters in order, and the
// array of values they describe.
//
// Every change is announced as one ChangeEvent: sender the set's Iid, the caller's
// originator, a kind naming the property, and the texts (identifier, key, a third
// text, "", ""); nothing is sent for the silent originator.

#include "kvr/Iid.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/param/DisplayDataConverter.h"
#include "kvr/base/thread/EventSender.h"
#include "kvr/base/param/Parameter.h"
#include "kvr/base/param/ParameterIterator.h"
#include "kvr/base/data/Storable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace kvr::base {

class ParameterSet : public Storable, public ChangeEventSender {
public:
    static constexpr Uid uid = 0x20008;

    // The kinds of the set's change events; a general change (read from an array) is -1.
    enum ChangeKind : std::int32_t {
        IdentifierChanged = 1,
        ValuesChanged = 2,
        NameChanged = 3,
        ParameterAdded = 4,
        DisplayDataConverterChanged = 6,
    };

    // No identifier, the name an empty developer text, empty values and parameters.
    ParameterSet();
    // Identifier and name, and copies of the parameters; the values are a new empty
    // array, and there are no display data and no converter.
    ParameterSet(const ParameterSet& other);
    ParameterSet& operator=(const ParameterSet&) = delete;
    ~ParameterSet() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"ParameterSet"; }
    SmartPointer<Storable> duplicate() const override;

    using ChangeEventSender::addListener;
    using ChangeEventSender::removeListener;

    const Iid& getIid() const { return iid_; }
    const std::u16string& getIdentifier() const { return identifier_; }
    const std::u16string& getName() const { return name_; }
    // Announced as "identifier" (third text: the previous identifier) when it differs;
    // with `alsoName` setName follows in any case.
    void setIdentifier(const std::u16string& identifier, bool alsoName, const Iid& originator);
    void setName(const std::u16string& name, const Iid& originator);

    // --- parameters -----------------------------------------------------------------
    // Appended under its identifier (without one when that is empty) and shared. A
    // second parameter of one identifier is refused with the array's "Unable to add.".
    void addParameter(const SmartPointer<Parameter>& parameter, const Iid& originator);
    std::uint32_t getParameterCount() const;
    std::uint32_t getVisibleParameterCount() const;
    // By position, or by identifier (the array's look-up and its failures).
    SmartPointer<Parameter> getParameter(std::uint32_t index) const;
    // Keeps getParameter(0) on a non-constant set from reading 0 as an identifier.
    SmartPointer<Parameter> getParameter(std::uint32_t index) { return std::as_const(*this).getParameter(index); }
    SmartPointer<Parameter> getParameter(std::u16string_view identifier);
    SmartPointer<const Parameter> getParameter(std::u16string_view identifier) const;
    ParameterIterator createIterator() const;
    // On every parameter in order.
    void setTransferableDataBehavior(std::int32_t value, bool recursive, const Iid& originator);

    // --- values -----------------------------------------------------------------------
    SmartPointer<Array> getValues() { return values_; }
    SmartPointer<const Array> getValues() const { return values_; }
    // With `check` the parameters check the values first; announced as "values" even
    // when the array is the current one.
    void setValues(const SmartPointer<Array>& values, bool check, const Iid& originator);
    // Every parameter creates (or checks) its element, except those whose element
    // holds a reference. The first failure ends the walk.
    void createValues(Array& values, const Iid& originator);
    void checkValues(Array& values, const Iid& originator);
    void checkValues(const Iid& originator);

    bool hasDisplayData() const { return displayData_.isValid(); }
    SmartPointer<Array> getDisplayData() const { return displayData_; }
    SmartPointer<DisplayDataConverter> getDisplayDataConverter() const { return displayDataConverter_; }
    // Another converter drops the display data; announced as "displayDataConverter".
    void setDisplayDataConverter(const SmartPointer<DisplayDataConverter>& converter, const Iid& originator);

    // --- stored form ----------------------------------------------------------------
    // "identifier", "name", "parameters" (the parameter array itself), written silently.
    void addToArray(Array& array) const override;
    // The stored parameter array becomes the set's own; with `notify` one general
    // change (kind -1, empty key, null originator) follows.
    void fromArray(const Array& array, bool notify) override;

private:
    void notifyChange(std::int32_t kind, const std::u16string& key, const std::u16string& text,
                      const Iid& originator) const;
    template <class Visit>
    void visitParameters(Array& values, Visit visit);

    std::u16string identifier_;
    std::u16string name_;
    SmartPointer<Array> values_;
    SmartPointer<Array> displayData_;
    SmartPointer<Array> parameters_;
    SmartPointer<DisplayDataConverter> displayDataConverter_;
    Iid iid_;
};

} // namespace kvr::base

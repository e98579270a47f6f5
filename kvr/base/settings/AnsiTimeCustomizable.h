#pragma once
// One time stamp as a settings object, so that a time can be stored inside other
// stored objects and shown as a summary. The used flag of "Time" tells whether a time
// is set.

#include "kvr/AnsiTime.h"
#include "kvr/base/custom/Structured.h"

namespace kvr::base {

class AnsiTimeCustomizable : public Structured {
public:
    static constexpr Uid uid = 0x2005c;
    static constexpr char16_t timeKey[] = u"Time";

    // Empty: no "Time" until setTime or the stored form gives one.
    AnsiTimeCustomizable() = default;
    AnsiTimeCustomizable(const AnsiTimeCustomizable& source, CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"AnsiTimeCustomizable"; }

    static SmartPointer<AnsiTimeCustomizable> create(const AnsiTime& time);

    // Appends "Time" (meant for a fresh object) and makes the object ready; an invalid
    // time is stored as 0 without the used flag. A time beyond the unsigned 32-bit
    // range raises the conversion's exception.
    void setTime(const AnsiTime& time);
    void setTimeInvalid() { setTime(AnsiTime(-1)); }
    bool isTimeSet() const;
    // An invalid time when none is set.
    AnsiTime getTime() const;
    // Reports one change when a time was set.
    void clearTime(const Iid& originator);

    SmartPointer<Customizable> createCopy() const override;
    // The ISO text of the time, or "-", shown untranslated.
    SmartPointer<SummaryFormat> getSummary() const override;

    // One parameter per element, with the options' editable and visible flags.
    void createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;
};

} // namespace kvr::base

#pragma once
// The correction tables of the calibration axes: for a position along one machine axis
// an error of the machine, split into a static part and a part that the caller scales
// with a hysteresis factor (and, for the translation along the axis itself, a dynamic
// offset). Each part is a LineTable2. The tables are stored objects with an array form,
// a binary form, a keyword text form and a tabular text export.

#include "kvr/base/data/Storable.h"
#include "kvr/dev/PropertiesCtm.h"
#include "kvr/dev/calib/tables/LineTable2.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kvr::dev::calib {

class BaseTable;

// Completion state of calibration data.
enum CompletionState : std::int32_t { StateEmpty = 0, StatePartial = 1, StateComplete = 2 };

// Empty when every state is empty, complete when every state is complete, partial
// otherwise (also for no states at all: empty).
CompletionState combineStates(std::initializer_list<std::int32_t> states);

// The device types as the tables take them: any other number is a type that no table knows.
inline constexpr std::int32_t staticDevice = DeviceType::Static;
inline constexpr std::int32_t dynamicDevice = DeviceType::Dynamic;

class BaseTable2 : public base::Storable {
public:
    static constexpr Uid uid = 0x1D000D;

    BaseTable2() = default;
    BaseTable2(const BaseTable2&) = default;
    ~BaseTable2() override = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"BaseTable2"; }

    // "Static" and "Hysteresis", each a nested array of its part.
    void addToArray(base::Array& array) const override;
    void fromArray(const base::Array& array, bool notify) override;

    // static(x) + hysteresisFactor * hysteresis(x).
    virtual double getValue(double position, double hysteresisFactor) const;
    virtual void readBinary(base::BinaryReader& reader);
    // The keyword lines must be exact, else "Corrupt calibration file."; the errors of
    // the parts' own text pass through. Not transactional.
    virtual void read(base::TextReader& reader);
    virtual void writeBinary(base::BinaryWriter& writer) const;
    virtual void write(base::TextWriter& writer) const;
    // One line per part: [prefix TAB] key TAB and the base line's text line.
    virtual void writeLines(base::TextWriter& writer, const std::u16string& prefix) const;
    // Column headers [prefix ":"]["Line:"]key, each followed by TAB; the last by CR LF
    // when `endOfLine`. "Position" first when `withPosition`, never with the prefix.
    virtual void writeHeader(base::TextWriter& writer, bool withPosition, bool withLines, const std::u16string& prefix,
                             bool endOfLine) const;
    // The values at `position` in the columns of writeHeader.
    virtual void writeRow(base::TextWriter& writer, double position, bool withPosition, bool withLines,
                          bool endOfLine) const;
    // The static part into `staticCopy`; the hysteresis part into `hysteresisCopy` for a
    // dynamic device, cleared for a static one, untouched for any other type.
    virtual void getTables(std::int32_t deviceType, LineTable2& staticCopy, LineTable2& hysteresisCopy) const;
    virtual CompletionState getState(std::int32_t deviceType) const;
    // Over the parts with samples: +infinity, -infinity and +infinity without any.
    virtual double getMinimumPosition() const;
    virtual double getMaximumPosition() const;
    virtual double getMinimumIncrement() const;

    LineTable2& getStatic() { return static_; }
    const LineTable2& getStatic() const { return static_; }
    LineTable2& getHysteresis() { return hysteresis_; }
    const LineTable2& getHysteresis() const { return hysteresis_; }

protected:
    using Part = std::pair<const char16_t*, const LineTable2*>;
    // The parts with their keys, in the order of every form.
    virtual std::vector<Part> parts() const;
    // Reads the keyword line of a part and the part.
    static void readPart(base::TextReader& reader, const char16_t* keyword, LineTable2& part);
    static void writePart(base::TextWriter& writer, const char16_t* keyword, const LineTable2& part);

private:
    LineTable2 static_;
    LineTable2 hysteresis_;
};

// A rotation about one coordinate, with the lever-arm offsets of the rotation.
class RotationTable2 : public BaseTable2 {
public:
    static constexpr Uid uid = 0x1D000E;

    struct Offset {
        bool set = false;
        double value = 0.0;
        bool operator==(const Offset&) const = default;
    };

    RotationTable2() = default;
    RotationTable2(const RotationTable2&) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || BaseTable2::isOfType(u); }
    std::u16string getTypeName() const override { return u"RotationTable2"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    // Then "RotationOffset0" and "RotationOffset1", each only when set.
    void addToArray(base::Array& array) const override;
    void fromArray(const base::Array& array, bool notify) override;
    void readBinary(base::BinaryReader& reader) override;
    void writeBinary(base::BinaryWriter& writer) const override;
    // The offsets line and one ignored line before the base table's text.
    void read(base::TextReader& reader) override;
    void write(base::TextWriter& writer) const override;
    // The base table's state combined with each offset: complete when set, empty when not.
    CompletionState getState(std::int32_t deviceType) const override;

    // "RotationOffsets" TAB offset 0 TAB offset 1, each a number or "NotSet".
    void readOffsets(base::TextReader& reader);
    void writeOffsets(base::TextWriter& writer, const std::u16string& prefix) const;

    const Offset& getOffset(std::uint32_t index) const { return offsets_.at(index); }
    void setOffset(std::uint32_t index, double value) { offsets_.at(index) = {true, value}; }
    void clearOffset(std::uint32_t index) { offsets_.at(index) = {}; }

private:
    std::array<Offset, 2> offsets_{};
};

// A translation along one coordinate; it takes over tables of the older model.
class TranslationTable2 : public BaseTable2 {
public:
    static constexpr Uid uid = 0x1D000F;

    TranslationTable2() = default;
    TranslationTable2(const TranslationTable2&) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || BaseTable2::isOfType(u); }
    std::u16string getTypeName() const override { return u"TranslationTable2"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    // The static and the hysteresis part from the old table's samples and lines. True.
    virtual bool assign(const BaseTable& table);
    // The static and hysteresis parts of the video table; each part that differs from
    // the touch table's is logged as an error and makes the result false.
    virtual bool import(const BaseTable& touch, const BaseTable& video);

protected:
    // The part from the old table's samples (static or hysteresis) and line.
    static void assignPart(LineTable2& part, const BaseTable& table, bool hysteresis);
};

// The translation along the axis itself: a third part, the dynamic offset, is added to
// the value.
class MixedTranslationTable2 : public TranslationTable2 {
public:
    static constexpr Uid uid = 0x1D0010;

    MixedTranslationTable2() = default;
    MixedTranslationTable2(const MixedTranslationTable2&) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || TranslationTable2::isOfType(u); }
    std::u16string getTypeName() const override { return u"MixedTranslationTable2"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    // Then "DynamicOffset", a nested array.
    void addToArray(base::Array& array) const override;
    void fromArray(const base::Array& array, bool notify) override;
    double getValue(double position, double hysteresisFactor) const override;
    void readBinary(base::BinaryReader& reader) override;
    void writeBinary(base::BinaryWriter& writer) const override;
    void read(base::TextReader& reader) override;
    void write(base::TextWriter& writer) const override;
    // A dynamic device adds the dynamic offset to the static copy.
    void getTables(std::int32_t deviceType, LineTable2& staticCopy, LineTable2& hysteresisCopy) const override;
    // A part counts complete when it has samples or a base line. Static device: the
    // static part; dynamic device: static plus dynamic offset combined with the
    // hysteresis; any other type: empty.
    CompletionState getState(std::int32_t deviceType) const override;

    // The old table's parts, and the dynamic offset cleared.
    bool assign(const BaseTable& table) override;
    // The touch table's static and hysteresis parts, the dynamic offset as the video
    // static part minus the touch one, the video hysteresis; a video hysteresis that is
    // not zero and differs from touch is logged for information. True.
    bool import(const BaseTable& touch, const BaseTable& video) override;

    LineTable2& getDynamicOffset() { return dynamicOffset_; }
    const LineTable2& getDynamicOffset() const { return dynamicOffset_; }

protected:
    std::vector<Part> parts() const override;

private:
    LineTable2 dynamicOffset_;
};

} // namespace kvr::dev::calib

#pragma once
// The records of the digital length probes of a probe network, as a probe set of the
// calibration data carries them.

#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvr::dev::instr::dpr {

// One probe of the network. What each member means is the probe driver's business,
// which this program does not contain: only the members' types and order are fixed,
// and they are copied as they are. The members are named by their position.
class DigProbe : public base::SmartBodyTmpl<base::Mutex> {
public:
    DigProbe() = default;
    // Every member copied; the copy has its own lock and no references yet.
    DigProbe(const DigProbe& source) = default;
    DigProbe& operator=(const DigProbe& source) = default;
    ~DigProbe() override = default;

    std::int32_t integer1 = 0;
    std::int32_t integer2 = 0;
    std::int32_t integer3 = 0;
    std::int32_t integer4 = 0;
    std::u16string text5;
    double real6 = 0.0;
    bool flag7 = false;
    bool flag8 = false;
    bool flag9 = false;
    std::int32_t integer10 = 0;
    std::int32_t integer11 = 0;
    double real12 = 0.0;
    double real13 = 0.0;
    std::int32_t integer14 = 0;
    std::int32_t integer15 = 0;
    bool flag16 = false;
    std::int32_t integer17 = 0;
    std::int32_t integer18 = 0;
    std::int32_t integer19 = 0;
    std::u16string text20;
    std::u16string text21;
    std::int32_t integer22 = 0;
    bool flag23 = false;
};

// The probes of a probe set. A copy is deep: it holds copies of the records, so
// changing a record through one list never shows in another.
class DigProbeVector {
public:
    using Item = base::SmartPointer<DigProbe>;
    using const_iterator = std::vector<Item>::const_iterator;

    DigProbeVector() = default;
    DigProbeVector(const DigProbeVector& source);
    DigProbeVector(DigProbeVector&& source) noexcept = default;
    DigProbeVector& operator=(const DigProbeVector& source);
    DigProbeVector& operator=(DigProbeVector&& source) noexcept = default;
    virtual ~DigProbeVector() = default;

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // The record at `index`, which must be below size().
    const Item& operator[](std::size_t index) const { return items_[index]; }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    // Appends `probe` itself, not a copy; an empty pointer raises the fatal error of an
    // invalid smart pointer.
    void append(const Item& probe);
    void clear() { items_.clear(); }

private:
    std::vector<Item> items_;
};

} // namespace kvr::dev::instr::dpr

#include "kvr/dev/instr/dpr/DigProbe.h"

namespace kvr::dev::instr::dpr {

DigProbeVector::DigProbeVector(const DigProbeVector& source)
{
    // A failing copy (memory) leaves through the member's destructor, which releases
    // the records copied so far.
    items_.reserve(source.items_.size());
    for (const Item& item : source.items_)
        items_.push_back(base::makeSmartPointer<DigProbe>(*item.getValidBody()));
}

DigProbeVector& DigProbeVector::operator=(const DigProbeVector& source)
{
    if (this != &source) {
        DigProbeVector copy(source);
        items_.swap(copy.items_);
    }
    return *this;
}

void DigProbeVector::append(const Item& probe)
{
    probe.getValidBody();
    items_.push_back(probe);
}

} // namespace kvr::dev::instr::dpr

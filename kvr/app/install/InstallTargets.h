#pragma once
// The common base of the install script's file and link records: the names of the
// build targets a record belongs to. Only the description reader fills them; the
// array view leaves them out.

#include "kvr/base/data/Storable.h"

#include <set>
#include <string>

namespace kvr::app::install {

inline constexpr std::int32_t installModuleNumber = 52;

class InstallTargets : public base::Storable {
public:
    static constexpr Uid uid = 0x340003;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"InstallTargets"; }

    const std::set<std::u16string>& getTargets() const { return targets_; }

    // The targets are no part of the stored form.
    void addToArray(base::Array& array) const override;
    void fromArray(const base::Array& array, bool notify) override;

    // Reads the flat description form, in which every value is a text: here the
    // optional "targets", names separated by "," with blanks around them dropped.
    virtual void readDescription(const base::Array& array);

protected:
    InstallTargets() = default;
    InstallTargets(const InstallTargets&) = default;

private:
    std::set<std::u16string> targets_;
};

} // namespace kvr::app::install

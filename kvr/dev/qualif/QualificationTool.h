#pragma once
// The bases of the CMM's qualification tools: an entry of a tool list and the list
// that the concrete tools specialise.

#include "kvr/base/collection/CollectionFacade.h"
#include "kvr/base/collection/Element.h"

#include <string>

namespace kvr::dev::qualif {

inline constexpr std::int32_t qualifModuleNumber = 56;

class QualificationTool : public base::ListElement {
public:
    static constexpr Uid uid = 0x380000;

    QualificationTool() = default;
    QualificationTool(const QualificationTool& source, base::CloneOptions& options) : ListElement(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || ListElement::isOfType(u); }
    std::u16string getTypeName() const override { return u"QualificationTool"; }

    // A tool, not an entry of settings; a derived tool may say otherwise.
    bool isSettingsEntry() const override { return false; }
};

// May be empty, and has a default element.
class QualificationToolCollection : public base::CollectionFacade {
public:
    static constexpr Uid uid = 0x380002;

    QualificationToolCollection() : CollectionFacade(true, true) {}
    // The derived collection attaches the copied collection again under its own UID.
    explicit QualificationToolCollection(const base::CollectionFacade& source) : CollectionFacade(source) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CollectionFacade::isOfType(u); }
    std::u16string getTypeName() const override { return u"QualificationToolCollection"; }
};

} // namespace kvr::dev::qualif

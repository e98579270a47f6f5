#pragma once
// Which parts of a display name are shown, and the one text they make.

#include "kvr/base/data/DisplayName.h"

#include <cstdint>
#include <string>

namespace kvr::base {

class DisplayNameFormat {
public:
    enum Part : std::uint32_t {
        TypeText = 0x01,
        Name = 0x02,
        Indices = 0x04,
        Detail = 0x08,
        ReferenceCount = 0x10,
        // With ReferenceCount: "(3 references)" instead of "(3)".
        ReferenceCountInWords = 0x20,
    };

    explicit DisplayNameFormat(std::uint32_t flags);
    virtual ~DisplayNameFormat() = default;

    std::uint32_t getFlags() const { return flags_; }

    // The shown parts, translated, separated by single spaces (indices follow the name
    // directly, as "[2][5]"). The text carries the developer-text marker in front, so
    // that translating it again leaves it as it is.
    std::u16string format(const DisplayName& name) const;

    // The process-wide formats; they live until the process ends.
    static const DisplayNameFormat& name();                       // 2
    static const DisplayNameFormat& typeAndName();                // 3
    static const DisplayNameFormat& nameAndIndices();             // 6
    static const DisplayNameFormat& typeNameAndIndices();         // 7: element names in change reports
    static const DisplayNameFormat& typeNameIndicesAndDetail();   // 15
    static const DisplayNameFormat& allParts();                   // 31
    static const DisplayNameFormat& nameIndicesAndDetail();       // 14
    static const DisplayNameFormat& allButTypeText();             // 30
    static const DisplayNameFormat& allPartsWithReferenceCount(); // 31

private:
    std::uint32_t flags_;
    std::u16string indexOpening_;
    std::u16string indexSeparator_;
    std::u16string indexClosing_;
};

} // namespace kvr::base

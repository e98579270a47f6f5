#pragma once
// What a link is used for: a usage kind chosen by whoever creates the link, and the
// flag of the link by which a reference holds its base.

#include <cstdint>

namespace kvr::base {

class LinkUsage {
public:
    static constexpr std::uint8_t baseLinkBit = 0x80;
    static constexpr std::uint8_t kindMask = 0x7F;

    explicit LinkUsage(std::uint8_t kind = 0, bool baseLink = false)
        : usage_(static_cast<std::uint8_t>((kind & kindMask) | (baseLink ? baseLinkBit : 0)))
    {
    }
    LinkUsage(const LinkUsage&) = default;
    LinkUsage& operator=(const LinkUsage&) = default;
    virtual ~LinkUsage() = default;

    std::uint8_t getUsage() const { return usage_ & kindMask; }
    void setUsage(std::uint8_t kind) { usage_ = static_cast<std::uint8_t>((usage_ & baseLinkBit) | (kind & kindMask)); }
    bool isBaseLink() const { return (usage_ & baseLinkBit) != 0; }
    void setBaseLink(bool baseLink)
    {
        usage_ = static_cast<std::uint8_t>(baseLink ? (usage_ | baseLinkBit) : (usage_ & kindMask));
    }

private:
    std::uint8_t usage_;
};

class ExtendedLinkUsage : public LinkUsage {
public:
    using LinkUsage::LinkUsage;
};

} // namespace kvr::base

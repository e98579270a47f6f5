#pragma once
// The version of a software product: its Vrm, years, development phase and release
// state, and the process-wide table of product versions.

#include "kvr/EnumTypeInfo.h"
#include "kvr/Vrm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvr {

class ProductVersion {
public:
    // The null product version: module 0, 0.0.0, years 0, PreAlpha, no release state.
    ProductVersion() = default;
    // Raises "Internal error." when a release state comes without the phase Gamma or
    // with an odd build, or when the first year lies after the release year.
    ProductVersion(std::uint16_t moduleId, const Vrm& vrm, std::uint16_t firstYear, std::uint16_t releaseYear,
                   DevelopmentPhase::Enum developmentPhase, ReleaseState::Enum releaseState);
    // The fields of a stored record as they stand, unchecked: a record written by
    // another program is read as it is.
    static ProductVersion fromStoredFields(std::uint16_t moduleId, const Vrm& vrm, std::uint16_t firstYear,
                                           std::uint16_t releaseYear, DevelopmentPhase::Enum developmentPhase,
                                           ReleaseState::Enum releaseState);
    // Copies take the fields over as they are.
    ProductVersion(const ProductVersion&) = default;
    ProductVersion& operator=(const ProductVersion&) = default;

    std::uint16_t getModuleId() const { return moduleId_; }
    const Vrm& getVrm() const { return vrm_; }
    std::uint16_t getFirstYear() const { return firstYear_; }
    std::uint16_t getReleaseYear() const { return releaseYear_; }
    DevelopmentPhase::Enum getDevelopmentPhase() const { return developmentPhase_; }
    ReleaseState::Enum getReleaseState() const { return releaseState_; }

    // Equal Vrm, phase and state; module and years do not take part.
    friend bool operator==(const ProductVersion& a, const ProductVersion& b)
    {
        return a.vrm_ == b.vrm_ && a.developmentPhase_ == b.developmentPhase_ && a.releaseState_ == b.releaseState_;
    }
    // By Vrm, then phase, then release state.
    friend bool operator<(const ProductVersion& a, const ProductVersion& b);

    // Display text, marked as not to be translated. Level 0: "1.5.0 Beta, Build 7",
    // level 1: "1.5.0-7 Beta", level 2 and above: "1.5.0-7 β"; a released build
    // shows no build number.
    std::u16string toWString(int level) const;

private:
    std::uint16_t moduleId_ = 0;
    Vrm vrm_;
    std::uint16_t firstYear_ = 0;
    std::uint16_t releaseYear_ = 0;
    DevelopmentPhase::Enum developmentPhase_ = DevelopmentPhase::PreAlpha;
    ReleaseState::Enum releaseState_ = ReleaseState::None;
};

// An edition of a product: its name, the first and last version sold as it, and a
// note on whom it serves.
struct ProductEdition {
    std::uint16_t productId;
    std::u16string name;
    Vrm firstVersion;
    Vrm lastVersion;
    std::u16string note;
};

// The measuring product's eight editions, built on first use.
const std::vector<ProductEdition>& getProductEditions();

// The table entry of a module, or the null product version.
const ProductVersion& getProductVersion(std::uint16_t moduleId);
// The module's entry, else its parent module's entry (one level).
const ProductVersion& getProductVersionOrParent(std::uint16_t moduleId);
// For the measuring product's published builds: sets phase Gamma, the release state
// and the years of that build. Every value is rebuilt through the checking constructor.
void completeProductVersion(ProductVersion& version);
const ProductVersion& currentProductVersion();
bool isCurrentProductMainProduct();

} // namespace kvr

/*
 * Looks up, checks, orders and prints the versions of software modules. Lookups search a table
 * built on first use and return a shared null version when nothing fits. The constructor with
 * arguments throws on contradictory fields, while fromStoredFields() accepts them unchecked.
 * completeProductVersion() overrides the fields of known published builds and then passes the
 * result through the checking constructor.
 */
#include "kvr/ProductVersion.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/SoftwareModule.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

#include <array>
#include <optional>
#include <vector>

namespace kvr {
namespace {

// The site is fixed to the ProductVersion constructor, so a call from any other function would be
// reported under the wrong name.
[[noreturn]] void raiseInternalError(const MessageEntry& message)
{
    throw Exception(LogTextBase(&message), KVR_SITE(cat::FNC_ProductVersion, cat::CLS_ProductVersion),
                    LogTypeInternalError, nullptr);
}

// The short stage word of the compact forms.
std::u16string phaseSuffix(DevelopmentPhase::Enum phase, ReleaseState::Enum state)
{
    // Alpha and beta ignore the release state. In the gamma phase no state gives the Greek letter
    // and a release candidate its internal name, while a final release gives an empty text, so
    // that a finished version carries no suffix.
    switch (phase) {
    case DevelopmentPhase::Alpha:
        return u"\u03B1";
    case DevelopmentPhase::Beta:
        return u"\u03B2";
    case DevelopmentPhase::Gamma:
        switch (state) {
        case ReleaseState::None:
            return u"\u03B3";
        case ReleaseState::RC1:
        case ReleaseState::RC2:
        case ReleaseState::RC3:
        case ReleaseState::RC4:
        case ReleaseState::RC5:
            return EnumTypeInfo<ReleaseState::Enum>::toInternalWString(state);
        default:
            return {};
        }
    default:
        return {};
    }
}

const std::vector<ProductVersion>& productVersionTable()
{
    // Built once, on the first call. Each row passes the checking constructor, so a row with an
    // odd build would make the first lookup throw, because all rows are marked as released.
    static const std::vector<ProductVersion> table = [] {
        std::vector<ProductVersion> rows{
            ProductVersion(measuringProductModuleId, Vrm(1, 5, 0, 2), 2004, 2014, DevelopmentPhase::Gamma,
                           ReleaseState::Release),
        };
        // The product line's further products (30, 40, 50) and their modules share
        // their product's version.
        const struct {
            std::uint16_t firstId;
            std::uint16_t lastId;
            Vrm vrm;
            std::uint16_t firstYear;
            std::uint16_t releaseYear;
        } families[] = {
            {30, 39, Vrm(2, 1, 0, 0), 2006, 2012},
            {40, 49, Vrm(3, 0, 4, 0), 2005, 2013},
            {50, 60, Vrm(1, 2, 1, 0), 2009, 2013},
        };
        // Both ends are included: 10 + 10 + 11 modules, which with the measuring product makes 32
        // rows. The 16-bit counter could never pass a lastId of 65535, so such a range would loop
        // forever.
        for (const auto& family : families)
            for (std::uint16_t id = family.firstId; id <= family.lastId; ++id)
                rows.emplace_back(id, family.vrm, family.firstYear, family.releaseYear, DevelopmentPhase::Gamma,
                                  ReleaseState::Release);
        return rows;
    }();
    return table;
}

const ProductVersion& nullProductVersion()
{
    static const ProductVersion null;
    return null;
}

struct PublishedBuild {
    Vrm vrm;
    ReleaseState::Enum state;
};

// The measuring product's published builds (equal in all four bytes).
std::optional<ReleaseState::Enum> publishedReleaseState(const Vrm& vrm)
{
    // The build numbers are all even, as the constructor demands for any release state; an odd one
    // added here would make completeProductVersion() throw. The array size must grow with each new
    // row.
    static const std::array<PublishedBuild, 18> builds{{
        {Vrm(1, 3, 0, 138), ReleaseState::Release}, {Vrm(1, 3, 1, 2), ReleaseState::Release},
        {Vrm(1, 3, 2, 28), ReleaseState::Release},  {Vrm(1, 3, 3, 6), ReleaseState::Release},
        {Vrm(1, 3, 4, 22), ReleaseState::Release},  {Vrm(1, 3, 5, 26), ReleaseState::Release},
        {Vrm(1, 4, 0, 100), ReleaseState::Release}, {Vrm(1, 4, 2, 2), ReleaseState::Release},
        {Vrm(1, 5, 0, 92), ReleaseState::Release},  {Vrm(1, 5, 2, 8), ReleaseState::Release},
        {Vrm(1, 3, 0, 102), ReleaseState::RC1},     {Vrm(1, 4, 0, 72), ReleaseState::RC1},
        {Vrm(1, 5, 0, 34), ReleaseState::RC1},      {Vrm(1, 3, 0, 130), ReleaseState::RC2},
        {Vrm(1, 4, 0, 92), ReleaseState::RC2},      {Vrm(1, 5, 0, 70), ReleaseState::RC2},
        {Vrm(1, 5, 0, 74), ReleaseState::RC3},      {Vrm(1, 5, 0, 84), ReleaseState::RC4},
    }};
    for (const auto& build : builds)
        if (build.vrm == vrm)
            return build.state;
    return std::nullopt;
}

// The year of the first bound that the version is below.
std::uint16_t publishedReleaseYear(const Vrm& vrm)
{
    struct Bound {
        Vrm below;
        std::uint16_t year;
    };
    static constexpr Bound bounds[] = {
        {Vrm(1, 2, 0, 1), 2006}, {Vrm(1, 2, 4, 1), 2007}, {Vrm(1, 3, 5, 1), 2008}, {Vrm(1, 4, 0, 1), 2009},
        {Vrm(1, 4, 1, 1), 2010}, {Vrm(1, 4, 3, 1), 2011}, {Vrm(1, 5, 1, 1), 2012},
    };
    for (const auto& bound : bounds)
        if (vrm < bound.below)
            return bound.year;
    return 2013;
}

} // namespace

const std::vector<ProductEdition>& getProductEditions()
{
    static const std::vector<ProductEdition> editions{
        {measuringProductModuleId, u"Classic", Vrm(1, 0, 0, 0), Vrm(1, 1, 9, 0), u"First generation"},
        {measuringProductModuleId, u"Classic Plus", Vrm(1, 2, 0, 0), Vrm(1, 2, 9, 0), u"First generation"},
        {measuringProductModuleId, u"Basic", Vrm(1, 3, 0, 0), Vrm(1, 6, 9, 0), u"Manual machines"},
        {measuringProductModuleId, u"Standard", Vrm(1, 3, 0, 0), Vrm(1, 6, 9, 0), u"CNC machines"},
        {measuringProductModuleId, u"Professional", Vrm(1, 3, 0, 0), Vrm(1, 6, 9, 0), u"CNC machines"},
        {measuringProductModuleId, u"Vision", Vrm(1, 4, 0, 0), Vrm(1, 6, 9, 0), u"Video probing"},
        {measuringProductModuleId, u"Multisensor", Vrm(1, 5, 0, 0), Vrm(1, 6, 9, 0), u"Touch and video"},
        {measuringProductModuleId, u"Offline", Vrm(1, 5, 0, 0), Vrm(1, 6, 9, 0), u"Programming without machine"},
    };
    return editions;
}

ProductVersion::ProductVersion(std::uint16_t moduleId, const Vrm& vrm, std::uint16_t firstYear,
                               std::uint16_t releaseYear, DevelopmentPhase::Enum developmentPhase,
                               ReleaseState::Enum releaseState)
    : moduleId_(moduleId), vrm_(vrm), firstYear_(firstYear), releaseYear_(releaseYear),
      developmentPhase_(developmentPhase), releaseState_(releaseState)
{
    // A release state requires the gamma phase and an even build, so Release with build 3 raises
    // message 31. Without a release state both tests are skipped and odd builds are allowed.
    if (releaseState != ReleaseState::None) {
        if (developmentPhase != DevelopmentPhase::Gamma)
            raiseInternalError(cat::MSG_InternalErrorVersion30);
        if (vrm.getBuild() % 2 != 0)
            raiseInternalError(cat::MSG_InternalErrorVersion31);
    }
    // Holds for every version, with or without a release state; equal years pass.
    if (firstYear > releaseYear)
        raiseInternalError(cat::MSG_InternalErrorVersion28);
}

ProductVersion ProductVersion::fromStoredFields(std::uint16_t moduleId, const Vrm& vrm, std::uint16_t firstYear,
                                                std::uint16_t releaseYear, DevelopmentPhase::Enum developmentPhase,
                                                ReleaseState::Enum releaseState)
{
    // Starts from a default object and sets the fields one by one to get around the checks, so
    // even a release with an odd build can be represented. Callers that need a consistent version
    // have to rebuild it, as completeProductVersion() does.
    ProductVersion version;
    version.moduleId_ = moduleId;
    version.vrm_ = vrm;
    version.firstYear_ = firstYear;
    version.releaseYear_ = releaseYear;
    version.developmentPhase_ = developmentPhase;
    version.releaseState_ = releaseState;
    return version;
}

bool operator<(const ProductVersion& a, const ProductVersion& b)
{
    // Version number first, then phase, then release state. Module ID and years play no part, so
    // versions of two modules can be equivalent, and an ordered set would keep only one of them.
    if (a.vrm_ != b.vrm_)
        return a.vrm_ < b.vrm_;
    if (a.developmentPhase_ != b.developmentPhase_)
        return a.developmentPhase_ < b.developmentPhase_;
    return a.releaseState_ < b.releaseState_;
}

std::u16string ProductVersion::toWString(int level) const
{
    using Phases = EnumTypeInfo<DevelopmentPhase::Enum>;
    using States = EnumTypeInfo<ReleaseState::Enum>;

    const std::u16string number = StringConverter::formatString(
        u"%1.%2.%3", StringConverter::ucharToWString(vrm_.getVersion()),
        StringConverter::ucharToWString(vrm_.getRelease()), StringConverter::ucharToWString(vrm_.getModification()));

    std::u16string build;
    // A release state normally hides the build number. An odd build is shown even so; the checking
    // constructor refuses that combination, but fromStoredFields() lets it through.
    if (releaseState_ == ReleaseState::None || vrm_.getBuild() % 2 != 0)
        build = StringConverter::formatString(level == 0 ? u", Build %1" : u"-%1",
                                              StringConverter::ucharToWString(vrm_.getBuild()));

    std::u16string phase;
    if (level == 0) {
        // At level 0 the release state replaces the phase only in the gamma phase; otherwise the
        // phase is named.
        phase = tr(developmentPhase_ == DevelopmentPhase::Gamma && releaseState_ != ReleaseState::None
                       ? States::toDisplayWString(releaseState_)
                       : Phases::toDisplayWString(developmentPhase_));
    } else if (level == 1) {
        phase = releaseState_ == ReleaseState::None ? tr(Phases::toDisplayWString(developmentPhase_))
                                                    : phaseSuffix(developmentPhase_, releaseState_);
        // Sets off a lone character with a dash. This happens for alpha or beta with a release
        // state, which only unchecked fields can hold, or if a translated phase name has just one
        // character.
        if (phase.size() == 1)
            phase = u"-" + phase;
    } else {
        phase = phaseSuffix(developmentPhase_, releaseState_);
    }
    if (!phase.empty())
        phase = u" " + phase;

    return markDeveloperText(level == 0 ? number + phase + build : number + build + phase);
}

const ProductVersion& getProductVersion(std::uint16_t moduleId)
{
    // The first row with the ID wins. The reference points into a static table and stays valid
    // after the call.
    for (const auto& version : productVersionTable())
        if (version.getModuleId() == moduleId)
            return version;
    return nullProductVersion();
}

const ProductVersion& getProductVersionOrParent(std::uint16_t moduleId)
{
    const ProductVersion& own = getProductVersion(moduleId);
    // Module ID 0 is read as "no row found". The search then goes up one step only: if the parent
    // has no row either, the result is the null version, not the grandparent's.
    if (own.getModuleId() != 0)
        return own;
    return getProductVersion(getSoftwareModuleEntry(moduleId).getParentId());
}

void completeProductVersion(ProductVersion& version)
{
    DevelopmentPhase::Enum phase = version.getDevelopmentPhase();
    ReleaseState::Enum state = version.getReleaseState();
    std::uint16_t firstYear = version.getFirstYear();
    std::uint16_t releaseYear = version.getReleaseYear();
    if (version.getModuleId() == measuringProductModuleId) {
        if (const auto published = publishedReleaseState(version.getVrm())) {
            phase = DevelopmentPhase::Gamma;
            state = *published;
            firstYear = getProductVersion(measuringProductModuleId).getFirstYear();
            releaseYear = publishedReleaseYear(version.getVrm());
        }
    }
    // The checking constructor runs before the assignment, so if it throws, the caller's version
    // is unchanged.
    version = ProductVersion(version.getModuleId(), version.getVrm(), firstYear, releaseYear, phase, state);
}

const ProductVersion& currentProductVersion()
{
    // The installer never sets a current product.
    return nullProductVersion();
}

bool isCurrentProductMainProduct()
{
    // This depends on currentProductVersion() alone; completing a version or adding table rows
    // does not change the answer.
    return currentProductVersion().getModuleId() == measuringProductModuleId;
}

} // namespace kvr

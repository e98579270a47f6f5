/*
 * Finds a version in a text with a regular expression, converts its numbers and looks its stage
 * word up in a table. The row found supplies the phase and release state of the new record; a step
 * that fails returns an empty pointer.
 */
#include "kvr/ui/qt/VersionText.h"

#include "kvr/os/RegularExpression.h"

namespace kvr::ui::qt {

namespace {

// Group 1 is the number with its optional build, group 2 the stage word without the white space
// before it.
constexpr char16_t versionPattern[] =
    u"(\\d+\\.\\d+\\.\\d+(?:-\\d+)?)(?:\\s(Pre-alpha|Alpha|Beta|Gamma|RC1|RC2|RC3|RC4|RC5))?";

struct Stage {
    const char16_t* word;
    DevelopmentPhase::Enum phase;
    ReleaseState::Enum state;
};

// The RC words all belong to the Gamma phase and differ only in their release state.
constexpr Stage stages[] = {
    {u"Pre-alpha", DevelopmentPhase::PreAlpha, ReleaseState::None},
    {u"Alpha", DevelopmentPhase::Alpha, ReleaseState::None},
    {u"Beta", DevelopmentPhase::Beta, ReleaseState::None},
    {u"Gamma", DevelopmentPhase::Gamma, ReleaseState::None},
    {u"RC1", DevelopmentPhase::Gamma, ReleaseState::RC1},
    {u"RC2", DevelopmentPhase::Gamma, ReleaseState::RC2},
    {u"RC3", DevelopmentPhase::Gamma, ReleaseState::RC3},
    {u"RC4", DevelopmentPhase::Gamma, ReleaseState::RC4},
    {u"RC5", DevelopmentPhase::Gamma, ReleaseState::RC5},
    {u"", DevelopmentPhase::Gamma, ReleaseState::Release},
};

} // namespace

AutoPointer<ProductVersion> parseVersionText(const std::u16string& text, std::uint16_t moduleId,
                                             std::uint16_t productNumber, std::uint16_t releaseYear)
{
    os::RegularExpression expression(versionPattern, true);
    if (expression.indexIn(text) < 0)
        return AutoPointer<ProductVersion>();
    Vrm vrm;
    if (!vrm.fromWString(expression.cap(1)))
        return AutoPointer<ProductVersion>();
    const std::u16string word = expression.cap(2);
    // "1.6.2-83 Beta" gives "1.6.2-83" and "Beta"; that row has no release state, so the odd build
    // 83 passes. "1.3.0-5 RC2" is refused because 5 is odd.
    for (const Stage& stage : stages) {
        if (word != stage.word)
            continue;
        // A release state belongs to even builds only; the record refuses anything else.
        if (stage.state != ReleaseState::None && vrm.getBuild() % 2 != 0)
            return AutoPointer<ProductVersion>();
        return AutoPointer<ProductVersion>(
            new ProductVersion(moduleId, vrm, productNumber, releaseYear, stage.phase, stage.state));
    }
    // Reached when the word has no row, so a word added to the pattern needs a row in the table
    // too.
    return AutoPointer<ProductVersion>();
}

} // namespace kvr::ui::qt

/*
 * Checks the table that links enumerators to an internal name and a display text. Lookups go from
 * value to either text and from internal name back to value; missing entries raise, except in the
 * try variant. A sample enumeration then shows how a type from another namespace supplies its own
 * entries through registerEnumTypeInfo.
 */
#include "kvr/EnumTypeInfo.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/Translation.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

namespace {

using kvr::DevelopmentPhase;
using kvr::ReleaseState;
using Phases = kvr::EnumTypeInfo<DevelopmentPhase::Enum>;
using States = kvr::EnumTypeInfo<ReleaseState::Enum>;

TEST(EnumTypeInfo, NamesOfTheReleaseStages)
{
    struct Row {
        ReleaseState::Enum value;
        const char16_t* internal;
        const char16_t* shown;
    };
    const Row states[] = {
        {ReleaseState::None, u"None", u"Gamma"},
        {ReleaseState::RC1, u"RC1", u"Release Candidate 1"},
        {ReleaseState::RC5, u"RC5", u"Release Candidate 5"},
        {ReleaseState::Release, u"Release", u""},
    };
    for (const auto& row : states) {
        SCOPED_TRACE("case " + std::to_string(&row - &states[0]));
        EXPECT_EQ(States::toInternalWString(row.value), row.internal);
        EXPECT_EQ(States::fromInternalWString(row.internal), row.value);
        const std::u16string display = States::toDisplayWString(row.value);
        // The display text carries the developer marker even for Release, whose visible text is
        // empty, and tr takes the marker off.
        EXPECT_TRUE(kvr::isDeveloperText(display));
        EXPECT_EQ(kvr::tr(display), row.shown);
    }
    EXPECT_EQ(Phases::toInternalWString(DevelopmentPhase::PreAlpha), u"PreAlpha");
    EXPECT_EQ(kvr::tr(Phases::toDisplayWString(DevelopmentPhase::PreAlpha)), u"Pre-alpha");
    EXPECT_EQ(Phases::fromInternalWString(u"Gamma"), DevelopmentPhase::Gamma);
    EXPECT_EQ(States::getValues().size(), 7u);
}

TEST(EnumTypeInfo, UnregisteredValuesAndNamesRaiseTheirErrors)
{
    struct Row {
        void (*call)();
        const kvr::MessageEntry* message;
        const char16_t* function;
        // Line number the report must carry. It is a fixed number, so a change that alters the
        // reported line has to change the row too.
        std::int32_t line;
    };
    // The values 4 and 6 have no registered texts, and rc3 fails because names are matched with
    // their case.
    const Row rows[] = {
        {[] { (void)Phases::toDisplayWString(static_cast<DevelopmentPhase::Enum>(4)); },
         &kvr::cat::MSG_NoDisplayStringForEnum, u"FNC_toDisplayWString", 114},
        {[] { (void)States::toInternalWString(static_cast<ReleaseState::Enum>(6)); },
         &kvr::cat::MSG_NoInternalStringForEnum, u"FNC_toInternalWString", 78},
        {[] { (void)States::fromInternalWString(u"rc3"); }, &kvr::cat::MSG_NoEnumForInternalString,
         u"FNC_fromInternalWString", 96},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("case " + std::to_string(&row - &rows[0]));
        const auto e = testsupport::raisedBy([&] { row.call(); });
        EXPECT_TRUE(e) << "must raise";
        if (e) {
            EXPECT_EQ(e->getMessageEntry(), row.message);
            EXPECT_EQ(e->getFunctionName(), row.function);
            EXPECT_EQ(e->getLogClassName(), u"CLS_EnumTypeInfo");
            EXPECT_EQ(e->getLine(), row.line);
            EXPECT_EQ(e->getType(), kvr::LogTypeError);
            // These messages have no placeholders to fill, so no argument list is attached.
            EXPECT_EQ(e->getArguments(), nullptr);
        }
    }
}

TEST(EnumTypeInfo, TryFromGivesZeroForUnknownNames)
{
    EXPECT_EQ(Phases::tryFromInternalWString(u"PreAlpha"), DevelopmentPhase::PreAlpha);
    // Zero stands for an unknown name. For an enumeration with an enumerator of value zero, only
    // isInternalWString can tell the two apart.
    EXPECT_EQ(Phases::tryFromInternalWString(u"Delta"), 0);
    EXPECT_TRUE(Phases::isInternalWString(u"PreAlpha"));
    EXPECT_FALSE(Phases::isInternalWString(u"Delta"));
    EXPECT_FALSE(Phases::isInternalWString(u"alpha"));
    EXPECT_EQ(States::tryFromInternalWString(u"RC3"), ReleaseState::RC3);
}

} // namespace

// An enumeration of another namespace registers itself the same way.
namespace sample {
enum class Gauge : std::int32_t { Ring = 1, Plug = 2, Unnamed = 3 };
// Must live in the namespace of the enumeration: the parameter type has Gauge as template
// argument, so argument-dependent lookup finds this overload in sample.
void registerEnumTypeInfo(kvr::EnumTypeInfo<Gauge>& info)
{
    info.add(Gauge::Ring, u"Ring", u"Ring gauge");
    info.add(Gauge::Plug, u"Plug", u"");
    info.add(Gauge::Plug, u"PlugGauge", u"Plug gauge"); // a repeated registration overwrites
    // An empty internal name counts as missing when it is asked for, yet the value itself is
    // registered.
    info.add(Gauge::Unnamed, u"", u"");
}
} // namespace sample

namespace {

TEST(EnumTypeInfo, OtherEnumerationsRegisterThroughTheirOwnNamespace)
{
    using Gauges = kvr::EnumTypeInfo<sample::Gauge>;
    EXPECT_EQ(Gauges::toInternalWString(sample::Gauge::Plug), u"PlugGauge");
    EXPECT_EQ(Gauges::fromInternalWString(u"PlugGauge"), sample::Gauge::Plug);
    // Compared without tr, because the text was registered without a marker and comes back as
    // given.
    EXPECT_EQ(Gauges::toDisplayWString(sample::Gauge::Plug), u"Plug gauge");
    EXPECT_TRUE(testsupport::raises([&] { (void)Gauges::toInternalWString(sample::Gauge::Unnamed); },
                                    kvr::cat::MSG_NoInternalStringForEnum));
    // Plug was added twice but is listed once, and Unnamed is listed despite its empty texts.
    EXPECT_EQ(Gauges::getValues().size(), 3u);
}

} // namespace

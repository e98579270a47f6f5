/*
 * Provides the built-in movements and the default state of the video, touch and focus settings.
 * The constructors copy the shared movements into their own members and give each video or focus
 * object a style of its own.
 */
#include "kvr/mch/cmm/MoveSettings.h"

#include "kvr/base/stream/Writer.h"

namespace kvr::mch::cmm {

using base::SmartPointer;
using dev::MovementParameters;

// Built on first use, so it can be called during the start-up of other translation units without
// depending on their initialisation order. The three functions below work the same way.
const MovementParameters& defaultVideoMovement()
{
    static const MovementParameters movement(20.0, 50.0, 50.0);
    return movement;
}

const MovementParameters& defaultTouchMovement()
{
    static const MovementParameters movement(5.0, 100.0, 100.0);
    return movement;
}

const MovementParameters& defaultBackOffMovement()
{
    static const MovementParameters movement(35.0, 100.0, 100.0);
    return movement;
}

const MovementParameters& defaultFocusMovement()
{
    static const MovementParameters movement(1.0, 200.0, 200.0);
    return movement;
}

VideoMoveSettings::VideoMoveSettings()
    : style_(new geom::trg::NominalStyle), movementParameters_(defaultVideoMovement())
{
    // Gives the new style its default elements; construction alone is not relied on for them.
    style_->setDefaults();
}

// The style goes before the body.
VideoMoveSettings::~VideoMoveSettings() { style_ = SmartPointer<geom::trg::NominalStyle>(); }

void VideoMoveSettings::print(base::TextWriter& writer) const
{
    static constexpr const char16_t* lineEnd = u"\r\n";
    writer << u"VideoMoveSettings <START>:" << lineEnd;
    writer << u"  spatium: " << spatium_ << lineEnd;
    writer << u"  directional: " << directional_ << lineEnd;
    writer << u"  direction: ";
    direction_.print(writer);
    writer << lineEnd;
    // Fetched after the first lines are written, so a missing style ends the dump partway, with
    // those lines already out.
    const geom::trg::NominalStyle& style = getStyle();
    writer << u"  style: ";
    style.dump(writer);
    writer << lineEnd;
    writer << u"  movement parameters: ";
    movementParameters_.print(writer);
    writer << lineEnd;
    writer << u"VideoMoveSettings <END>:" << lineEnd;
}

// Only the movements are set here; the distances, the pre-touch flag and the repetitions come from
// the initialisers in the class.
TouchSettings::TouchSettings() : touchMovement_(defaultTouchMovement()), backOffMovement_(defaultBackOffMovement()) {}

TouchSettings::~TouchSettings() = default;

FocusMoveSettings::FocusMoveSettings() : style_(new geom::trg::FocusStyle), movementParameters_(defaultFocusMovement())
{
    style_->setDefaults();
}

// Releases the style explicitly; left to member destruction, it would go after
// movementParameters_, which is declared later.
FocusMoveSettings::~FocusMoveSettings() { style_ = SmartPointer<geom::trg::FocusStyle>(); }

} // namespace kvr::mch::cmm

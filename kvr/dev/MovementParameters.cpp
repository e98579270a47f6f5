/*
 * Writes a set of movement values as labelled lines and supplies one shared default set, built on
 * the first call and returned by reference from then on.
 */
#include "kvr/dev/MovementParameters.h"

#include "kvr/base/stream/Writer.h"

namespace kvr::dev {

void MovementParameters::print(base::TextWriter& writer) const
{
    writer << u"MovementParameters:" << u"\r\n";
    writer << u"  velocity: " << velocity_ << u"\r\n";
    writer << u"  acceleration: " << acceleration_ << u"\r\n";
    writer << u"  deceleration: " << deceleration_ << u"\r\n";
}

const MovementParameters& defaultMovementParameters()
{
    static const MovementParameters defaults(100.0, 150.0, 150.0);
    return defaults;
}

} // namespace kvr::dev

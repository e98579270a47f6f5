#pragma once
// One set of move and touch settings in the form a measuring run uses. A default
// constructed object holds the built-in defaults: the settings elements of the CMM
// properties copy them from here when they are made, so the defaults live in one place.

#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/dev/MovementParameters.h"
#include "kvr/geom/TargetStyles.h"
#include "kvr/math/Vector3DBase.h"

#include <cstdint>

namespace kvr::base {
class TextWriter;
}

namespace kvr::mch::cmm {

// The built-in movements (velocity, acceleration, deceleration): video approach
// (20, 50, 50), touch (5, 100, 100), back-off after a touch (35, 100, 100) and focus
// (1, 200, 200).
const dev::MovementParameters& defaultVideoMovement();
const dev::MovementParameters& defaultTouchMovement();
const dev::MovementParameters& defaultBackOffMovement();
const dev::MovementParameters& defaultFocusMovement();

// The approach move of a video measurement. Distances are in the default unit of
// Positive Length.
class VideoMoveSettings : public base::SmartBodyTmpl<base::Mutex> {
public:
    // Approach distance 0.1, no preferred direction, direction (1, 0, 0), a new nominal
    // style with its default elements, the default video movement.
    VideoMoveSettings();
    VideoMoveSettings(const VideoMoveSettings&) = delete;
    VideoMoveSettings& operator=(const VideoMoveSettings&) = delete;
    ~VideoMoveSettings() override;

    double getSpatium() const { return spatium_; }
    bool isDirectional() const { return directional_; }
    const math::Direction3D& getDirection() const { return direction_; }
    // The fatal invalid-pointer error when there is no style.
    geom::trg::NominalStyle& getStyle() const { return *style_; }
    const dev::MovementParameters& getMovementParameters() const { return movementParameters_; }

    // A text dump between "VideoMoveSettings <START>:" and "VideoMoveSettings <END>:",
    // one labelled line per member, CR LF line ends. A writer without a stream or an
    // encoder is a programming error (fatal); what was written before stays written.
    virtual void print(base::TextWriter& writer) const;

private:
    double spatium_ = 0.1;
    bool directional_ = false;
    math::Direction3D direction_;
    base::SmartPointer<geom::trg::NominalStyle> style_;
    dev::MovementParameters movementParameters_;
};

// The touch-probe settings: distances in the default unit of Positive Length.
class TouchSettings : public base::SmartBodyTmpl<base::Mutex> {
public:
    // Safety and material distance 2.5, no pre-touch, one touch, the default touch and
    // back-off movements.
    TouchSettings();
    TouchSettings(const TouchSettings&) = delete;
    TouchSettings& operator=(const TouchSettings&) = delete;
    ~TouchSettings() override;

    double getSafetyDistance() const { return safetyDistance_; }
    double getMaterialDistance() const { return materialDistance_; }
    bool isPreTouch() const { return preTouch_; }
    std::uint32_t getRepetitions() const { return repetitions_; }
    const dev::MovementParameters& getTouchMovement() const { return touchMovement_; }
    const dev::MovementParameters& getBackOffMovement() const { return backOffMovement_; }

private:
    double safetyDistance_ = 2.5;
    double materialDistance_ = 2.5;
    bool preTouch_ = false;
    std::uint32_t repetitions_ = 1;
    dev::MovementParameters touchMovement_;
    dev::MovementParameters backOffMovement_;
};

// The focus move: its range is the whole distance, before and after the target point.
class FocusMoveSettings : public base::SmartBodyTmpl<base::Mutex> {
public:
    // Range 1, a new focus style with its default elements, the default focus movement.
    FocusMoveSettings();
    FocusMoveSettings(const FocusMoveSettings&) = delete;
    FocusMoveSettings& operator=(const FocusMoveSettings&) = delete;
    ~FocusMoveSettings() override;

    double getRange() const { return range_; }
    // The fatal invalid-pointer error when there is no style.
    geom::trg::FocusStyle& getStyle() const { return *style_; }
    const dev::MovementParameters& getMovementParameters() const { return movementParameters_; }

private:
    double range_ = 1.0;
    base::SmartPointer<geom::trg::FocusStyle> style_;
    dev::MovementParameters movementParameters_;
};

} // namespace kvr::mch::cmm

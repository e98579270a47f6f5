#pragma once
// The velocity, acceleration and deceleration of one kind of machine move, in the
// default units of Velocity and Acceleration.

namespace kvr::base {
class TextWriter;
}

namespace kvr::dev {

class MovementParameters {
public:
    MovementParameters(double velocity, double acceleration, double deceleration)
        : velocity_(velocity), acceleration_(acceleration), deceleration_(deceleration)
    {
    }
    MovementParameters(const MovementParameters&) = default;
    MovementParameters& operator=(const MovementParameters&) = default;
    virtual ~MovementParameters() = default;

    bool operator==(const MovementParameters& other) const
    {
        return velocity_ == other.velocity_ && acceleration_ == other.acceleration_ &&
               deceleration_ == other.deceleration_;
    }

    double getVelocity() const { return velocity_; }
    double getAcceleration() const { return acceleration_; }
    double getDeceleration() const { return deceleration_; }

    // "MovementParameters:" and one indented line per value.
    virtual void print(base::TextWriter& writer) const;

private:
    double velocity_;
    double acceleration_;
    double deceleration_;
};

// The device library's default: velocity 100, acceleration and deceleration 150.
const MovementParameters& defaultMovementParameters();

} // namespace kvr::dev

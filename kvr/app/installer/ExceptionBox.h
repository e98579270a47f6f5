#pragma once
// The box that shows an exception to the user: its reason, with the whole report
// (location and causes) behind the box's details.

#include "kvr/Exception.h"

class QWidget;

namespace kvr::app::installer {

enum class ExceptionBoxKind {
    Error,       // "Error", the critical icon: an action the user asked for failed
    Information, // "Information": the report behind a failure the page already shows
};

// Runs the box modally with its translated title and one default Ok button. Without a
// parent the box belongs to the active modal widget, else to the active window.
void showExceptionBox(ExceptionBoxKind kind, const kvr::Exception& exception, QWidget* parent = nullptr);

} // namespace kvr::app::installer

/*
 * Turns the wide-string texts into QString and hands them to the Qt base classes, which keep them
 * and do the rest. The push button also switches off its auto-default behaviour while it is being
 * built.
 */
#include "kvr/ui/qt/widgets/Buttons.h"

#include "kvr/ui/qt/ToQString.h"

namespace kvr::ui::qt {

PushButton::PushButton(const std::u16string& text, QWidget* parent) : QPushButton(toQString(text), parent)
{
    // A virtual call inside a constructor runs this class's own version, so an override in a
    // derived button is not reached here.
    disableAutoDefault();
}

void PushButton::setText(const std::u16string& text) { QPushButton::setText(toQString(text)); }

void PushButton::disableAutoDefault() { setAutoDefault(false); }

void PushButton::setToolTip(std::u16string toolTip) { QPushButton::setToolTip(toQString(toolTip)); }

void PushButton::setStatusTip(std::u16string tip) { QPushButton::setStatusTip(toQString(tip)); }

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent) {}

CheckBox::CheckBox(const std::u16string& text, QWidget* parent) : QCheckBox(toQString(text), parent) {}

void CheckBox::setText(std::u16string text) { QCheckBox::setText(toQString(text)); }

RadioButton::RadioButton(const std::u16string& text, QWidget* parent) : QRadioButton(toQString(text), parent) {}

ButtonGroup::ButtonGroup(QObject* parent) : QButtonGroup(parent) {}

} // namespace kvr::ui::qt

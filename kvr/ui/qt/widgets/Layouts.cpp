/*
 * Constructors that pass their arguments straight on to the Qt layouts and spacer they derive
 * from, adding no behaviour of their own.
 */
#include "kvr/ui/qt/widgets/Layouts.h"

namespace kvr::ui::qt {

HBoxLayout::HBoxLayout(QWidget* parent) : QHBoxLayout(parent) {}

VBoxLayout::VBoxLayout(QWidget* parent) : QVBoxLayout(parent) {}

GridLayout::GridLayout(QWidget* parent) : QGridLayout(parent) {}

SpacerItem::SpacerItem(int width, int height, QSizePolicy::Policy horizontalPolicy, QSizePolicy::Policy verticalPolicy)
    : QSpacerItem(width, height, horizontalPolicy, verticalPolicy)
{}

} // namespace kvr::ui::qt

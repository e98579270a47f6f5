/*
 * Passes parent and window flags to QWidget, adding no behaviour.
 */
#include "kvr/ui/qt/widgets/Widget.h"

namespace kvr::ui::qt {

Widget::Widget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

} // namespace kvr::ui::qt

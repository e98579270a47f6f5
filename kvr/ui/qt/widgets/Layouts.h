#pragma once
// The framework's layouts and spacer.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace kvr::ui::qt {

class HBoxLayout : public QHBoxLayout {
    Q_OBJECT

public:
    // With a parent widget the layout is installed on it.
    explicit HBoxLayout(QWidget* parent = nullptr);
};

class VBoxLayout : public QVBoxLayout {
    Q_OBJECT

public:
    explicit VBoxLayout(QWidget* parent = nullptr);
};

class GridLayout : public QGridLayout {
    Q_OBJECT

public:
    explicit GridLayout(QWidget* parent = nullptr);
};

class SpacerItem : public QSpacerItem {
public:
    SpacerItem(int width, int height, QSizePolicy::Policy horizontalPolicy = QSizePolicy::Minimum,
               QSizePolicy::Policy verticalPolicy = QSizePolicy::Minimum);
};

} // namespace kvr::ui::qt

#pragma once

#include "app/kit/TextStyle.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace quillbay::app::kit {

// A symbol as a fixed-size picture.
QLabel* symbolLabel(const QString& symbol, const QColor& colour, int size = 16, QWidget* parent = nullptr);
// A symbol and a text in one row, both in ink.
QWidget* labelled(const QString& symbol, const QString& title, TextStyle style = TextStyle::headline);

}  // namespace quillbay::app::kit

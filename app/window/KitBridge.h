#pragma once

#include "app/kit/Palette.h"

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

class QPainter;
class QPushButton;
class QWidget;

namespace quillbay::app {

// The few kit pieces the window's views use, in the form they need them.
namespace look {

// A system symbol drawn at `pixelSize` in `color`.
QPixmap symbol(const QString& name, int pixelSize, const QColor& color);
QIcon symbolIcon(const QString& name, int pixelSize, const QColor& color);

// The provider icon of a server whose summary (URL or command) is `summary`, or the generic icon.
void paintServerIcon(QPainter* painter, const QRect& rect, const QString& summary);

// Buttons: the kit's action style; the primary style with a leading symbol; a link in actionInk.
QPushButton* actionButton(const QString& text, bool prominent, QWidget* parent);
QPushButton* primaryButton(const QString& text, const QString& symbol, QWidget* parent);
QPushButton* linkButton(const QString& text, QWidget* parent);

// Runs `refresh` now and after every change of the scheme, while `context` lives.
void onScheme(QWidget* context, std::function<void()> refresh);

// A small progress spinner of `size` pixels.
QWidget* spinner(QWidget* parent, int size);

}  // namespace look

}  // namespace quillbay::app

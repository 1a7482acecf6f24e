#include "window/KitBridge.h"

#include "kit/ActionStyle.h"
#include "kit/Provider.h"
#include "kit/ProviderIcon.h"
#include "kit/Symbols.h"
#include "kit/Theme.h"
#include "window/Spinner.h"

#include <QPainter>
#include <QPushButton>

namespace look {

QPixmap symbol(const QString& name, int pixelSize, const QColor& color) {
  return Symbols::icon(name, color, pixelSize).pixmap(pixelSize, pixelSize);
}

QIcon symbolIcon(const QString& name, int pixelSize, const QColor& color) {
  return Symbols::icon(name, color, pixelSize);
}

void paintServerIcon(QPainter* painter, const QRect& rect, const QString& summary) {
  ProviderIcon::paint(*painter, QRectF(rect), provider::server(summary));
}

QPushButton* actionButton(const QString& text, bool prominent, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  ActionStyle::apply(button, prominent);
  return button;
}

QPushButton* primaryButton(const QString& text, const QString& symbolName, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  primaryActionStyle(button);
  auto recolour = [button, symbolName] { button->setIcon(Symbols::icon(symbolName, Color::onAction(), 14)); };
  recolour();
  QObject::connect(&Theme::instance(), &Theme::schemeChanged, button, recolour);
  return button;
}

QPushButton* linkButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  auto recolour = [button] {
    button->setStyleSheet(QString("QPushButton { border: none; background: transparent; padding: 2px 4px; color: %1; }"
                                  "QPushButton:hover { text-decoration: underline; }")
                              .arg(Color::actionInk().name()));
  };
  recolour();
  QObject::connect(&Theme::instance(), &Theme::schemeChanged, button, recolour);
  return button;
}

QWidget* spinner(QWidget* parent, int size) { return new Spinner(size, parent); }

}  // namespace look

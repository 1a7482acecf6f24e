#include "app/window/KitBridge.h"

#include "app/kit/ActionStyle.h"
#include "app/kit/Provider.h"
#include "app/kit/ProviderIcon.h"
#include "app/kit/Symbols.h"
#include "app/kit/Theme.h"
#include "app/kit/Spinner.h"
#include "app/kit/SchemeChange.h"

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
  onScheme(button, [button, symbolName] { button->setIcon(Symbols::icon(symbolName, Color::onAction(), 14)); });
  return button;
}

QPushButton* linkButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  onScheme(button, [button] {
    button->setStyleSheet(QString("QPushButton { border: none; background: transparent; padding: 2px 4px; color: %1; }"
                                  "QPushButton:hover { text-decoration: underline; }")
                              .arg(Color::actionInk().name()));
  });
  return button;
}

QWidget* spinner(QWidget* parent, int size) {
  return new Spinner(size <= 10 ? Spinner::Size::mini : Spinner::Size::small, parent);
}

void onScheme(QWidget* context, std::function<void()> refresh) {
  refresh();
  kit::onSchemeChange(context, std::move(refresh));
}

}  // namespace look

/*
 * Wraps the kit's symbols, button styles, provider icons and spinner in short functions for the
 * window's views. Looks with a palette colour baked in are set through onScheme, which applies
 * them at once and registers them for later changes. The widgets returned belong to the parent
 * passed in.
 */
#include "app/window/KitBridge.h"

#include "app/kit/ActionStyle.h"
#include "app/kit/Provider.h"
#include "app/kit/ProviderIcon.h"
#include "app/kit/SchemeChange.h"
#include "app/kit/Spinner.h"
#include "app/kit/Symbols.h"
#include "app/kit/Theme.h"

#include <QPainter>
#include <QPushButton>

namespace quillbay::app {

namespace look {

QPixmap symbol(const QString& name, int pixelSize, const QColor& color) {
  return kit::Symbols::icon(name, color, pixelSize).pixmap(pixelSize, pixelSize);
}

QIcon symbolIcon(const QString& name, int pixelSize, const QColor& color) {
  return kit::Symbols::icon(name, color, pixelSize);
}

void paintServerIcon(QPainter* painter, const QRect& rect, const QString& summary) {
  kit::ProviderIcon::paint(*painter, QRectF(rect), kit::provider::server(summary));
}

QPushButton* actionButton(const QString& text, bool prominent, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  kit::ActionStyle::apply(button, prominent);
  return button;
}

QPushButton* primaryButton(const QString& text, const QString& symbolName, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  kit::primaryActionStyle(button);
  // The button is both the context and the captured pointer, so the refresh is bound to the life
  // of the object it touches.
  onScheme(button,
           [button, symbolName] { button->setIcon(kit::Symbols::icon(symbolName, kit::Color::onAction(), 14)); });
  return button;
}

QPushButton* linkButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  onScheme(button, [button] {
    // The colour goes into the style sheet as text, so the whole sheet is set again when the
    // scheme changes.
    button->setStyleSheet(QString("QPushButton { border: none; background: transparent; padding: 2px 4px; color: %1; }"
                                  "QPushButton:hover { text-decoration: underline; }")
                              .arg(kit::Color::actionInk().name()));
  });
  return button;
}

QWidget* spinner(QWidget* parent, int size) {
  // The size only chooses between two spinners: 10 and below give the mini one, 11 and above the
  // small one.
  return new kit::Spinner(size <= 10 ? kit::Spinner::Size::mini : kit::Spinner::Size::small, parent);
}

void onScheme(QWidget* context, std::function<void()> refresh) {
  // Must run before the function is moved away on the next line.
  refresh();
  kit::onSchemeChange(context, std::move(refresh));
}

}  // namespace look

}  // namespace quillbay::app

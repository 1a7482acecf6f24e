/*
 * Draws a capsule around a frameless line edit with a search button before it and a clear button
 * after it. Edits reach the owner as textEdited from the textChanged handler, unless quiet_ is
 * set, as it is while setText or Escape changes the text. The event filter on the edit handles
 * Escape and turns its focus events into a repaint and focusedChanged.
 */
#include "app/window/SearchField.h"

#include "app/window/KitBridge.h"

#include "app/kit/PlainButton.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>

namespace quillbay::app {

namespace {
constexpr int fieldHeight = 32;
constexpr int spacing = 7;
constexpr int innerPadding = 10;
constexpr qreal backgroundOpacity = 0.055;
constexpr qreal focusBorder = 1.5;

kit::PlainButton* plainButton(QWidget* parent) {
  auto* button = new kit::PlainButton(parent);
  // Clicking a button must not take the focus, or clearing the text would also end typing in the
  // edit.
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::ArrowCursor);
  button->setIconSize({16, 16});
  button->setFixedSize(18, 18);
  return button;
}
}  // namespace

SearchField::SearchField(QWidget* parent) : QWidget(parent) {
  setFixedHeight(fieldHeight);
  setAttribute(Qt::WA_Hover);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(innerPadding, 0, innerPadding, 0);
  row->setSpacing(spacing);

  search_ = plainButton(this);
  search_->setAccessibleName("Buscar");
  search_->setToolTip("Buscar (Ctrl+F)");
  connect(search_, &kit::PlainButton::clicked, this, [this] { setFocused(true); });

  edit_ = new QLineEdit(this);
  edit_->setFrame(false);
  edit_->setClearButtonEnabled(false);
  edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
  QFont font;
  font.setPixelSize(13);
  edit_->setFont(font);
  edit_->installEventFilter(this);
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Runs even when quiet, since the clear button depends on the text and not on who changed it.
    updateClear();
    if (!quiet_) emit textEdited(text);
  });

  clear_ = plainButton(this);
  clear_->setAccessibleName("Limpar busca");
  clear_->setToolTip("Limpar busca");
  // Not quiet, so the owner hears of the empty text through textChanged.
  connect(clear_, &kit::PlainButton::clicked, this, [this] { edit_->clear(); });

  look::onScheme(edit_, [this] {
    // The palette and icons store fixed colours and are rebuilt for each scheme; the capsule reads
    // its colours while painting, so update() is enough for it.
    QPalette colours = edit_->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, kit::Color::ink());
    colours.setColor(QPalette::PlaceholderText, kit::Color::muted());
    edit_->setPalette(colours);
    search_->setIcon(look::symbolIcon("magnifyingglass", 16, kit::Color::muted()));
    clear_->setIcon(look::symbolIcon("xmark.circle.fill", 16, kit::Color::muted()));
    update();
  });

  row->addWidget(search_);
  row->addWidget(edit_, 1);
  row->addWidget(clear_);
  updateClear();
}

QString SearchField::text() const { return edit_->text(); }

void SearchField::setText(const QString& text) {
  QScopedValueRollback quiet(quiet_, true);
  // QLineEdit::setText moves the cursor to the end and drops the undo history, so equal text is
  // left alone while the user types.
  if (edit_->text() != text) edit_->setText(text);
  updateClear();
}

void SearchField::setPlaceholder(const QString& text) {
  edit_->setPlaceholderText(text);
  edit_->setAccessibleName(text);
}

bool SearchField::isFocused() const { return edit_->hasFocus(); }

void SearchField::setFocused(bool focused) {
  if (focused == edit_->hasFocus()) return;
  if (focused) {
    edit_->setFocus(Qt::ShortcutFocusReason);
  } else {
    edit_->clearFocus();
  }
}

void SearchField::updateClear() { clear_->setVisible(!edit_->text().isEmpty()); }

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
          // Read before the clear, which would make it always false. With "abc" typed, Escape
          // empties the edit silently, gives up the focus, then emits textEdited once with an
          // empty string; with no text it only gives up the focus.
          const bool hadText = !edit_->text().isEmpty();
          {
            QScopedValueRollback quiet(quiet_, true);
            edit_->clear();
          }
          edit_->clearFocus();
          if (hadText) emit textEdited(QString());
          // Consumes the key, so neither the edit nor a parent widget acts on the same Escape.
          return true;
        }
        break;
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        // Repaints to add or remove the focus ring; the event itself still goes on to the edit.
        update();
        emit focusedChanged(event->type() == QEvent::FocusIn);
        break;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SearchField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF capsule = QRectF(rect());
  QPainterPath shape;
  // Half the height as radius makes the ends semicircles: 16 for a height of 32.
  shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
  painter.fillPath(shape, kit::withOpacity(kit::Color::ink(), backgroundOpacity));
  if (edit_->hasFocus()) {
    // A pen is centred on its path, so insetting by half its width, 0.75, keeps the whole 1.5
    // stroke inside the widget instead of clipping its outer half.
    const qreal inset = focusBorder / 2;
    const QRectF border = capsule.adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(kit::Color::actionInk(), focusBorder));
    painter.drawRoundedRect(border, border.height() / 2, border.height() / 2);
  }
}

}  // namespace quillbay::app

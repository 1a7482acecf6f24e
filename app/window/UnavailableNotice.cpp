/*
 * Lays out a centred notice of symbol, title, optional description and optional button. Texts are
 * fixed at construction, while recolour() applies everything that depends on the colour scheme.
 */
#include "app/window/UnavailableNotice.h"

#include "app/window/KitBridge.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillbay::app {

UnavailableNotice::UnavailableNotice(const QString& symbol, const QString& title, const QString& description,
                                     const QString& action, QWidget* parent)
    : QWidget(parent), symbolName_(symbol) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(26, 26, 26, 26);
  // This stretch and its twin after the column share the spare height equally, which keeps the
  // column in the middle.
  outer->addStretch(1);
  auto* column = new QVBoxLayout;
  column->setSpacing(8);
  outer->addLayout(column);
  outer->addStretch(1);

  symbol_ = new QLabel(this);
  symbol_->setAlignment(Qt::AlignCenter);
  column->addWidget(symbol_);
  column->addSpacing(4);

  title_ = new QLabel(title, this);
  title_->setAlignment(Qt::AlignCenter);
  QFont titleFont;
  titleFont.setPixelSize(17);
  titleFont.setWeight(QFont::Bold);
  title_->setFont(titleFont);
  column->addWidget(title_);

  description_ = new QLabel(description, this);
  description_->setAlignment(Qt::AlignCenter);
  description_->setWordWrap(true);
  // A fixed width makes the text wrap at the same place whatever the width of the notice; the
  // centring is then left to the alignment given to addWidget.
  description_->setFixedWidth(340);
  QFont body;
  body.setPixelSize(13);
  description_->setFont(body);
  // A hidden label takes no room in the layout, so an empty description leaves no gap.
  description_->setVisible(!description.isEmpty());
  column->addWidget(description_, 0, Qt::AlignHCenter);

  // With an empty action neither the button nor its extra spacing is created, so action_ must be
  // checked before use.
  if (!action.isEmpty()) {
    column->addSpacing(6);
    action_ = look::actionButton(action, false, this);
    column->addWidget(action_, 0, Qt::AlignHCenter);
    connect(action_, &QPushButton::clicked, this, &UnavailableNotice::triggered);
  }
  look::onScheme(this, [this] { recolour(); });
}

void UnavailableNotice::recolour() {
  symbol_->setPixmap(look::symbol(symbolName_, 40, kit::Color::muted()));
  // Starts from the notice's own palette so that the other roles stay as they are. setPalette
  // stores a copy, so the same object can be altered for the description after the title has
  // received it.
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, kit::Color::ink());
  title_->setPalette(colours);
  colours.setColor(QPalette::WindowText, kit::Color::muted());
  description_->setPalette(colours);
}

}  // namespace quillbay::app

/*
 * Builds the centred placeholder for a kind and plays its entrance. The constructor lays out the
 * texts from a per-kind table and passes each button's click on as a signal of the widget. Every
 * show restarts one animation from zero, whose values go through setEntrance to the opacity effect
 * and the layout's margins. Colours are left to recolour, which runs once during construction and
 * again after each change of the scheme.
 */
#include "app/window/KindEmptyState.h"

#include "app/kit/SpacedText.h"
#include "app/kit/TextTint.h"
#include "app/window/KitBridge.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quillbay::app {

using quillbay::Kind;

namespace {

constexpr int padding = 26;
constexpr int rise = 8;

struct KindTexts {
  const char* symbol;
  const char* title;
  const char* sentence;
  const char* add;
};

KindTexts textsFor(Kind kind) {
  switch (kind) {
    case Kind::memories:
      return {"note.text", "Memórias", "Registre uma decisão ou preferência em Markdown para os agentes consultarem.",
              "Nova memória"};
    case Kind::skills:
      return {"square.stack.3d.up", "Skills",
              "Escolha uma skill no catálogo ou importe várias de um repositório do GitHub.", "Adicionar skills"};
    case Kind::mcps:
      return {"powerplug", "Servidores MCP",
              "Explore o catálogo ou cole um comando, uma URL ou um repositório do GitHub.", "Adicionar MCP"};
  }
  // Reached only by a value outside the three cases, so that the pointers are valid even then.
  return {"note.text", "Memórias", "", "Nova memória"};
}

}  // namespace

KindEmptyState::KindEmptyState(Kind kind, bool reduced, QWidget* parent)
    : QWidget(parent), kind_(kind), reduced_(reduced) {
  const KindTexts texts = textsFor(kind);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // This stretch and its equal below the content keep it centred vertically.
  outer->addStretch(1);
  content_ = new QWidget(this);
  outer->addWidget(content_, 0, Qt::AlignHCenter);
  outer->addStretch(1);

  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(16);

  symbol_ = new QLabel(content_);
  symbol_->setAlignment(Qt::AlignCenter);
  column->addWidget(symbol_);

  title_ = new QLabel(texts.title, content_);
  title_->setAlignment(Qt::AlignCenter);
  QFont titleFont;
  titleFont.setPixelSize(22);
  titleFont.setWeight(QFont::DemiBold);
  title_->setFont(titleFont);
  column->addWidget(title_);

  // Line spacing 4 over the 14-pixel text.
  sentence_ = new kit::SpacedText(QString::fromUtf8(texts.sentence), 4, content_);
  sentence_->setFixedWidth(340);
  QFont sentenceFont;
  sentenceFont.setPixelSize(14);
  sentence_->setFont(sentenceFont);
  // The height follows from the wrapping, so the width and the font must both be set before it is
  // asked for.
  sentence_->setFixedHeight(sentence_->heightForWidth(340));
  column->addWidget(sentence_, 0, Qt::AlignHCenter);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch(1);
  add_ = look::primaryButton(texts.add, "plus", content_);
  import_ = look::actionButton("Importar…", false, content_);
  // The primary button must exist by now: its height is the least height of its neighbour, so the
  // two line up.
  import_->setMinimumHeight(add_->sizeHint().height());
  buttons->addWidget(add_);
  buttons->addWidget(import_);
  buttons->addStretch(1);
  column->addLayout(buttons);
  connect(add_, &QPushButton::clicked, this, &KindEmptyState::addRequested);
  connect(import_, &QPushButton::clicked, this, &KindEmptyState::importRequested);

  if (kind != Kind::memories) {
    create_ = look::linkButton("Criar manualmente…", content_);
    column->addWidget(create_, 0, Qt::AlignHCenter);
    connect(create_, &QPushButton::clicked, this, &KindEmptyState::createRequested);
  }
  agents_ = look::linkButton("Configurar Claude Code e Codex", content_);
  column->addWidget(agents_, 0, Qt::AlignHCenter);
  connect(agents_, &QPushButton::clicked, this, &KindEmptyState::agentsRequested);

  auto* fade = new QGraphicsOpacityEffect(content_);
  fade->setOpacity(1);
  // At rest the effect is off, so the content is painted directly instead of through an offscreen
  // image. The content owns the effect from the next line on.
  fade->setEnabled(false);
  content_->setGraphicsEffect(fade);
  entrance_ = new QVariantAnimation(this);
  entrance_->setStartValue(0.0);
  entrance_->setEndValue(1.0);
  entrance_->setDuration(200);
  entrance_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(entrance_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setEntrance(v.toReal()); });
  connect(entrance_, &QVariantAnimation::finished, this, [fade] { fade->setEnabled(false); });
  // This runs recolour at once, so it has to come after the symbol, title and sentence are
  // created.
  look::onScheme(this, [this] { recolour(); });
}

void KindEmptyState::setLoading(bool loading) { import_->setEnabled(!loading); }

// Takes a progress from 0 to 1; at 1 the effect is switched off and the margins are even again.
void KindEmptyState::setEntrance(qreal progress) {
  auto* fade = static_cast<QGraphicsOpacityEffect*>(content_->graphicsEffect());
  fade->setEnabled(progress < 1.0);
  fade->setOpacity(progress);
  const int offset = reduced_ ? 0 : qRound(rise * (1.0 - progress));
  // What the top margin gains the bottom one loses, so the content keeps its height and only its
  // place moves. At 0 the offset is 8 and the margins are 34 and 18; halfway they are 30 and 22;
  // at 1 both are 26.
  content_->layout()->setContentsMargins(padding, padding + offset, padding, padding - offset);
}

void KindEmptyState::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A fade still running is stopped first, and the content is put at zero before the start, so
  // that it is not painted at full opacity for a moment.
  entrance_->stop();
  setEntrance(0.0);
  entrance_->start();
}

void KindEmptyState::recolour() {
  // The pixmap has its colour baked in, so a new scheme needs a new one.
  symbol_->setPixmap(look::symbol(textsFor(kind_).symbol, 36, kit::Color::actionInk()));
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, kit::Color::ink());
  title_->setPalette(colours);
  kit::setTextColour(sentence_, kit::Color::muted());
}

}  // namespace quillbay::app

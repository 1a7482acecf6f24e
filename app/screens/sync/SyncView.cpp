#include "app/screens/sync/SyncView.h"

#include "app/kit/ProgressLine.h"
#include "app/kit/Switch.h"
#include "app/kit/Text.h"
#include "app/kit/ToneLabel.h"

#include "app/kit/ActionStyle.h"
#include "app/kit/Notice.h"
#include "app/kit/Palette.h"
#include "app/kit/Surface.h"
#include "app/kit/TextStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillbay::app {

SyncConfirmation::SyncConfirmation(const QString& remote, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("syncConfirmation"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(QStringLiteral("Sincronização"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 16);
  layout->setSpacing(10);
  auto* title = new kit::ToneLabel(SyncPageState::confirmationTitle);
  title->setFont(kit::textFont(kit::TextStyle::headline));
  title->setWordWrap(true);
  layout->addWidget(title);
  // The address exactly as typed: plain text, never markup.
  message_ = new kit::ToneLabel(remote, kit::ToneLabel::Tone::muted);
  message_->setObjectName(QStringLiteral("confirmationMessage"));
  message_->setFont(kit::textFont(kit::TextStyle::body));
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(message_);
  layout->addSpacing(6);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  // The synchronisation may bring deletions: Return cancels, only a click on the button syncs.
  cancel_ = new QPushButton(QStringLiteral("Cancelar"));
  kit::ActionStyle::apply(cancel_, true);
  cancel_->setDefault(true);
  sync_ = new QPushButton(QStringLiteral("Sincronizar agora"));
  kit::ActionStyle::apply(sync_, false);
  // The safe choice last, where the window's other alerts put it.
  buttons->addWidget(sync_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(sync_, &QPushButton::clicked, this, &QDialog::accept);
  setFixedWidth(380);
}

QString SyncConfirmation::message() const { return message_->text(); }

namespace {

kit::RaisedSurface* card(QVBoxLayout*& layout, int spacing) {
  auto* surface = new kit::RaisedSurface(12);
  layout = new QVBoxLayout(surface);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(spacing);
  return surface;
}

}  // namespace

SyncView::SyncView(Library library, std::optional<QDateTime> lastChecked, std::optional<QString> issue, bool busy,
                   SyncPageState::Services services, QWidget* parent)
    : QWidget(parent),
      state_(new SyncPageState(std::move(library), std::move(lastChecked), std::move(issue), services, this)) {
  state_->setBusy(busy);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->viewport()->setAutoFillBackground(false);
  page->addWidget(scroll);

  stack_ = new QWidget;
  stack_->setObjectName(QStringLiteral("syncContent"));
  auto* stack = new QVBoxLayout(stack_);
  // The cards' shadow margins (5) bring their edges in line with the texts, which are inset by as much.
  const QMargins shadow = kit::RaisedSurface::shadowMargins();
  stack->setContentsMargins(24 - shadow.left(), 20, 24 - shadow.right(), 24);
  stack->setSpacing(18);
  scroll->setWidget(stack_);

  auto* title = new kit::ToneLabel(QStringLiteral("Repositório Git"));
  title->setFont(kit::textFont(kit::TextStyle::title2, QFont::DemiBold));
  title->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
  stack->addWidget(title);
  auto* intro = new kit::ToneLabel;
  intro->setFont(kit::textFont(kit::TextStyle::body));
  intro->setSpacedText(QStringLiteral("Use um repositório privado exclusivo da biblioteca. Configure o mesmo endereço "
                                      "no computador e no servidor."),
                       3);
  intro->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
  stack->addWidget(intro);

  QVBoxLayout* remoteLayout = nullptr;
  stack->addWidget(card(remoteLayout, 10));
  auto* remoteTitle = new kit::ToneLabel(QStringLiteral("Repositório remoto"));
  remoteTitle->setFont(kit::textFont(kit::TextStyle::headline));
  remoteLayout->addWidget(remoteTitle);
  remote_ = new QLineEdit;
  remote_->setObjectName(QStringLiteral("remoteField"));
  remote_->setPlaceholderText(QStringLiteral("git@github.com:voce/biblioteca.git"));
  remote_->setFont(kit::monospaced(kit::TextStyle::body));
  remote_->setAccessibleName(QStringLiteral("Repositório remoto"));
  remote_->setClearButtonEnabled(false);
  remote_->setMinimumHeight(30);
  remote_->setTextMargins(6, 0, 6, 0);
  remoteLayout->addWidget(remote_);
  // Typed or set through assistive technology alike; the panel's own refresh brings back the state's text.
  connect(remote_, &QLineEdit::textChanged, state_, [this](const QString& text) {
    if (text != state_->remote()) state_->setRemote(text);
  });
  auto* remoteHint = new kit::ToneLabel(
      QStringLiteral("Requer Git e acesso já autorizado. Não inclua credenciais na URL."), kit::ToneLabel::Tone::muted);
  remoteHint->setFont(kit::textFont(kit::TextStyle::callout));
  remoteHint->setWordWrap(true);
  remoteLayout->addWidget(remoteHint);

  QVBoxLayout* automaticLayout = nullptr;
  stack->addWidget(card(automaticLayout, 8));
  automatic_ = new kit::Switch(QStringLiteral("Sincronizar automaticamente"), kit::Switch::Size::regular,
                               kit::Switch::Look::raised);
  automatic_->setObjectName(QStringLiteral("automaticSwitch"));
  automatic_->setFont(kit::textFont(kit::TextStyle::headline));
  // A click and the accessible toggle both come as toggled; the refresh's own setChecked matches the setting.
  connect(automatic_, &QAbstractButton::toggled, state_, [this](bool on) {
    if (on != state_->automaticSync()) state_->setAutomaticSync(on);
  });
  automaticLayout->addWidget(automatic_);
  explanation_ = new kit::ToneLabel(QString(), kit::ToneLabel::Tone::muted);
  explanation_->setObjectName(QStringLiteral("automaticExplanation"));
  explanation_->setFont(kit::textFont(kit::TextStyle::body));
  automaticLayout->addWidget(explanation_);
  lastChecked_ = new kit::ToneLabel(QString(), kit::ToneLabel::Tone::connected);
  lastChecked_->setObjectName(QStringLiteral("lastChecked"));
  lastChecked_->setFont(kit::textFont(kit::TextStyle::callout));
  automaticLayout->addWidget(lastChecked_);
  auto* review = new kit::ToneLabel(QStringLiteral("Revise novas skills e servidores em Agentes antes de ativá-los."));
  review->setFont(kit::textFont(kit::TextStyle::callout));
  review->setWordWrap(true);
  automaticLayout->addWidget(review);

  notice_ = new kit::Notice(QString(), false);
  notice_->setObjectName(QStringLiteral("notice"));
  auto* noticeRow = new QVBoxLayout;
  noticeRow->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
  noticeRow->addWidget(notice_);
  stack->addLayout(noticeRow);

  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
  actions->setSpacing(10);
  progress_ = new kit::ProgressLine(QStringLiteral("Sincronizando…"));
  progress_->setObjectName(QStringLiteral("progress"));
  actions->addWidget(progress_, 0, Qt::AlignVCenter);
  actions->addStretch(1);
  review_ = new QPushButton(QStringLiteral("Revisar sincronização…"));
  review_->setObjectName(QStringLiteral("reviewButton"));
  kit::primaryActionStyle(review_);
  connect(review_, &QPushButton::clicked, this, &SyncView::review);
  actions->addWidget(review_, 0, Qt::AlignVCenter);
  stack->addLayout(actions);
  stack->addStretch(1);

  connect(state_, &SyncPageState::changed, this, &SyncView::refresh);
  connect(state_, &SyncPageState::busyChanged, this, &SyncView::busyChanged);
  connect(state_, &SyncPageState::didSync, this, &SyncView::didSync);
  refresh();
}

void SyncView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) state_->appear();
}

void SyncView::review() {
  if (state_->busy() || !state_->canReview() || confirmation_) return;
  confirmation_ = new SyncConfirmation(state_->remote(), this);
  connect(confirmation_, &QDialog::finished, this, [this](int result) {
    confirmation_->deleteLater();
    confirmation_ = nullptr;
    if (result == QDialog::Accepted) state_->sync();
  });
  confirmation_->open();
}

void SyncView::refresh() {
  stack_->setEnabled(!state_->busy());
  if (remote_->text() != state_->remote()) remote_->setText(state_->remote());
  automatic_->setChecked(state_->automaticSync());
  explanation_->setSpacedText(state_->automaticExplanation(), 3);
  const std::optional<QString> line = state_->lastCheckedLine();
  lastChecked_->setVisible(line.has_value());
  if (line) lastChecked_->setText(*line);
  notice_->setVisible(state_->message().has_value());
  if (state_->message()) {
    notice_->setText(*state_->message());
    notice_->setSuccess(state_->success());
  }
  progress_->setVisible(state_->busy());
  review_->setEnabled(state_->canReview());
}

}  // namespace quillbay::app

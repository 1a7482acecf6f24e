#include "app/screens/logins/DirectLogins.h"

#include "app/kit/ProgressLine.h"
#include "app/kit/Text.h"
#include "app/kit/ToneLabel.h"
#include "app/screens/logins/DirectLoginsState.h"
#include "app/screens/logins/LoginRow.h"
#include "app/screens/logins/LoginWidgets.h"

#include "app/kit/Notice.h"
#include "app/kit/Palette.h"
#include "app/kit/PlainButton.h"
#include "app/kit/Surface.h"
#include "app/kit/Symbols.h"
#include "app/kit/TextStyle.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillbay::app {

// The group's label with a chevron that turns down while it is open.
class DisclosureButton : public QPushButton {
public:
  explicit DisclosureButton(const QString& text, QWidget* parent = nullptr) : QPushButton(text, parent) {
    setCheckable(true);
    setFlat(true);
    setFont(kit::textFont(kit::TextStyle::headline));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    QFontMetrics metrics(font());
    return QSize(chevron + 6 + metrics.horizontalAdvance(text()), std::max(metrics.height(), chevron) + 4);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF mark(0, (height() - chevron) / 2.0, chevron, chevron);
    painter.save();
    painter.translate(mark.center());
    if (isChecked()) painter.rotate(90);
    painter.translate(-mark.center());
    kit::Symbols::paint(painter, mark, QStringLiteral("chevron.right"), kit::Color::muted(), chevron);
    painter.restore();
    painter.setPen(kit::Color::ink());
    painter.setFont(font());
    painter.drawText(rect().adjusted(chevron + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
  }

private:
  static constexpr int chevron = 18;
};

// A server of the group: the agent's own login state and the button that starts it through the tool.
class DirectRow : public LoginRow {
public:
  DirectRow(DirectLoginsState& state, const Item& server, QWidget* parent) : LoginRow(server, parent), state_(state) {
    connect(button(), &QPushButton::clicked, this, [this] {
      if (state_.action(this->server()).kind == DirectLoginsState::Action::Kind::adjust)
        emit state_.configure(state_.agent());
      else state_.login(this->server());
    });
  }

  // The flag comes from the caller, which reads it once for all rows. While it is set the row
  // can't be used, but its status is still updated.
  void refresh(bool working) {
    setEnabled(!working);
    setStatus(state_.statusLine(server()), state_.statusAuthenticated(server()));
    DirectLoginsState::Action action = state_.action(server());
    using Kind = DirectLoginsState::Action::Kind;
    showAction(action.kind == Kind::progress, action.kind == Kind::adjust || action.kind == Kind::login, action.title,
               action.prominent, action.help);
  }

private:
  DirectLoginsState& state_;
};

DirectLogins::DirectLogins(DirectLoginsState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("direct-") + (state.agent() == Agent::claude ? "claude" : "codex"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new kit::RaisedSurface(12);
  outer->addWidget(card);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);

  disclosure_ = new DisclosureButton(state.label());
  disclosure_->setObjectName(QStringLiteral("disclosure"));
  connect(disclosure_, &QPushButton::toggled, this, [this](bool open) { state_.setExpanded(open); });
  layout->addWidget(disclosure_);

  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("groupContent"));
  auto* stack = new QVBoxLayout(content_);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);
  auto* explanation =
      new kit::ToneLabel(QStringLiteral("Estes logins pertencem ao agente. Para compartilhar, ative o "
                                        "gateway e aplique. Servidores próprios do agente continuam diretos."),
                         kit::ToneLabel::Tone::muted);
  explanation->setFont(kit::textFont(kit::TextStyle::body));
  explanation->setWordWrap(true);
  stack->addWidget(explanation);
  auto* gateway = new kit::PlainButton(QStringLiteral("Configurar gateway…"));
  gateway->setObjectName(QStringLiteral("configureGateway"));
  connect(gateway, &QAbstractButton::clicked, this, [this] { emit state_.configure(state_.agent()); });
  stack->addWidget(gateway, 0, Qt::AlignLeft);
  problem_ = new kit::Notice(QString(), false);
  problem_->setObjectName(QStringLiteral("problemNotice"));
  stack->addWidget(problem_);
  message_ = new kit::Notice(QString(), true);
  message_->setObjectName(QStringLiteral("messageNotice"));
  stack->addWidget(message_);
  for (const Item& server : state.servers()) {
    auto* row = new DirectRow(state, server, content_);
    stack->addWidget(row);
    rows_.push_back(row);
  }
  layout->addWidget(content_);

  connect(&state, &DirectLoginsState::changed, this, &DirectLogins::refresh);
  refresh();
}

void DirectLogins::refresh() {
  const bool working = state_.working();
  disclosure_->setChecked(state_.expanded());
  // Closing hides everything but the disclosure button; the rows are kept and still refreshed.
  content_->setVisible(state_.expanded());
  problem_->setVisible(state_.problem().has_value());
  if (state_.problem()) problem_->setText(*state_.problem());
  message_->setVisible(state_.message().has_value());
  if (state_.message()) message_->setText(*state_.message());
  for (DirectRow* row : rows_) row->refresh(working);
}

}  // namespace quillbay::app

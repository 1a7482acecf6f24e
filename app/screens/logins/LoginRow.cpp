#include "app/screens/logins/LoginRow.h"

#include "app/kit/ProgressLine.h"
#include "app/kit/Text.h"
#include "app/kit/ToneLabel.h"
#include "app/screens/logins/LoginWidgets.h"

#include "app/kit/ActionStyle.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/Palette.h"
#include "app/kit/Provider.h"
#include "app/kit/ProviderIcon.h"
#include "app/kit/Spinner.h"
#include "app/kit/TextTint.h"
#include "app/support/Strings.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillbay::app {

LoginRow::LoginRow(const Item& server, QWidget* parent) : QWidget(parent), server_(server) {
  setObjectName(qt(server.id()));
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(18, 18, 18, 18);
  row_->setSpacing(14);

  icon_ = new kit::ProviderIcon(kit::provider::server(qt(server.summary)), 40);
  row_->addWidget(icon_, 0, Qt::AlignVCenter);

  column_ = new QVBoxLayout;
  column_->setSpacing(5);
  name_ = new kit::ToneLabel(qt(server.name));
  name_->setFont(kit::textFont(kit::TextStyle::headline));
  column_->addWidget(name_);
  summary_ = new kit::ElidedLabel(qt(server.summary), Qt::ElideMiddle);
  kit::tintText(summary_, &kit::Color::muted);
  summary_->setFont(kit::monospaced(kit::TextStyle::caption));
  column_->addWidget(summary_);
  status_ = new kit::ToneLabel(QString(), kit::ToneLabel::Tone::muted);
  status_->setObjectName(QStringLiteral("status"));
  status_->setFont(kit::textFont(kit::TextStyle::callout));
  status_->setWordWrap(true);
  column_->addWidget(status_);
  row_->addLayout(column_, 1);

  spinner_ = new kit::Spinner(kit::Spinner::Size::small);
  spinner_->setObjectName(QStringLiteral("progress"));
  row_->addWidget(spinner_, 0, Qt::AlignVCenter);
  button_ = new QPushButton;
  button_->setObjectName(QStringLiteral("action"));
  kit::ActionStyle::apply(button_, false);
  row_->addWidget(button_, 0, Qt::AlignVCenter);
  spinner_->hide();
  button_->hide();
}

void LoginRow::setServer(const Item& server) {
  server_ = server;
  name_->setText(qt(server.name));
  summary_->setText(qt(server.summary));
  icon_->setProvider(kit::provider::server(qt(server.summary)));
}

QString LoginRow::statusText() const { return status_->text(); }
bool LoginRow::progressShown() const { return !spinner_->isHidden(); }

kit::ToneLabel* LoginRow::addDetail(kit::TextStyle style) {
  auto* label = new kit::ToneLabel(QString(), kit::ToneLabel::Tone::ink);
  label->setFont(kit::textFont(style));
  label->setWordWrap(true);
  column_->insertWidget(column_->indexOf(status_), label);
  return label;
}

void LoginRow::addTrailing(QWidget* widget) { row_->addWidget(widget, 0, Qt::AlignVCenter); }

void LoginRow::setStatus(const QString& text, bool connected) {
  connected_ = connected;
  status_->setText(text);
  status_->setTone(connected ? kit::ToneLabel::Tone::connected : kit::ToneLabel::Tone::muted);
}

void LoginRow::showAction(bool progress, bool button, const QString& title, bool prominent, const QString& help) {
  spinner_->setVisible(progress);
  button_->setVisible(button);
  if (!button) return;
  if (button_->text() != title || kit::ActionStyle::isProminent(button_) != prominent) {
    button_->setText(title);
    kit::ActionStyle::apply(button_, prominent);
  }
  button_->setToolTip(help);
  // "Ajustar acesso…" stays without the symbol of the login buttons.
  kit::ActionStyle::setSymbol(button_, title == QStringLiteral("Ajustar acesso…") ? QString()
                                                                                  : QStringLiteral("arrow.up.right"));
}

}  // namespace quillbay::app

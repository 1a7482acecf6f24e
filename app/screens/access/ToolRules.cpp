/*
 * Shows the tools blocked on one server in a collapsible group, with a field to block another and
 * a button on each row to allow it again. The group holds its own copy of the map for all servers:
 * a click edits that copy, redraws and then announces the whole map. Maps from outside come in
 * through setDenied(), which redraws without a signal, so an update cannot echo back.
 */
#include "app/screens/access/ToolRules.h"
#include "app/kit/PlainText.h"

#include "app/kit/Kit.h"
#include "app/kit/Retire.h"
#include "app/kit/Text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillbay::app {

using namespace accessRules;

ToolRules::ToolRules(std::string server, Denied denied, QWidget* parent)
    : QWidget(parent), server_(std::move(server)), denied_(std::move(denied)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  disclosure_ = new QToolButton;
  disclosure_->setCheckable(true);
  disclosure_->setAutoRaise(true);
  disclosure_->setArrowType(Qt::RightArrow);
  disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  disclosure_->setStyleSheet(
      QString("QToolButton { color: %1; border: none; padding: 2px 0; }").arg(kit::Color::actionInk().name()));
  disclosure_->setFont(kit::textFont(kit::TextStyle::body));
  column->addWidget(disclosure_, 0, Qt::AlignLeft);

  content_ = new QWidget;
  auto* inside = new QVBoxLayout(content_);
  inside->setContentsMargins(20, 6, 0, 0);
  inside->setSpacing(8);
  tools_ = new QVBoxLayout;
  tools_->setSpacing(8);
  inside->addLayout(tools_);

  auto* entry = new QHBoxLayout;
  name_ = new QLineEdit;
  name_->setPlaceholderText("Nome exato da ferramenta");
  name_->setAccessibleName("Nome exato da ferramenta");
  entry->addWidget(name_, 1);
  block_ = new QPushButton("Bloquear");
  kit::ActionStyle::apply(block_);
  entry->addWidget(block_);
  inside->addLayout(entry);

  // Uses the member because the parameter of nearly the same name has been moved from.
  auto* hint = new QLabel(toolHint(server_));
  hint->setFont(kit::textFont(kit::TextStyle::caption));
  hint->setStyleSheet(QString("color: %1;").arg(kit::Color::muted().name()));
  inside->addWidget(hint);
  content_->setVisible(false);
  column->addWidget(content_);

  // The button's checked state is the only record of being open; render() leaves it alone, so an
  // edit does not collapse the group.
  connect(disclosure_, &QToolButton::toggled, this, [this](bool open) {
    disclosure_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    content_->setVisible(open);
  });
  connect(name_, &QLineEdit::textChanged, this, [this] { render(); });
  connect(block_, &QPushButton::clicked, this, [this] {
    std::string name = name_->text().toStdString();
    // The button is disabled for such names too, but block() appends without checking, so the rule
    // is applied again here.
    if (!canBlock(denied_, server_, name)) return;
    Denied edited = denied_;
    block(edited, server_, name);
    // Clearing fires textChanged and so a render() with the old map; the new row appears with the
    // second render(), after denied_ is replaced.
    name_->clear();
    denied_ = edited;
    render();
    // Sent last, when denied_ already has the edit: the same map returning through setDenied()
    // compares equal and stops there.
    emit deniedChanged(edited);
  });
  render();
}

bool ToolRules::expanded() const { return disclosure_->isChecked(); }

void ToolRules::setDenied(const Denied& denied) {
  if (denied_ == denied) return;
  denied_ = denied;
  render();
}

void ToolRules::render() {
  disclosure_->setText(kit::plainMenuText(toolRulesTitle(denied_, server_)));
  // Depends on both the text and the map, so it is worked out on each keystroke and each new map:
  // a typed name that becomes blocked elsewhere turns the button off.
  block_->setEnabled(canBlock(denied_, server_, name_->text().toStdString()));
  while (QLayoutItem* item = tools_->takeAt(0)) {
    kit::retire(item->widget());
    delete item;
  }
  for (const std::string& tool : shownTools(denied_, server_)) {
    auto* row = new QWidget;
    row->setObjectName(QString::fromStdString(tool));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* name = kit::plainLabel(QString::fromStdString(tool));
    name->setFont(kit::monospaced(kit::TextStyle::body));
    line->addWidget(name);
    line->addStretch();
    auto* allowButton = new QPushButton("Permitir");
    allowButton->setFlat(true);
    allowButton->setCursor(Qt::PointingHandCursor);
    allowButton->setStyleSheet(QString("QPushButton { color: %1; border: none; }").arg(kit::Color::actionInk().name()));
    // Captures the tool by value, as the list being looped over is temporary. With {x, y, x}
    // stored there are two rows under a count of 3; one click on x removes both copies and leaves
    // {y} and a count of 1.
    connect(allowButton, &QPushButton::clicked, this, [this, tool] {
      Denied edited = denied_;
      allow(edited, server_, tool);
      denied_ = edited;
      render();
      emit deniedChanged(edited);
    });
    line->addWidget(allowButton);
    tools_->addWidget(row);
  }
}

}  // namespace quillbay::app

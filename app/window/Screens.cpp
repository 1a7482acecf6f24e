#include "window/Screens.h"

#include "kit/Palette.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const char* const placeholderText = "Esta tela ainda não está disponível.";
}

QWidget* screenPlaceholder(QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(placeholderText), parent);
  label->setObjectName("screenPlaceholder");
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QFont font;
  font.setPixelSize(13);
  label->setFont(font);
  QPalette colours = label->palette();
  colours.setColor(QPalette::WindowText, Color::muted());
  label->setPalette(colours);
  return label;
}

QDialog* placeholderSheet(QWidget* parent) {
  auto* sheet = new QDialog(parent);
  sheet->setWindowModality(Qt::WindowModal);
  sheet->resize(520, 240);
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(24, 24, 24, 18);
  column->addWidget(screenPlaceholder(sheet), 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, sheet);
  QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
  column->addWidget(buttons);
  return sheet;
}

QWidget* AppScreens::itemPage(const ItemPageInputs&, QWidget* parent) { return screenPlaceholder(parent); }

bool AppScreens::updateItemPage(QWidget*, const ItemPageInputs&) {
  // The placeholder shows nothing of the item: any copy will do.
  return true;
}

QDialog* AppScreens::editor(const EditorInputs&, QWidget* parent) { return placeholderSheet(parent); }

QDialog* AppScreens::marketplace(const MarketplaceInputs&, QWidget* parent) { return placeholderSheet(parent); }

QWidget* AppScreens::usage(const UsageInputs&, QWidget* parent) { return screenPlaceholder(parent); }

QWidget* AppScreens::authentication(const AuthenticationInputs&, QWidget* parent) { return screenPlaceholder(parent); }

QWidget* AppScreens::agents(const AgentInputs&, QWidget* parent) { return screenPlaceholder(parent); }

QWidget* AppScreens::sync(const SyncInputs&, QWidget* parent) { return screenPlaceholder(parent); }

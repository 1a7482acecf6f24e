#pragma once

#include "core/store/Kind.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace quillbay::app {

namespace kit {
class SpacedText;
}  // namespace kit

// What the detail column shows when a kind holds no item at all: the kind's symbol, title and
// sentence, "Nova memória" / "Adicionar skills" / "Adicionar MCP" and "Importar…", for skills and
// servers "Criar manualmente…", and "Configurar Claude Code e Codex". It enters with a short fade
// and an 8-pixel rise (the fade alone under reduce motion).
class KindEmptyState : public QWidget {
  Q_OBJECT
public:
  KindEmptyState(quillbay::Kind kind, bool reduced, QWidget* parent = nullptr);

  void setLoading(bool loading);  // "Importar…" waits for the reload

  QPushButton* addButton() const { return add_; }
  QPushButton* importButton() const { return import_; }
  QPushButton* createButton() const { return create_; }  // null for memories
  QPushButton* agentsButton() const { return agents_; }
  QLabel* titleLabel() const { return title_; }
  kit::SpacedText* sentence() const { return sentence_; }

signals:
  void addRequested();
  void importRequested();
  void createRequested();
  void agentsRequested();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void recolour();
  void setEntrance(qreal progress);

  quillbay::Kind kind_;
  bool reduced_;
  QWidget* content_;
  QLabel* symbol_;
  QLabel* title_;
  kit::SpacedText* sentence_;
  QPushButton* add_;
  QPushButton* import_;
  QPushButton* create_ = nullptr;
  QPushButton* agents_;
  QVariantAnimation* entrance_;
};

}  // namespace quillbay::app

/*
 * Implements Screens by copying the inputs of each call into a public field and returning an empty
 * widget or dialog created under the given parent. Item pages accumulate in a list, while the
 * other screens keep just their latest inputs.
 */
#pragma once

// A seam that records what the window hands each screen and returns bare stand-ins, so tests can
// play the screens' side: call the callbacks and bindings as a screen would.
#include "app/window/Screens.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace quillbay::app {

class RecordingScreens : public Screens {
public:
  std::vector<ItemPageInputs> itemPages;  // one per page built
  int updates = 0;
  // The answer updateItemPage gives; a test sets it to choose whether an update is accepted in
  // place.
  bool takesUpdates = false;
  std::optional<EditorInputs> editorInputs;
  std::optional<MarketplaceInputs> marketplaceInputs;
  std::optional<UsageInputs> usageInputs;
  std::optional<AuthenticationInputs> authenticationInputs;
  std::optional<AgentInputs> agentInputs;
  std::optional<SyncInputs> syncInputs;
  // QPointer turns null when the widget is deleted, so a test can check that it is gone without a
  // dangling pointer. The editor and the marketplace share this one; the latest replaces the
  // earlier.
  QPointer<QDialog> sheet;
  QPointer<QWidget> page;

  QWidget* itemPage(const ItemPageInputs& inputs, QWidget* parent) override {
    itemPages.push_back(inputs);
    return stand(parent, "item");
  }
  bool updateItemPage(QWidget*, const ItemPageInputs& inputs) override {
    // Counts refused updates too.
    ++updates;
    // Replaces the last entry, so the list still has one per page built. It needs an earlier
    // itemPage call, as back() on an empty vector is undefined.
    if (takesUpdates) itemPages.back() = inputs;
    return takesUpdates;
  }
  QDialog* editor(const EditorInputs& inputs, QWidget* parent) override {
    editorInputs = inputs;
    return dialog(parent);
  }
  QDialog* marketplace(const MarketplaceInputs& inputs, QWidget* parent) override {
    marketplaceInputs = inputs;
    return dialog(parent);
  }
  QWidget* usage(const UsageInputs& inputs, QWidget* parent) override {
    usageInputs = inputs;
    return page = stand(parent, "usage");
  }
  QWidget* authentication(const AuthenticationInputs& inputs, QWidget* parent) override {
    authenticationInputs = inputs;
    return page = stand(parent, "authentication");
  }
  QWidget* agents(const AgentInputs& inputs, QWidget* parent) override {
    agentInputs = inputs;
    return page = stand(parent, "agents");
  }
  QWidget* sync(const SyncInputs& inputs, QWidget* parent) override {
    syncInputs = inputs;
    return page = stand(parent, "sync");
  }

private:
  static QWidget* stand(QWidget* parent, const char* name) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    return widget;
  }
  QDialog* dialog(QWidget* parent) {
    sheet = new QDialog(parent);
    return sheet;
  }
};

}  // namespace quillbay::app

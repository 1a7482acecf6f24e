#pragma once

#include "core/store/Item.h"

#include <QWidget>

#include "app/kit/TextStyle.h"

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace quillbay::app {

namespace kit {
class ElidedLabel;
class ProviderIcon;
class Spinner;
class ToneLabel;
}  // namespace kit

// The layout every server row of the logins page shares: the provider icon (40), the name, the address
// on one line cut in the middle, details, the status line, then the action (a progress indicator or a
// button) and whatever else the row adds at its trailing edge. 14 between its parts, 18 inset.
class LoginRow : public QWidget {
  Q_OBJECT
public:
  LoginRow(const quillbay::Item& server, QWidget* parent);

  const quillbay::Item& server() const { return server_; }
  void setServer(const quillbay::Item& server);

  QString statusText() const;
  bool statusConnected() const { return connected_; }
  QPushButton* button() const { return button_; }
  bool progressShown() const;

protected:
  // A line between the address and the status, in `style`.
  kit::ToneLabel* addDetail(kit::TextStyle style);
  void addTrailing(QWidget* widget);
  void setStatus(const QString& text, bool connected);
  void showAction(bool progress, bool button, const QString& title, bool prominent, const QString& help = {});

private:
  quillbay::Item server_;
  kit::ProviderIcon* icon_;
  kit::ToneLabel* name_;
  kit::ElidedLabel* summary_;
  QVBoxLayout* column_;
  kit::ToneLabel* status_;
  kit::Spinner* spinner_;
  QPushButton* button_;
  QHBoxLayout* row_;
  bool connected_ = false;
};

}  // namespace quillbay::app

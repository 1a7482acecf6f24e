#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace quillbay::app {

// The user's settings (organisation and application "Quillbay"), with a signal on every change so
// screens that show a setting follow it. One instance per process; tests point XDG_CONFIG_HOME at a
// private folder before creating it.
class Settings : public QObject {
  Q_OBJECT
public:
  explicit Settings(QObject* parent = nullptr);

  QVariant value(const QString& key, const QVariant& fallback = {}) const;
  QString text(const QString& key, const QString& fallback = {}) const;
  bool flag(const QString& key, bool fallback = false) const;

  // Writes and emits changed(key) only when the stored value differs.
  void setValue(const QString& key, const QVariant& value);
  void remove(const QString& key);

signals:
  void changed(const QString& key);

private:
  QSettings store_;
};

}  // namespace quillbay::app

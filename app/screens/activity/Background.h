#pragma once

// Runs core work off the main thread and hands its outcome back on the main thread, to `owner`
// only: when the owner is gone the result is dropped (the work itself runs to its end).
// Stand-in for the shared task runner until it is on main.
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

template <typename T>
struct Outcome {
  std::optional<T> value;  // none: the work threw
  QString error;           // the error's own sentence, shown unchanged
};

// The description a screen shows for an error: a Failure's sentence, or the platform's text.
inline QString describe(const std::exception& error) { return QString::fromUtf8(error.what()); }

template <typename Work, typename Done>
void runInBackground(QObject* owner, Work work, Done done) {
  using T = std::invoke_result_t<Work>;
  auto* watcher = new QFutureWatcher<Outcome<T>>(owner);
  QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done = std::move(done)]() mutable {
    Outcome<T> outcome = watcher->result();
    watcher->deleteLater();
    done(std::move(outcome));
  });
  watcher->setFuture(QtConcurrent::run([work = std::move(work)]() mutable -> Outcome<T> {
    try {
      return {work(), {}};
    } catch (const std::exception& error) {
      return {std::nullopt, describe(error)};
    } catch (...) {
      return {std::nullopt, QStringLiteral("Não foi possível concluir")};
    }
  }));
}

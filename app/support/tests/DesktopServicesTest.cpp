/*
 * Exercises the folder fallback and the cross-thread opening of addresses, with lambdas in place
 * of the desktop so nothing is really opened. The test's own thread acts as the main thread: a
 * worker's call is answered only when that thread serves its events, or when close() releases it.
 */
#include "app/support/DesktopFileManager.h"
#include "app/support/DesktopUrlOpener.h"

#include "app/testsupport/WaitFor.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quillbay::app {

namespace {

TEST(DesktopFileManager, WithoutAFileManagerOnTheBusOpensTheFilesFolder) {
  // No socket exists at this path, so the connection is never made and reveal() falls back before
  // it returns; the list can be checked without waiting.
  QDBusConnection nowhere = QDBusConnection::connectToBus("unix:path=/nonexistent/quillbay-bus", "quillbay-none");
  ASSERT_FALSE(nowhere.isConnected());
  QList<QUrl> opened;
  DesktopFileManager files(nowhere, [&](const QUrl& url) {
    opened << url;
    return true;
  });
  files.reveal("/home/ana/.quillbay/library/memories/nota.md");
  files.openFolder("/home/ana/.quillbay/library");
  EXPECT_EQ(opened, (QList<QUrl>{QUrl("file:///home/ana/.quillbay/library/memories"),
                                 QUrl("file:///home/ana/.quillbay/library")}));
  // Drops the name from Qt's table of connections, which would otherwise keep it for the rest of
  // the process.
  QDBusConnection::disconnectFromBus("quillbay-none");
}

TEST(DesktopUrlOpener, AWorkerThreadsCallOpensOnTheMainThreadAndReturnsTheAnswer) {
  QThread* main = QThread::currentThread();
  QThread* openedOn = nullptr;
  QStringList opened;
  DesktopUrlOpener opener([&](const QUrl& url) {
    openedOn = QThread::currentThread();
    opened << url.toString(QUrl::FullyEncoded);
    return true;
  });

  // -1 means no answer yet, distinct from 0 for a refusal.
  std::atomic<int> answer = -1;
  std::thread worker([&] { answer = opener.open("https://example.com/authorize?state=a%2Fb") ? 1 : 0; });
  // Joining the worker first would deadlock: it waits for a queued call that this thread has to
  // run.
  ASSERT_TRUE(waitFor([&] { return answer.load() == 1; }, 5000));
  worker.join();
  EXPECT_EQ(openedOn, main);
  EXPECT_EQ(opened, QStringList{"https://example.com/authorize?state=a%2Fb"});  // not normalised
  EXPECT_TRUE(opener.open("https://example.com/x"));                            // from the main thread, directly
  // The space in the host fails the strict parse, so this is refused even though its scheme is
  // allowed.
  EXPECT_FALSE(opener.open("https://exa mple.com/"));
  // Only the browser's schemes reach the desktop.
  for (const char* refused : {"file:///etc/passwd", "FILE:///etc/passwd", "javascript:alert(1)", "mailto:a@b.dev",
                              "ssh://host/x", "/etc/passwd"})
    EXPECT_FALSE(opener.open(refused)) << refused;
  // The two are the worker's address and the direct one; no refused address reached the opener.
  EXPECT_EQ(opened.size(), 2);
}

TEST(DesktopUrlOpener, ClosingReleasesAWaitingWorkerWithFalse) {
  int calls = 0;
  // Counts the call and returns true, so a false answer cannot have come from the opener.
  DesktopUrlOpener opener([&](const QUrl&) { return ++calls > 0; });
  std::atomic<int> answer = -1;
  std::thread worker([&] { answer = opener.open("https://example.com/") ? 1 : 0; });
  // The main thread does not serve the call; closing must still let the worker go.
  QThread::msleep(50);
  // A worker that has not reached open() by now finds the closed flag and gets false as well, so
  // the answer does not hang on the length of the pause.
  opener.close();
  worker.join();
  EXPECT_EQ(answer.load(), 0);
  // Delivers the call still in the queue, which sees the closed flag and returns before the
  // opener.
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(opener.open("https://example.com/"));
}

}  // namespace

}  // namespace quillbay::app

#include <QDirIterator>
#include <QFile>
#include <QRawFont>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/kit/Symbols.h"

namespace quillbay::app::kit {

namespace {

TEST(SymbolsViewTest, EveryNameInTheTableResolvesInTheFont) {
  QRawFont font(Symbols::fontPath(), 16);
  ASSERT_TRUE(font.isValid()) << Symbols::fontPath().toStdString();
  ASSERT_EQ(Symbols::names().size(), 57);
  for (const QString& name : Symbols::names()) {
    auto point = Symbols::codePoint(name);
    ASSERT_TRUE(point) << name.toStdString();
    EXPECT_TRUE(font.supportsCharacter(*point)) << name.toStdString();
  }
  EXPECT_EQ(Symbols::codePoint("powerplug"), 0xE63Cu);
  EXPECT_EQ(Symbols::codePoint("checkmark.circle.fill"), 0xE86Cu);
  EXPECT_EQ(Symbols::codePoint("no.such.symbol"), std::nullopt);
  EXPECT_TRUE(Symbols::text("no.such.symbol").isEmpty());
}

// Every symbol name the application's code asks for is in the table.
TEST(SymbolsViewTest, EveryNameUsedInTheApplicationIsInTheTable) {
  QRegularExpression quoted(QStringLiteral("\"([a-z0-9]+(?:\\.[a-z0-9]+)+)\""));
  QStringList kinds{"Symbols::", "symbol", "Symbol"};
  QDirIterator files(QStringLiteral(QUILLBAY_APP_SOURCE_DIR), {"*.cpp", "*.h"}, QDir::Files,
                     QDirIterator::Subdirectories);
  int checked = 0;
  while (files.hasNext()) {
    QString path = files.next();
    if (path.contains("/tests/")) continue;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (const QString& line : lines) {
      bool namesSymbol = std::any_of(kinds.begin(), kinds.end(), [&](const QString& k) { return line.contains(k); });
      if (!namesSymbol) continue;
      for (auto match = quoted.globalMatch(line); match.hasNext();) {
        QString name = match.next().captured(1);
        if (name.endsWith(".png") || name.endsWith(".svg") || name.startsWith("org.")) continue;
        EXPECT_TRUE(Symbols::codePoint(name)) << name.toStdString() << " in " << path.toStdString();
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace

}  // namespace quillbay::app::kit

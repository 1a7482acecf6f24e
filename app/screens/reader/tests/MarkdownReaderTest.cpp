/*
 * Drives the reader and its lazily built column through real widgets. Parses wait in a manual
 * runner until a test runs them, so the order of results is under the test's control, and rows are
 * either made all at once with buildAll or left to the event loop, which settle turns until the
 * column is idle. The column tests put it in a scroll area and check which rows exist, where they
 * lie and what the scroll bar reports. The last tests compare text drawn in pieces with the same
 * text whole.
 */
#include "app/screens/reader/MarkdownReader.h"
#include "app/kit/Text.h"
#include "app/screens/reader/LazyColumn.h"
#include "app/screens/reader/LongText.h"
#include "app/screens/reader/RichText.h"
#include "app/screens/reader/WrappingLabel.h"
#include "app/testsupport/Fakes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

namespace quillbay::app {

namespace {

// Runs the parses waiting; true once the reader has blocks.
bool parsed(ManualTaskRunner& runner, MarkdownReader& reader) {
  runner.runAll();
  return reader.blocks().has_value();
}

// Turns the event loop until the column has nothing scheduled: every slice of row making and
// measuring it queued has run, however many turns that takes, instead of a guessed wait.
bool settle(LazyColumn* column) {
  // The bound turns a column that never comes to rest into a failed assertion instead of a hang.
  for (int turn = 0; turn < 100'000; ++turn) {
    QCoreApplication::processEvents();
    if (column->settled()) return true;
  }
  return false;
}

QLabel* textOf(QWidget* row) {
  QList<QLabel*> labels = row->findChildren<QLabel*>();
  // In a list row the marker's label comes before the text's, so the last label is the text
  // whether or not there is a marker.
  return labels.isEmpty() ? nullptr : labels.back();
}

TEST(MarkdownReader, ShowsTheLatestSourceOnlyAndKeepsOldBlocksMeanwhile) {
  ManualTaskRunner runner;
  RecordingUrlOpener opener;
  MarkdownReader reader("# Primeiro\n", runner, opener);
  EXPECT_FALSE(reader.blocks());
  QSignalSpy changes(&reader, &MarkdownReader::blocksChanged);
  reader.setSource("# Segundo\n");  // the first parse is now stale
  // The stale parse is still in the queue, so cancelling shows in its result being ignored and not
  // in the task going away.
  ASSERT_EQ(runner.queued(), 2);
  ASSERT_TRUE(runner.runNext());  // the first one's result: dropped
  EXPECT_FALSE(reader.blocks());
  EXPECT_EQ(changes.count(), 0);
  ASSERT_TRUE(parsed(runner, reader));
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(*reader.blocks(), MarkdownReader::parse("# Segundo\n"));
  reader.setSource("# Segundo\n");  // the same text again: nothing to parse
  EXPECT_EQ(runner.queued(), 0);

  reader.setSource("texto\n");
  // Checked before the new parse runs: the blocks still belong to the former source, though
  // source() has already moved on.
  EXPECT_EQ(*reader.blocks(), MarkdownReader::parse("# Segundo\n"));
  ASSERT_TRUE(runner.runNext());
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(reader.blocks()->front().plainText(), "texto");

  // A reader that goes before its parse ends takes no result.
  auto* gone = new MarkdownReader("# Fim\n", runner, opener);
  delete gone;
  // The task outlives the reader and still runs, so its completion must not touch the deleted
  // widget.
  EXPECT_TRUE(runner.runNext());
}

TEST(MarkdownReader, DrawsRowsWithTheirIndentationMarkersAndCode) {
  ManualTaskRunner runner;
  RecordingUrlOpener opener;
  MarkdownReader reader("# Título\n\n- a\n  - b\n\n```\n\ncode\n\n```\n\n<b>x</b>\n", runner, opener);
  reader.resize(600, 800);
  reader.show();
  ASSERT_TRUE(parsed(runner, reader));
  // Rows are normally made as they come near the view; this makes them all, so that the indices
  // below can be relied on: heading, a, b, code, then the HTML paragraph.
  reader.rows()->buildAll();
  ASSERT_EQ(reader.rows()->builtRows(), 5);

  QWidget* heading = reader.rows()->row(0);
  EXPECT_EQ(heading->layout()->contentsMargins().top(), 6);
  EXPECT_EQ(textOf(heading)->font().pixelSize(), 23);

  QWidget* outer = reader.rows()->row(1);
  QWidget* inner = reader.rows()->row(2);
  EXPECT_EQ(outer->layout()->contentsMargins().left(), 0);
  EXPECT_EQ(inner->layout()->contentsMargins().left(), 18);
  EXPECT_EQ(outer->findChildren<QLabel*>().front()->text(), "•");

  QLabel* code = textOf(reader.rows()->row(3));
  // The fence holds blank lines around "code". Finding the text directly between the tag's end and
  // the closing tag shows that they were trimmed.
  EXPECT_TRUE(code->text().contains(">code</p>")) << code->text().toStdString();

  QLabel* html = textOf(reader.rows()->row(4));
  EXPECT_TRUE(html->text().contains("&lt;b&gt;x&lt;/b&gt;")) << html->text().toStdString();
}

TEST(MarkdownReader, DrawsALongParagraphAsRowsThatLineUpUnderOneMarker) {
  QString paragraph;
  while (paragraph.size() < 20'000) paragraph += "palavra ";
  ManualTaskRunner runner;
  RecordingUrlOpener opener;
  MarkdownReader reader("> - " + paragraph + "\n", runner, opener);
  reader.resize(600, 800);
  reader.show();
  ASSERT_TRUE(parsed(runner, reader));
  ASSERT_EQ(reader.blocks()->size(), 1u);
  reader.rows()->buildAll();
  ASSERT_GT(reader.rows()->builtRows(), 5);
  QString drawn;
  for (int i = 0; i < reader.rows()->builtRows(); ++i) {
    QWidget* row = reader.rows()->row(i);
    QList<QLabel*> labels = row->findChildren<QLabel*>();
    // Rows after the first keep a marker label with empty text; it takes up the marker's width, so
    // the text of every row starts at the same x.
    ASSERT_EQ(labels.size(), 2) << "the marker keeps its place on every row";
    EXPECT_EQ(labels.front()->text(), i == 0 ? "•" : "") << i;
    EXPECT_EQ(labels.back()->x(), textOf(reader.rows()->row(0))->x()) << i;
    // The label holds rich text, so this length includes the paragraph tag as well as the words.
    EXPECT_LE(labels.back()->text().size(), 2 * 1200 + 200) << i;
    EXPECT_TRUE(row->findChild<QWidget*>()) << "the quotation bar continues";
    if (i > 0) {
      // QRect's bottom() is y + height - 1, so adding one gives the first pixel below the row
      // above: the rows touch without a gap.
      EXPECT_EQ(row->y(), reader.rows()->row(i - 1)->geometry().bottom() + 1) << "lines, not paragraphs";
    }
    drawn += QTextDocumentFragment::fromHtml(labels.back()->text()).toPlainText();
  }
  // Converting each row back from HTML and joining them without a separator must give the source.
  // Only the paragraph's trailing space is gone, which Markdown strips.
  EXPECT_EQ(drawn, paragraph.trimmed());
}

TEST(MarkdownReader, DrawsALongCodeBlockAsBoxesThatJoin) {
  QString code;
  for (int line = 0; line < 400; ++line) code += QString("echo linha %1\n").arg(line);
  ManualTaskRunner runner;
  RecordingUrlOpener opener;
  MarkdownReader reader("```\n\n" + code + "\n```\n", runner, opener);
  reader.resize(600, 800);
  reader.show();
  ASSERT_TRUE(parsed(runner, reader));
  reader.rows()->buildAll();
  const int count = reader.rows()->builtRows();
  ASSERT_GT(count, 3);
  QString drawn;
  for (int i = 0; i < count; ++i) {
    QWidget* row = reader.rows()->row(i);
    QLabel* label = textOf(row);
    QMargins margins = label->contentsMargins();
    // The box's padding of 12 goes above the first row and below the last; padding on an inner
    // edge would show as a gap within the code.
    EXPECT_EQ(margins.top(), i == 0 ? 12 : 0) << i;
    EXPECT_EQ(margins.bottom(), i == count - 1 ? 12 : 0) << i;
    if (i > 0) {
      EXPECT_EQ(row->y(), reader.rows()->row(i - 1)->geometry().bottom() + 1) << "one box";
    }
    // The line break at each cut is in neither row, so it is put back between them before
    // comparing.
    drawn += (i > 0 ? "\n" : "") + QTextDocumentFragment::fromHtml(label->text()).toPlainText();
  }
  EXPECT_EQ(drawn, code.chopped(1)) << "the block's own leading and trailing line breaks go, nothing else";
}

TEST(MarkdownReader, KeepsTheTextOfVeryDeepListsInTheColumn) {
  QString source;
  // Each item is indented two spaces more than its parent, giving one row at each depth from 1 to
  // 300.
  for (int depth = 0; depth < 300; ++depth) source += QString(depth * 2, ' ') + "- nível\n";
  ManualTaskRunner runner;
  RecordingUrlOpener opener;
  MarkdownReader reader(source, runner, opener);
  reader.resize(360, 800);
  reader.show();
  ASSERT_TRUE(parsed(runner, reader));
  reader.rows()->buildAll();
  ASSERT_TRUE(settle(reader.rows()));
  ASSERT_EQ(reader.rows()->builtRows(), 300);
  QWidget* deepest = reader.rows()->row(299);
  EXPECT_EQ(reader.blocks()->back().depth, 300);
  // Without the cap, depth 300 would be indented 299 * 18 = 5382 pixels in a reader 360 wide.
  // Eight levels make 144, which leaves room for the text.
  EXPECT_EQ(deepest->layout()->contentsMargins().left(), MarkdownReader::deepestIndent * 18);
  EXPECT_EQ(reader.rows()->row(2)->layout()->contentsMargins().left(), 36) << "shallow levels still step by 18";
  QLabel* text = textOf(deepest);
  QRect inReader(text->mapTo(&reader, QPoint(0, 0)), text->size());
  EXPECT_GE(inReader.width(), 100);
  EXPECT_LE(inReader.right(), reader.width());
}

TEST(MarkdownReader, OpensOnlyWebLinks) {
  ManualTaskRunner runner;
  RecordingUrlOpener opener;
  MarkdownReader reader("[mail](mailto:a@example.com) [site](HTTPS://example.com/x) [rel](docs/a.md)\n", runner,
                        opener);
  reader.show();
  ASSERT_TRUE(parsed(runner, reader));
  reader.rows()->buildAll();
  QLabel* label = textOf(reader.rows()->row(0));
  for (const char* address : {"mailto:a@example.com", "HTTPS://example.com/x", "docs/a.md"})
    emit label->linkActivated(address);
  EXPECT_EQ(opener.opened, QStringList{"HTTPS://example.com/x"});
}

TEST(MarkdownReader, ShowsTextWithoutBlocksVerbatim) {
  ManualTaskRunner runner;
  RecordingUrlOpener opener;
  // A link reference definition produces no block, so an empty block list does not mean empty
  // text. The reader falls back to showing the source itself.
  MarkdownReader reader("[ref]: https://example.com\n", runner, opener);
  reader.show();
  ASSERT_TRUE(parsed(runner, reader));
  EXPECT_TRUE(reader.blocks()->empty());
  LongText* verbatim = reader.findChild<LongText*>();
  ASSERT_TRUE(verbatim);
  EXPECT_EQ(verbatim->text(), "[ref]: https://example.com\n");
}

TEST(LazyColumn, MakesRowsOnlyNearTheVisibleArea) {
  QScrollArea area;
  area.setWidgetResizable(true);
  // The scroll area takes ownership in setWidget, so the column is not deleted here. The counter
  // must outlive it, because the row factory captures it by reference.
  auto* column = new LazyColumn(0);
  int made = 0;
  column->setRows(10000, [&](int) {
    ++made;
    auto* row = new QLabel("row");
    row->setFixedHeight(20);
    return row;
  });
  area.setWidget(column);
  area.resize(400, 300);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  ASSERT_TRUE(settle(column));
  // Rows of 20 pixels must at least fill the view's 300, which takes 15 of them.
  EXPECT_GE(made * 20, 300);
  EXPECT_LT(made, 200);  // the view and the look-ahead, not ten thousand
  int before = made;
  area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
  ASSERT_TRUE(settle(column));
  EXPECT_GT(made, before);
}

TEST(LazyColumn, CountsRowsNotMadeYetSoTheScrollBarStandsForTheWholeDocument) {
  QScrollArea area;
  area.setWidgetResizable(true);
  auto* column = new LazyColumn(4);
  column->setRows(3000, [](int) {
    auto* row = new QLabel("row");
    row->setFixedHeight(20);
    return row;
  });
  area.setWidget(column);
  area.resize(400, 300);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  QScrollBar* bar = area.verticalScrollBar();
  // Every row is 20 tall with 4 between neighbours: 60000 + 11996 = 71996. The few rows made must
  // be enough to estimate this exactly, since they are all the same height.
  const int whole = 3000 * 20 + 2999 * 4;
  ASSERT_TRUE(settle(column));
  EXPECT_GT(column->builtRows(), 0);
  EXPECT_LT(column->builtRows(), 200);
  EXPECT_EQ(bar->maximum(), whole - area.viewport()->height());

  // A jump to the end makes the rows there only, and the thumb stays at the end.
  bar->setValue(bar->maximum());
  ASSERT_TRUE(settle(column));
  ASSERT_NE(column->row(2999), nullptr);
  EXPECT_LT(column->builtRows(), 400);
  EXPECT_EQ(column->row(0), nullptr) << "dropped, far above";
  EXPECT_EQ(bar->maximum(), whole - area.viewport()->height());
  EXPECT_EQ(bar->value(), bar->maximum());
  // The last row ends exactly at the column's lower edge, so the estimated height of the rows
  // never made has left no slack under it.
  EXPECT_EQ(column->row(2999)->geometry().bottom() + 1, column->height());
}

TEST(LazyColumn, KeepsTheRowInViewStillWhileRowsAboveItAreMeasured) {
  QScrollArea area;
  area.setWidgetResizable(true);
  auto* column = new LazyColumn(0);
  // Short rows first, so the first estimate is far off for the tall ones after them.
  column->setRows(4000, [](int index) {
    auto* row = new QLabel(QString::number(index));
    row->setFixedHeight(index < 100 ? 10 : 50);
    return row;
  });
  area.setWidget(column);
  area.resize(400, 300);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  QScrollBar* bar = area.verticalScrollBar();
  ASSERT_TRUE(settle(column));
  ASSERT_GT(column->builtRows(), 0);
  bar->setValue(bar->maximum() / 2);
  ASSERT_TRUE(settle(column));
  auto rowAtTop = [&] {
    // row() gives null for rows not made, so these are skipped. The first one whose lower edge
    // reaches the scroll value is at the top of the view.
    for (int i = 0; i < column->rowCount(); ++i)
      if (QWidget* row = column->row(i); row && row->geometry().bottom() >= bar->value()) return i;
    return -1;
  };
  const int watched = rowAtTop() + 1;
  // Past row 100 every row is 50 tall, so the watched row and those just above it are of the kind
  // the first estimate got wrong.
  ASSERT_GT(watched, 100);
  // Taken in the viewport's coordinates, because the row's y in the column may change as rows
  // above it are measured while its place on screen must not.
  const int atFirst = column->row(watched)->mapTo(area.viewport(), QPoint()).y();

  // Scrolling up makes the rows above, each taller than the estimate said.
  bar->setValue(bar->value() - 2000);
  ASSERT_TRUE(settle(column));
  ASSERT_TRUE(column->row(watched));
  // Scrolling up by 2000 should move the row down by just that much. Any difference would be a
  // correction for newly measured rows showing up as a jump.
  EXPECT_EQ(column->row(watched)->mapTo(area.viewport(), QPoint()).y(), atFirst + 2000);

  // A view at the end stays at the end as the rows there turn out taller than counted.
  const int before = bar->maximum();
  bar->setValue(bar->maximum());
  ASSERT_TRUE(settle(column));
  ASSERT_NE(column->row(3999), nullptr);
  EXPECT_GT(bar->maximum(), before);
  EXPECT_EQ(bar->value(), bar->maximum());
  // The last row is 50 tall, so its top plus 50 is its lower edge, which must meet the bottom of
  // the viewport.
  EXPECT_EQ(column->row(3999)->mapTo(area.viewport(), QPoint()).y() + 50, area.viewport()->height());
}

TEST(LazyColumn, MeasuresEveryRowAgainAfterAWidthChange) {
  QScrollArea area;
  area.setWidgetResizable(true);
  QString paragraph;
  for (int i = 0; i < 60; ++i) paragraph += "palavra ";
  auto* column = new LongText(paragraph.repeated(40) + "\n" + paragraph.repeated(40), kit::textFont(15), Qt::black, 6);
  area.setWidget(column);
  area.resize(700, 400);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  column->buildAll();
  ASSERT_TRUE(settle(column));
  // Half the width makes the text wrap onto more lines, so heights measured at 700 no longer hold.
  area.resize(350, 400);
  // Every row still made has the new width and its height there, right under the one before it
  // (pieces of one text touch).
  auto settled = [&] {
    for (int i = 0; i < column->rowCount(); ++i) {
      QWidget* row = column->row(i);
      if (!row) continue;
      if (row->width() != column->width() || row->height() != row->heightForWidth(row->width())) return false;
      if (QWidget* above = column->row(i - 1); above && row->y() != above->geometry().bottom() + 1) return false;
    }
    // Row 0 must exist and start at the top. Without this, a column with no rows made would pass
    // the loop.
    return column->row(0) && column->row(0)->y() == 0;
  };
  ASSERT_TRUE(settle(column));
  EXPECT_TRUE(settled());
}

// Text drawn in pieces stands as tall as the same text in one label: the seams add no space after
// a piece's last line and lose no blank line at the start of the next.
TEST(LongText, PiecesStackAsTheWholeTextInOneLabel) {
  QString sentence;
  for (int i = 0; i < 12; ++i) sentence += "Um texto longo sobre deploys e revisões. ";
  QString paragraphs, lines;
  for (int i = 0; i < 30; ++i) paragraphs += sentence + (i < 29 ? "\n\n" : "");
  for (int i = 0; i < 300; ++i) lines += QString("linha %1 do arquivo").arg(i) + (i < 299 ? "\n" : "");
  struct Case {
    const char* name;
    QString text;
    QFont font;
    int spacing;
    bool wrap;
  };
  const Case cases[] = {{"paragraphs", paragraphs, kit::textFont(15), 6, true},
                        {"lines", lines, kit::monospaced(13), 5, false}};
  for (const Case& c : cases) {
    // More than two pieces means at least two seams, so space added or lost at each one has a
    // chance to add up.
    ASSERT_GT(LongText::pieces(c.text).size(), 2) << c.name;
    LongText column(c.text, c.font, Qt::black, c.spacing, c.wrap);
    column.resize(600, 100);
    column.buildAll();
    WrappingLabel whole;
    whole.setTextFormat(Qt::RichText);
    whole.setText(richtext::plain(c.text, c.spacing, c.wrap));
    // WrappingLabel turns wrapping on in its constructor, so the unwrapped case has to switch it
    // off.
    whole.setWordWrap(c.wrap);
    whole.setFont(c.font);
    column.resize(600, column.heightForWidth(600));
    // Without wrapping the height does not depend on the width, so the label's size hint is the
    // one to compare with.
    const int expected = c.wrap ? whole.heightForWidth(600) : whole.sizeHint().height();
    EXPECT_NEAR(column.heightForWidth(600), expected, 2) << c.name;
  }
}

TEST(LongText, CutsAfterLineBreaksAndInsideLongLinesOnlyAtBoundaries) {
  QString lines;
  for (int i = 0; i < 100; ++i) lines += QString(50, 'a') + "\n";
  QStringList pieces = LongText::pieces(lines, 1000);
  EXPECT_GT(pieces.size(), 1);
  // The break at each seam and the one at the very end are left out of the pieces, so both are put
  // back here.
  EXPECT_EQ(pieces.join("\n") + "\n", lines);
  for (const QString& piece : pieces) EXPECT_LE(piece.size(), 2000);

  QString emoji;
  for (int i = 0; i < 3000; ++i) emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
  // Each emoji takes two UTF-16 units, so an odd limit of 1001 falls in the middle of a pair. A
  // cut made exactly there would leave a piece ending in a high surrogate.
  for (const QString& piece : LongText::pieces(emoji, 1001)) EXPECT_FALSE(piece.back().isHighSurrogate());
  // There are no line breaks to drop here, so the pieces must join with nothing between them.
  EXPECT_EQ(LongText::pieces(emoji, 1001).join(""), emoji);
}

}  // namespace

}  // namespace quillbay::app

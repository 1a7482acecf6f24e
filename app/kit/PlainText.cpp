/*
 * Makes outside text show literally, by switching the format on labels and alerts, and by escaping
 * for tooltips, menus and window titles, where the text itself has to carry the protection.
 */
#include "app/kit/PlainText.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace quillbay::app::kit {

void showPlain(QLabel* label) {
  label->setTextFormat(Qt::PlainText);
  label->setOpenExternalLinks(false);
  // Only the two link flags are cleared, so a label that was selectable stays selectable.
  label->setTextInteractionFlags(label->textInteractionFlags() & ~Qt::LinksAccessibleByMouse &
                                 ~Qt::LinksAccessibleByKeyboard);
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  showPlain(label);
  label->setText(text);
  return label;
}

void showPlain(QMessageBox* box) {
  box->setTextFormat(Qt::PlainText);
  // Qt's alerts open links themselves; the informative text keeps its own format.
  for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"})
    if (auto* label = box->findChild<QLabel*>(QLatin1String(name))) showPlain(label);
}

QString plainToolTip(const QString& text) {
  // Escaping text that Qt already takes as plain would show the escapes themselves.
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString plainMenuText(const QString& text) {
  // The replacement works in place, hence the copy. "R&D" becomes "R&&D", which a menu shows as
  // "R&D".
  QString kept = text;
  return kept.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString plainWindowTitle(const QString& text) {
  QString kept = text;
  // Qt reads a doubled marker as one literal "[*]".
  return kept.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

QString shownText(const QString& text, Qt::TextFormat format) {
  const bool rich =
      format == Qt::RichText || format == Qt::MarkdownText || (format == Qt::AutoText && Qt::mightBeRichText(text));
  if (!rich) return text;
  QTextDocument document;
  if (format == Qt::MarkdownText) document.setMarkdown(text);
  else document.setHtml(text);
  return document.toPlainText();
}

}  // namespace quillbay::app::kit

/*
 * Builds Qt rich text by escaping the text first and adding markup after: plain wraps escaped text
 * in a paragraph, while runs returns inline pieces without one.
 */
#include "app/screens/reader/RichText.h"

namespace quillbay::app {

namespace richtext {

QString paragraph(const QString& innerHtml, int lineSpacing, bool wrap) {
  // The text goes in last, so a %1 inside it is not taken for a placeholder by a later arg call.
  return QStringLiteral(
             "<p style=\"margin:0; white-space:%1; line-height:%2px; -qt-line-height-type:line-distance;\">%3</p>")
      .arg(wrap ? "pre-wrap" : "pre")
      .arg(lineSpacing)
      .arg(innerHtml);
}

QString plain(const QString& text, int lineSpacing, bool wrap) {
  return paragraph(text.toHtmlEscaped(), lineSpacing, wrap);
}

QString runs(const std::vector<InlineRun>& runs, const QColor& linkColor, const QString& codeFamily) {
  QString html;
  for (const InlineRun& run : runs) {
    // Escaping comes before the tags, since a later pass would escape them too; the link is added
    // last and so encloses the other styles.
    QString piece = QString::fromStdString(run.text).toHtmlEscaped();
    if (run.code)
      piece = QStringLiteral("<span style=\"font-family:'%1';\">%2</span>").arg(codeFamily.toHtmlEscaped(), piece);
    if (run.strikethrough) piece = "<s>" + piece + "</s>";
    if (run.emphasis) piece = "<i>" + piece + "</i>";
    if (run.strong) piece = "<span style=\"font-weight:600;\">" + piece + "</span>";
    if (!run.link.empty())
      piece = QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none;\">%3</a>")
                  .arg(QString::fromStdString(run.link).toHtmlEscaped(), linkColor.name(), piece);
    html += piece;
  }
  return html;
}

}  // namespace richtext

}  // namespace quillbay::app

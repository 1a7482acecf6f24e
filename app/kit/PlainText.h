#pragma once

#include <QString>

class QLabel;
class QMessageBox;
class QWidget;

namespace quillbay::app::kit {

// Text from outside the program (titles, names, descriptions, paths, Git's and the tools' output, and
// failure sentences quoting them) is data. Qt guesses rich text in labels, alerts and tooltips and takes
// "&" in menus as a shortcut mark: whatever shows such text goes through these, so it reads as typed and
// no link in it opens anything.

// The label shows its text as typed, now and after any later setText, and follows no link.
void showPlain(QLabel* label);
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);

// The alert's text and informative text as typed, no link followed. Call it after setting the texts
// (Qt makes the informative text's label when it is first set).
void showPlain(QMessageBox* box);

// A tooltip Qt shows as typed: text it would take for markup comes escaped, its spaces and line breaks kept.
QString plainToolTip(const QString& text);

// A menu entry or button text whose "&" stays a character rather than marking a shortcut.
QString plainMenuText(const QString& text);

// A window title whose "[*]" stays in it rather than marking unsaved changes.
QString plainWindowTitle(const QString& text);

// What Qt shows of a label's or tooltip's text in `format`: the text itself when it is taken as plain,
// else what the markup reads as. For checks.
QString shownText(const QString& text, Qt::TextFormat format = Qt::AutoText);

}  // namespace quillbay::app::kit

/*
 * Wraps Qt's standard dialogs behind the platform's dialog functions. Each takes an optional owner
 * Window, whose widget becomes the dialog's parent. Each converts UTF-16 text to QString and back,
 * and blocks in the dialog's own event loop until the user answers. The two file dialogs share one
 * helper, which turns a "name|patterns|name|patterns" filter string into Qt name filters and
 * reports the chosen filter by its index.
 */
#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "platform/qt/QtSupport.h"

namespace quadrell::qt {

// Parts are taken in pairs: "Text|*.txt;*.csv|All|*.*" gives "Text (*.txt *.csv)" and "All (*.*)".
// A trailing part without a partner is ignored, so an empty filter string gives an empty list.
QStringList NameFiltersOf(std::u16string_view filter) {
  QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i].trimmed();
    QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    QString suffix = QStringLiteral("(") + patterns + QStringLiteral(")");
    // "Microsoft Excel (*.xlsx)" already shows its patterns.
    filters.push_back(name.endsWith(suffix) ? name : name + QLatin1Char(' ') + suffix);
  }
  return filters;
}

namespace {

// A null owner gives a dialog with no parent widget.
QWidget* OwnerWidget(const Window* owner) { return owner ? ParentWidgetOf(*owner) : nullptr; }

FileChoice AskFile(const Window* owner, std::u16string_view title, std::u16string_view filter, int pattern,
                   bool save) {
  QFileDialog dialog(OwnerWidget(owner), ToQString(title));
  QStringList filters = NameFiltersOf(filter);
  dialog.setNameFilters(filters);
  // A negative or too-large index leaves Qt's own choice of filter.
  if (pattern >= 0 && pattern < filters.size()) dialog.selectNameFilter(filters[pattern]);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The dialog does not ask before an existing file is chosen for saving.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  FileChoice choice;
  // A cancelled dialog, or one that returns no file, gives a default-constructed FileChoice.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return choice;
  choice.path = FromQString(dialog.selectedFiles().first());
  // indexOf gives -1 when the chosen filter text is not in the list, and that is reported as index
  // 0.
  choice.pattern = std::max<int>(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
  return choice;
}

}  // namespace

}  // namespace quadrell::qt

namespace quadrell {

using namespace qt;

FileChoice AskOpenFile(const Window* owner, std::u16string_view title, std::u16string_view filter, int pattern) {
  return AskFile(owner, title, filter, pattern, false);
}

FileChoice AskSaveFile(const Window* owner, std::u16string_view title, std::u16string_view filter, int pattern) {
  return AskFile(owner, title, filter, pattern, true);
}

bool AskYesNo(const Window* owner, std::u16string_view title, std::u16string_view text, bool yesIsDefault) {
  return QMessageBox::question(OwnerWidget(owner), ToQString(title), ToQString(text),
                               QMessageBox::Yes | QMessageBox::No,
                               yesIsDefault ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

Answer AskYesNoCancel(const Window* owner, std::u16string_view title, std::u16string_view text) {
  // Yes is the default button. Any result other than Yes or No, such as closing the box, counts as
  // Cancel.
  switch (QMessageBox::question(OwnerWidget(owner), ToQString(title), ToQString(text),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

void ShowError(const Window* owner, std::u16string_view title, std::u16string_view text) {
  QMessageBox::warning(OwnerWidget(owner), ToQString(title), ToQString(text));
}

void ShowMessage(const Window* owner, std::u16string_view title, std::u16string_view text) {
  QMessageBox::information(OwnerWidget(owner), ToQString(title), ToQString(text));
}

std::optional<std::u16string> AskText(const Window* owner, std::u16string_view title, std::u16string_view prompt,
                                      std::u16string_view initial) {
  bool ok = false;
  // ok is false only when the user cancels, which gives nullopt; accepting an empty field gives an
  // empty string rather than nullopt.
  QString text = QInputDialog::getText(OwnerWidget(owner), ToQString(title), ToQString(prompt), QLineEdit::Normal,
                                       ToQString(initial), &ok);
  if (!ok) return std::nullopt;
  return FromQString(text);
}

std::optional<Colour> ChooseColour(const Window* owner, Colour initial) {
  QColor chosen = QColorDialog::getColor(ToQColor(initial), OwnerWidget(owner));
  // Qt returns an invalid colour when the dialog is cancelled. Any alpha is lost, because only
  // red, green and blue are converted back.
  if (!chosen.isValid()) return std::nullopt;
  return FromQColor(chosen);
}

// True while any modal widget is active, including ones not opened through these functions.
bool IsDialogOpen() { return QApplication::activeModalWidget() != nullptr; }

}  // namespace quadrell

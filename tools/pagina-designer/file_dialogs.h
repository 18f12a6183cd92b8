// The designer's file dialogs: Qt's own dialog (where no native one is used) sized so that its
// columns show their headings and entries whole in the UI's language, with the texts that Qt's
// Chinese translation lacks ("Folder" in the type column) translated in the designer's .ts files.
//
// Threading: GUI thread of the designer only.
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace pagina::designer {

enum class FileDialogMode { kOpen, kSave };

// Asks for a file to open (an existing one) or to save; `path` is the folder or, to save,
// the name suggested. Returns the file chosen, or empty when the user cancels.
QString AskFileName(QWidget* parent, FileDialogMode mode, const QString& title, const QString& path,
                    const QString& filter);

// Sizes the dialog and its detail view's columns to their texts (done by AskFileName; for
// tests that hold the dialog).
void FitFileDialog(QFileDialog& dialog);

}  // namespace pagina::designer

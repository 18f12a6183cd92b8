#include "tools/pagina-designer/file_dialogs.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QtGlobal>

namespace pagina::designer {

namespace {

// Texts of Qt's file dialog that Qt's own Chinese translations (Qt 6.4) lack: the type column
// of a folder and a drive. Listed here so that lupdate puts them in the designer's .ts files,
// whose translator answers where Qt's has no translation.
[[maybe_unused]] const char* const kQtTexts[][2] = {
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Folder", "All other platforms"),
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Drive", ""),
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Unknown", ""),
};

constexpr int kMinWidth = 860;
constexpr int kMinHeight = 520;

}  // namespace

void FitFileDialog(QFileDialog& dialog) {
  dialog.resize(std::max(dialog.width(), kMinWidth), std::max(dialog.height(), kMinHeight));
  auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (details == nullptr) return;  // a native dialog
  QHeaderView* header = details->header();
  header->setMinimumSectionSize(header->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 6);
  // The name takes the room left; size, type and date are as wide as their texts.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < header->count(); ++column)
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

QString AskFileName(QWidget* parent, FileDialogMode mode, const QString& title, const QString& path,
                    const QString& filter) {
  QFileDialog dialog(parent, title, path, filter);
  if (mode == FileDialogMode::kSave) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(path);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  FitFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace pagina::designer

// The implementation of IDesignDocument over the control's design view. The control owns one
// and hands it out through IDesignDocumentSource.
//
// Threading: the control's thread only.
#pragma once

#include <optional>

#include "designer/design_document.h"
#include "designer/template_history.h"
#include "designer/uShowFrame.h"

namespace pagina {

// The font a new template's areas start with, and its size index.
inline constexpr const char* kNewTemplateFont = "SimSun";
inline constexpr int32_t kNewTemplateFontSize = 5;

class TDesignDocument final : public IDesignDocument {
 public:
  // `view` must outlive the document.
  explicit TDesignDocument(TShowFrame& view);
  ~TDesignDocument();
  TDesignDocument(const TDesignDocument&) = delete;
  TDesignDocument& operator=(const TDesignDocument&) = delete;

  void Checkpoint(const QString& label, bool mergeable = false) override;
  void EndMerge() override;
  bool CanUndo() const override;
  bool CanRedo() const override;
  QString UndoLabel() const override;
  QString RedoLabel() const override;
  bool Undo() override;
  bool Redo() override;
  void ResetHistory() override;
  void MarkSaved() override;
  bool IsModified() const override;
  bool HasTemplate() const override;
  std::vector<DocumentArea> Areas() const override;
  void SetValueAt(int index, const QString& value) override;
  void SelectIndex(int index) override;
  int AddArea(const QRectF& mm) override;
  int DeleteSelected() override;
  int DuplicateSelected() override;
  void NewTemplate(const QByteArray& jpeg, double widthMm, double heightMm,
                   const QString& name) override;
  OpenOutcome OpenFile(const QString& file, const QString& key,
                       const std::function<bool(const QString&)>& showDamaged) override;
  void SetSnap(double gridMm) override;
  int32_t Zoom() const override;
  void SetZoom(int32_t zoom, QPoint anchor) override;
  void SetMarkOverflow(bool on) override;
  PagePreview Preview(const PreviewSettings& settings, int maxSide) override;
  QString ListedPrinter(const QString& name) override;
  QString Print(const PreviewSettings& settings) override;
  QString PrintCalibration(const PreviewSettings& settings) override;
  void SetDragLabels(const QString& move, const QString& resize) override {
    moveLabel_ = move;
    resizeLabel_ = resize;
  }

 private:
  TTemplate* T() const;  // the template when it can be edited (positive size), else null
  TemplateState Capture() const;
  void Restore(const TemplateState& state);
  AnsiString FreeId() const;

  TShowFrame& view_;
  TemplateHistory history_;
  std::optional<TemplateState> saved_;
  QString moveLabel_ = QStringLiteral("Move");
  QString resizeLabel_ = QStringLiteral("Resize");
};

}  // namespace pagina

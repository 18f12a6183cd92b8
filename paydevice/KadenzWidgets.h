// The Qt face of the Kadenz control: the placeholder it draws, its About box and its
// (empty) property page. Geometry is given in dialog units of an 8-point "MS Sans Serif"
// font, converted to pixels with that font's metrics. GUI thread only.
#pragma once

#include <QDialog>
#include <QWidget>

namespace kadenz {

// Draws the control: its rectangle filled white, then an ellipse inscribed in it with the
// painter's default pen (black) and brush (white). Offers "Properties" on its context menu,
// which shows the property page.
class KadenzPlaceholder : public QWidget {
 public:
  explicit KadenzPlaceholder(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

// The About box: caption, icon, version text and a default "OK" button. Owned by the caller.
QDialog* MakeAboutBox(QWidget* parent = nullptr);

// The property page: one static text, no fields; caption "General". Owned by the caller.
QWidget* MakePropertyPage(QWidget* parent = nullptr);

// Shows the property page in a modal dialog with an OK button.
void ShowPropertyPage(QWidget* parent);

// The control's icon (32 x 32), shown in the About box.
QPixmap ControlIcon();

}  // namespace kadenz

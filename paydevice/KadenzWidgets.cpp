// The placeholder drawing, About box and property page of the Kadenz control.
#include "paydevice/KadenzWidgets.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include "paydevice/KadenzCtrl.h"

namespace kadenz {
namespace {

// Every dialog uses this font, and DialogRect measures with it, so dialog units and the displayed
// text agree.
QFont DialogFont() {
  QFont font("MS Sans Serif");
  font.setPointSize(8);
  return font;
}

// Converts a rectangle in dialog units to pixels: horizontal units are a quarter of the
// font's average character width, vertical units an eighth of its height.
QRect DialogRect(const QFont& font, int x, int y, int w, int h) {
  // Example: with an average width of 6 and a height of 16, cx is 1.5 and cy is 2. The About box's
  // 260 by 55 units then become 390 by 110 pixels.
  const QFontMetrics m(font);
  const double cx = m.averageCharWidth() / 4.0;
  const double cy = m.height() / 8.0;
  return QRect(qRound(x * cx), qRound(y * cy), qRound(w * cx), qRound(h * cy));
}

}  // namespace

KadenzPlaceholder::KadenzPlaceholder(QWidget* parent) : QWidget(parent) {
  setWindowTitle(kControlTypeName);
}

void KadenzPlaceholder::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, Qt::white);
  // A pen width of 0 draws a one-pixel cosmetic outline.
  p.setPen(QPen(Qt::black, 0));
  p.setBrush(Qt::white);
  // Shrinking the rectangle by one pixel on the right and bottom keeps the outline inside the
  // widget.
  p.drawEllipse(r.adjusted(0, 0, -1, -1));
}

void KadenzPlaceholder::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* properties = menu.addAction("Properties");
  // exec returns null when the menu is dismissed, so the page opens only when "Properties" is
  // chosen.
  if (menu.exec(event->globalPos()) == properties) ShowPropertyPage(this);
}

QPixmap ControlIcon() {
  QPixmap pixmap(32, 32);
  // A new QPixmap holds undefined pixels, so it is cleared to transparent before drawing.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::darkBlue, 2));
  p.setBrush(QColor(0xE0, 0xE8, 0xF8));
  p.drawRoundedRect(QRectF(3, 5, 26, 22), 3, 3);
  p.setBrush(Qt::darkBlue);
  // This draws three dots at x 8, 14 and 20, centred in the rounded box.
  for (int i = 0; i < 3; ++i) p.drawEllipse(QRectF(8 + i * 6, 13, 4, 4));
  return pixmap;
}

QDialog* MakeAboutBox(QWidget* parent) {
  auto* dialog = new QDialog(parent);
  const QFont font = DialogFont();
  dialog->setFont(font);
  dialog->setWindowTitle(kAboutCaption);
  dialog->setFixedSize(DialogRect(font, 0, 0, 260, 55).size());
  dialog->move(DialogRect(font, 34, 22, 0, 0).topLeft());

  auto* icon = new QLabel(dialog);
  icon->setObjectName("icon");
  icon->setPixmap(ControlIcon());
  // Only the position is in dialog units. The icon keeps its 32-pixel size at any font.
  icon->setGeometry(QRect(DialogRect(font, 10, 10, 0, 0).topLeft(), QSize(32, 32)));

  auto* text = new QLabel(kAboutText, dialog);
  text->setObjectName("text");
  text->setGeometry(DialogRect(font, 40, 10, 170, 8));

  auto* ok = new QPushButton("OK", dialog);
  ok->setObjectName("ok");
  ok->setDefault(true);
  ok->setGeometry(DialogRect(font, 221, 7, 32, 14));
  // Clicking OK accepts the dialog, which ends the exec in AboutBox.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  return dialog;
}

QWidget* MakePropertyPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  const QFont font = DialogFont();
  page->setFont(font);
  page->setWindowTitle(kPropPageCaption);
  page->setFixedSize(DialogRect(font, 0, 0, 250, 62).size());
  auto* text = new QLabel(kPropPageText, page);
  text->setObjectName("text");
  text->setWordWrap(true);
  text->setGeometry(DialogRect(font, 7, 25, 229, 16));
  return page;
}

void ShowPropertyPage(QWidget* parent) {
  // The dialog lives on the stack, and the page and buttons are its children, so all of them go
  // when the function returns.
  QDialog dialog(parent);
  dialog.setWindowTitle(QString(kControlTypeName) + " Properties");
  QWidget* page = MakePropertyPage(&dialog);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  page->move(0, 0);
  // The OK button sits under the page, flush with its right edge.
  buttons->move(page->width() - buttons->sizeHint().width(), page->height());
  // The height covers the page, the buttons and a 4-pixel margin.
  dialog.resize(page->width(), page->height() + buttons->sizeHint().height() + 4);
  dialog.exec();
}

}  // namespace kadenz

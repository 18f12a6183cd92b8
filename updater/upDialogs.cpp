// The upgrade windows on Qt Widgets (see upDialogs.h). Places and sizes are those of the
// original forms, in pixels of the client area.
#include "updater/upDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTranslator>
#include <cstdio>

#include "platform/shell/shell.h"
#include "updater/upBackup.h"
#include "updater/upMessages.h"
#include "updater/upMigration.h"

namespace ts::updater {
namespace {

// Text for a widget: "\r" is a line break in the message table, "\n" in Qt.
QString WidgetText(const std::string& utf8) {
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  // "\r\n" is replaced first so that a pair becomes one break: "a\r\nb" gives "a\nb", whereas
  // replacing lone "\r" first would give "a\n\nb".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}
QString WidgetTextFromAnsi(const AnsiString& ansi) { return WidgetText(AnsiToUtf8(ansi)); }
QString Msg(int n) { return WidgetText(LoadMessageUtf8(n)); }
// Converts through UTF-16 into the engine's ANSI strings, the reverse of WidgetTextFromAnsi.
AnsiString ToAnsi(const QString& text) { return Utf16ToAnsi(text.toStdU16String()); }

QFont PixelFont(const char* family, int pixels) {
  QFont font(QString::fromLatin1(family));
  // A pixel size rather than a point size keeps the text matched to the fixed pixel geometry of
  // the forms.
  font.setPixelSize(pixels);
  return font;
}

QLabel* MakeLabel(QWidget* parent, int x, int y) {
  auto* label = new QLabel(parent);
  label->move(x, y);
  return label;
}

QPushButton* MakeButton(QWidget* parent, int x, int y, int w, int h) {
  auto* button = new QPushButton(parent);
  button->setGeometry(x, y, w, h);
  return button;
}

QProgressBar* MakeBar(QWidget* parent, int x, int y) {
  auto* bar = new QProgressBar(parent);
  // Every bar starts on a 0..100 percent range; the finishing steps switch ProgressCurrentFile to
  // 0..5000.
  bar->setGeometry(x, y, 307, 22);
  bar->setRange(0, 100);
  bar->setValue(0);
  return bar;
}

// Puts word-wrapped text into a label of fixed width and returns its height.
int WrapInto(QLabel* label, int width, const QString& text) {
  label->setWordWrap(true);
  label->setText(text);
  label->setFixedWidth(width);
  // Taking at least one line's height keeps an empty text from collapsing the label to zero
  // height.
  int height = std::max(label->heightForWidth(width), label->fontMetrics().height());
  label->setFixedHeight(height);
  return height;
}

QPixmap BoxPicture(QStyle::StandardPixmap which, QWidget* widget) {
  // 32 by 32 matches the fixed size of the icon labels in both dialogs.
  return widget->style()->standardIcon(which).pixmap(32, 32);
}

// The wizard's own side picture: a calm gradient with the program's name.
QPixmap OwnSidePicture() {
  // 118 by 218 fills Image1, which sits one pixel inside the 120 by 220 sunken panel.
  QPixmap picture(118, 218);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, 0, 218);
  gradient.setColorAt(0, QColor(30, 80, 160));
  gradient.setColorAt(1, QColor(150, 190, 240));
  painter.fillRect(picture.rect(), gradient);
  painter.setPen(Qt::white);
  painter.setFont(PixelFont("Tahoma", 14));
  painter.drawText(picture.rect().adjusted(6, 6, -6, -6), Qt::AlignHCenter | Qt::AlignBottom,
                   QString::fromLatin1(kSharedString.data(), kSharedString.size()));
  return picture;
}

std::string UrlFileName(const std::string& url) {
  size_t slash = url.find_last_of('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

std::string TitleUtf8() { return AnsiToUtf8(ApplicationTitle()); }

// The locale whose Qt translations go with each language of the message table (in the order
// of TupUpgraderLanguage, wlEnglish first).
constexpr const char* kQtLocales[kLanguageCount] = {
    "en", "ru", "de", "fr", "es", "pt_PT", "pt_BR", "it",    "nl",    "da", "sv", "fi", "et",
    "uk", "cs", "hu", "ro", "ca", "eu",    "af",    "zh_TW", "zh_CN", "id", "ms", "is"};

// Qt's own texts (the Yes, No, OK and Cancel of every box) in the language of the message
// table, so that a Chinese box does not carry English buttons. A language that Qt has no
// translation for keeps Qt's English.
void UseQtTranslationsFor(TupUpgraderLanguage language) {
  // This holds the translator installed last, so a later language change removes it before
  // installing another; at most one is ever installed from here.
  static QTranslator* installed = nullptr;
  // Without an application object there is nothing to install into, and any earlier translator is
  // left as it is.
  if (!QCoreApplication::instance()) return;
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
  }
  const int ordinal = static_cast<int>(language);
  // Ordinal 1 maps to kQtLocales[0] ("en") and 2 to "ru"; any value below 1 or above
  // kLanguageCount leaves Qt's English.
  if (ordinal < 1 || ordinal > kLanguageCount) return;
  auto* translator = new QTranslator;
  // Looks for the "qtbase_" file of that locale in Qt's translations folder; when it is missing,
  // the old translator is already gone and Qt's English stays.
  if (!translator->load(QLocale(QString::fromLatin1(kQtLocales[ordinal - 1])),
                        QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
}

}  // namespace

bool ShowBox(QWidget* parent, const std::string& text, const std::string& caption, BoxIcon icon,
             bool yesNo) {
  // Indexed by BoxIcon, so this table must keep the enum's order: None, Error, Warning, Question.
  static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Critical,
                                            QMessageBox::Warning, QMessageBox::Question};
  QMessageBox box(icons[static_cast<int>(icon)], WidgetText(caption), WidgetText(text),
                  yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, parent);
  int answer = box.exec();
  // OK counts as agreement so that one-button boxes return true; any other answer returns false.
  return answer == QMessageBox::Yes || answer == QMessageBox::Ok;
}

// --- upgrade question ---------------------------------------------------------------------

TupUpgraderUpgradeMessageForm::TupUpgraderUpgradeMessageForm(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFont(PixelFont("Tahoma", 12));
  // Only the starting size; Prepare recomputes the height from the wrapped text.
  setFixedSize(318, 130);
  Label1 = MakeLabel(this, 45, 5);
  Label1->setWordWrap(true);
  Icon = MakeLabel(this, 7, 5);
  Icon->setFixedSize(32, 32);
  Icon->setPixmap(BoxPicture(QStyle::SP_MessageBoxQuestion, this));
  BottomPanel = new QFrame(this);
  BottomPanel->setFrameShape(QFrame::NoFrame);
  BottomPanel->setGeometry(0, 130 - 55, 318, 55);
  YesBtn = MakeButton(BottomPanel, 124, 19, 75, 23);
  YesBtn->setText(QStringLiteral("立即升级"));
  YesBtn->setDefault(true);
  LaterBtn = MakeButton(BottomPanel, 213, 19, 75, 23);
  connect(YesBtn, &QPushButton::clicked, this, [this] { YesBtnClick(); });
  // Pointing Later at reject() dispatches to the override, so it obeys mayDecline_ just as Escape
  // and the close box do.
  connect(LaterBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TupUpgraderUpgradeMessageForm::KillProc(const std::string& name) {
  shell::TerminateProcessesByName(name);
}

void TupUpgraderUpgradeMessageForm::YesBtnClick() {
  // Ends the processes named by kBillApplication before the dialog reports acceptance.
  KillProc(kBillApplication);
  accept();
}

void TupUpgraderUpgradeMessageForm::reject() {
  // When declining is not allowed, rejecting does nothing, so Yes is the only way out;
  // CloseWindows still ends it through done().
  if (mayDecline_) QDialog::reject();
}

void TupUpgraderUpgradeMessageForm::Prepare(const std::string& message, bool mayDecline) {
  mayDecline_ = mayDecline;
  LaterBtn->setVisible(mayDecline);
  // A non-empty message is set off by line breaks; an empty one adds no blank lines to the
  // question.
  std::string framed = message.empty() ? std::string() : "\n" + message + "\n";
  MessageArg args[] = {ApplicationTitle(), AnsiString(Utf8ToAnsi(framed))};
  // The label gets the width to the right of the icon less an 11-pixel margin: 318 - 45 - 11 =
  // 262.
  int width = this->width() - Label1->x() - 11;
  int height =
      WrapInto(Label1, width, WidgetText(FormatText(LoadMessageUtf8(kMsgUpgradeQuestion), args)));
  setWindowTitle(Msg(kMsgCaption));
  YesBtn->setText(Msg(kMsgYes));
  LaterBtn->setText(Msg(kMsgLater));
  // The client height is the label's top plus its text plus the panel; a 60-pixel text gives 5 +
  // 60 + 55 = 120.
  int client = Label1->y() + height + BottomPanel->height();
  setFixedSize(318, client);
  BottomPanel->setGeometry(0, client - BottomPanel->height(), 318, BottomPanel->height());
}

// --- password dialog ----------------------------------------------------------------------

TupUpgraderPasswordForm::TupUpgraderPasswordForm(EngineLink& engine, QWidget* parent)
    : QDialog(parent), engine_(engine) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFont(PixelFont("Tahoma", 12));
  setFixedSize(297, 141);
  Label1 = MakeLabel(this, 45, 5);
  Image1 = MakeLabel(this, 7, 5);
  Image1->setFixedSize(32, 32);
  Image1->setPixmap(BoxPicture(QStyle::SP_MessageBoxInformation, this));
  BottomPanel = new QFrame(this);
  BottomPanel->setGeometry(0, 141 - 98, 297, 98);
  UsernameLab = MakeLabel(BottomPanel, 45, 14);
  PasswordLab = MakeLabel(BottomPanel, 45, 38);
  UsernameEdit = new QLineEdit(BottomPanel);
  UsernameEdit->setGeometry(122, 10, 157, 22);
  PasswordEdit = new QLineEdit(BottomPanel);
  PasswordEdit->setGeometry(122, 34, 157, 22);
  PasswordEdit->setEchoMode(QLineEdit::Password);
  OKBtn = MakeButton(BottomPanel, 114, 68, 75, 23);
  OKBtn->setDefault(true);
  CancelBtn = MakeButton(BottomPanel, 204, 68, 75, 23);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TupUpgraderPasswordForm::Prepare(bool proxy) {
  proxy_ = proxy;
  // With no Url callback the name is empty; only the file name after the last '/' is shown.
  AnsiString url = engine_.Url ? engine_.Url() : AnsiString();
  MessageArg args[] = {AnsiString(UrlFileName(url))};
  int height = WrapInto(Label1, width() - Label1->x() - 11,
                        WidgetText(FormatMessageUtf8(kMsgPasswordText, args)));
  setWindowTitle(Msg(kMsgPasswordCaption));
  UsernameLab->setText(Msg(kMsgUserName));
  // Picks the proxy or HTTP user getter to match the credentials asked for; a missing getter
  // leaves the field empty.
  const auto& user = proxy ? engine_.ProxyUsername : engine_.HttpUsername;
  UsernameEdit->setText(WidgetTextFromAnsi(user ? user() : AnsiString()));
  UsernameEdit->setFocus();
  PasswordLab->setText(Msg(kMsgPassword));
  OKBtn->setText(Msg(kMsgOk));
  CancelBtn->setText(Msg(kMsgCancel));
  // The labels are sized after their texts are set so that translated words are not cut off.
  for (QLabel* label : {UsernameLab, PasswordLab}) label->adjustSize();
  // Same rule as the question: a 30-pixel text gives 5 + 30 + 98 = 133.
  int client = Label1->y() + height + BottomPanel->height();
  setFixedSize(297, client);
  BottomPanel->move(0, client - BottomPanel->height());
}

void TupUpgraderPasswordForm::OKBtnClick() {
  // Stores the credentials through the setter matching the `proxy` given to Prepare; a missing
  // setter still accepts the dialog.
  if (proxy_) {
    if (engine_.SetProxyCredentials)
      engine_.SetProxyCredentials(ToAnsi(UsernameEdit->text()), ToAnsi(PasswordEdit->text()));
  } else if (engine_.SetCredentials) {
    engine_.SetCredentials(ToAnsi(UsernameEdit->text()), ToAnsi(PasswordEdit->text()));
  }
  accept();
}

// --- download wizard ----------------------------------------------------------------------

TupUpgraderWizardForm::TupUpgraderWizardForm(EngineLink& engine, FinishContext finish,
                                             QWidget* parent)
    : QDialog(parent), engine_(engine), finish_(std::move(finish)) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFont(PixelFont("Tahoma", 12));
  setFixedSize(463, 281);
  Panel1 = new QFrame(this);
  Panel1->setGeometry(10, 10, 120, 220);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Image1 = MakeLabel(Panel1, 1, 1);
  Image1->setFixedSize(118, 218);
  Image1->setScaledContents(true);
  // The built-in picture is the default; Prepare replaces it when the engine supplies one.
  Image1->setPixmap(OwnSidePicture());
  WizardTitle = MakeLabel(this, 136, 10);
  WizardTitle->setFont(PixelFont("Times New Roman", 19));
  AfterNote = MakeLabel(this, 136, 44);
  AfterNote->setGeometry(136, 44, 319, 13);
  AfterNote->setWordWrap(true);
  // AfterNote shares the top of the page with LCurrentFile and stays hidden until ShowCompletion
  // swaps them.
  AfterNote->hide();
  LCurrentFile = new QGroupBox(this);
  LCurrentFile->setGeometry(136, 34, 319, 125);
  LDownloadingFileFrom = MakeLabel(LCurrentFile, 6, 14);
  FileURL = new QLineEdit(LCurrentFile);
  FileURL->setGeometry(10, 28, 301, 13);
  FileURL->setFrame(false);
  FileURL->setReadOnly(true);
  // Read-only with no focus, so Tab skips the address and it cannot be edited.
  FileURL->setFocusPolicy(Qt::NoFocus);
  FileURL->setStyleSheet(
      QStringLiteral("QLineEdit { background: palette(button); color: palette(highlight); }"));
  FileSizeLab = MakeLabel(LCurrentFile, 6, 44);
  TransferRateLab = MakeLabel(LCurrentFile, 6, 60);
  EstimatedTimeLeftLab = MakeLabel(LCurrentFile, 6, 76);
  ProgressCurrentFile = MakeBar(LCurrentFile, 6, 96);
  LAllFiles = new QGroupBox(this);
  LAllFiles->setGeometry(136, 162, 319, 67);
  AllDownloading = MakeLabel(LAllFiles, 6, 16);
  ProgressAllFiles = MakeBar(LAllFiles, 6, 38);
  Bevel1 = new QFrame(this);
  Bevel1->setGeometry(10, 238, 447, 2);
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  AboutShadow = MakeLabel(this, 31, 234);
  // Created after AboutShadow, AboutLabel lies on top of it, and the shadow shows one pixel to the
  // right and below in another colour.
  AboutLabel = MakeLabel(this, 30, 233);
  for (QLabel* about : {AboutShadow, AboutLabel}) about->setFont(PixelFont("MS Sans Serif", 12));
  AboutShadow->setStyleSheet(QStringLiteral("color: palette(highlight);"));
  AboutLabel->setStyleSheet(QStringLiteral("color: palette(shadow);"));
  FinishBtn = MakeButton(this, 296, 248, 75, 25);
  // Disabled until ShowCompletion enables it; its click hands control back to the engine through
  // AbortUpgrade.
  FinishBtn->setEnabled(false);
  CancelBtn = MakeButton(this, 380, 248, 75, 25);
  CancelBtn->setDefault(true);
  connect(FinishBtn, &QPushButton::clicked, this, [this] {
    if (engine_.AbortUpgrade) engine_.AbortUpgrade();
  });
  connect(CancelBtn, &QPushButton::clicked, this,
          [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });
}

void TupUpgraderWizardForm::Prepare() {
  QString about =
      QStringLiteral(" ") + WidgetText(LoadResourceString(kSharedStringId)) + QStringLiteral(" ");
  AboutLabel->setText(about);
  AboutShadow->setText(about);
  // Prepare runs before show() in ShowWizard; changing window flags on a visible window hides it.
  bool stayOnTop = engine_.StayOnTop ? engine_.StayOnTop() : true;
  setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
  QImage picture = engine_.Picture ? engine_.Picture() : QImage();
  // A null image keeps the built-in picture.
  if (!picture.isNull()) Image1->setPixmap(QPixmap::fromImage(picture));
  EstimatedTimeLeftLab->setText(Msg(kMsgPreparing));
  setWindowTitle(Msg(kMsgCaption));
  WizardTitle->setText(Msg(kMsgDownloadingTitle));
  LCurrentFile->setTitle(QStringLiteral(" ") + Msg(kMsgCurrentFileGroup) + QStringLiteral(" "));
  LAllFiles->setTitle(QStringLiteral(" ") + Msg(kMsgAllFilesGroup) + QStringLiteral(" "));
  LDownloadingFileFrom->setText(Msg(kMsgDownloadingFrom));
  FinishBtn->setText(Msg(kMsgNext));
  CancelBtn->setText(Msg(kMsgCancel));
  for (QLabel* label :
       {WizardTitle, LDownloadingFileFrom, EstimatedTimeLeftLab, AboutLabel, AboutShadow}) {
    label->adjustSize();
  }
}

void TupUpgraderWizardForm::CloseQuietly() {
  // Setting quiet_ first makes closeEvent skip both the question and the abort.
  quiet_ = true;
  close();
}

void TupUpgraderWizardForm::closeEvent(QCloseEvent* event) {
  // Answering No ignores the event, so the wizard stays open and nothing is aborted.
  if (!quiet_ &&
      !ShowBox(this, LoadMessageUtf8(kMsgAbortQuestion), TitleUtf8(), BoxIcon::Question, true)) {
    event->ignore();
    return;
  }
  event->accept();
  // The signal lets UpgradeDialogs drop its pointer; deleteLater frees the wizard once control
  // returns to the event loop.
  emit closedForGood();
  deleteLater();
  if (!quiet_ && engine_.AbortUpgrade) {
    // The local copy keeps the callable alive for the call even if the abort destroys the
    // EngineLink that engine_ refers to.
    auto abort = engine_.AbortUpgrade;  // the wizard is closed and forgotten by now
    abort();
  }
}

void TupUpgraderWizardForm::SetFileUrl(const AnsiString& url) {
  FileURL->setText(WidgetTextFromAnsi(url));
}

void TupUpgraderWizardForm::SetAllFilesText(const AnsiString& text) {
  AllDownloading->setText(WidgetTextFromAnsi(text));
  // Labels here have no fixed width, so each is resized to fit its new text.
  AllDownloading->adjustSize();
}

void TupUpgraderWizardForm::SetFileSizeText(const AnsiString& text) {
  FileSizeLab->setText(WidgetTextFromAnsi(text));
  FileSizeLab->adjustSize();
}

void TupUpgraderWizardForm::SetTransferRateText(const AnsiString& text) {
  TransferRateLab->setText(WidgetTextFromAnsi(text));
  TransferRateLab->adjustSize();
}

void TupUpgraderWizardForm::SetTimeLeftText(const AnsiString& text) {
  EstimatedTimeLeftLab->setText(WidgetTextFromAnsi(text));
  EstimatedTimeLeftLab->adjustSize();
}

void TupUpgraderWizardForm::SetCurrentFileProgress(int percent) {
  // The value is read against the bar's current range: percent at first, but 0..5000 once the
  // finishing steps have reset it, and values outside the range are ignored by QProgressBar.
  ProgressCurrentFile->setValue(percent);
}

void TupUpgraderWizardForm::SetAllFilesProgress(int percent) {
  ProgressAllFiles->setValue(percent);
}

void TupUpgraderWizardForm::Focus() {
  activateWindow();
  setFocus();
}

FileSystem& TupUpgraderWizardForm::Fs() {
  // An injected file system wins; otherwise a PosixFileSystem is made on first use and kept for
  // the wizard's lifetime.
  if (finish_.fileSystem) return *finish_.fileSystem;
  if (!ownFs_) ownFs_ = std::make_unique<PosixFileSystem>();
  return *ownFs_;
}

void TupUpgraderWizardForm::ShowBusyPage() {
  WizardTitle->setText(QStringLiteral("打印软件下载成功，正在更新..."));
  WizardTitle->adjustSize();
  LDownloadingFileFrom->hide();
  FileURL->setText(QStringLiteral("软件正在更新，请不要退出该程序！"));
  // Cancel is disabled so the installation cannot be closed from the window; FileURL is reused to
  // show a notice.
  CancelBtn->setEnabled(false);
  FileSizeLab->hide();
  TransferRateLab->hide();
  EstimatedTimeLeftLab->hide();
  FinishBtn->setText(Msg(kMsgOk));
  FinishBtn->setEnabled(false);
  // Paints at once because the backup that follows blocks the user-interface thread without
  // returning to the event loop.
  repaint();
}

bool TupUpgraderWizardForm::BackupAndInstall() {
  ShowBusyPage();
  // Installation runs only after a successful backup, because it is given the archive that the
  // backup wrote.
  if (!BackupInstallation()) return false;
  return InstallStagedFiles();
}

bool TupUpgraderWizardForm::BackupInstallation() {
  std::tm date{};
  // The date can be injected; otherwise today's local date names the archive.
  if (finish_.today) {
    date = finish_.today();
  } else {
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &date);
  }
  archiveName_ = BackupArchiveName(date);
  const std::string& program = finish_.programFolder;
  try {
    MakeDirsBelow(Fs(), program, kBackupFolder);
    // The backup reports no progress of its own: the bar jumps to 2000 of 5000 before writing and
    // to 5000 when done.
    ProgressCurrentFile->setRange(0, 5000);
    ProgressCurrentFile->setValue(2000);
    WriteBackupArchive(Fs(), program, program + kBackupFolder + archiveName_);
    ProgressCurrentFile->setValue(5000);
    return true;
  } catch (const std::exception&) {
    ShowBox(this, "备份失败，请重新升级！", "提示", BoxIcon::None, false);
    return false;
  }
}

bool TupUpgraderWizardForm::InstallStagedFiles() {
  const std::string program = finish_.programFolder;
  // This must match the path BackupInstallation wrote, so it relies on archiveName_ set by that
  // step.
  const std::string archive = program + kBackupFolder + archiveName_;
  ProgressCurrentFile->setRange(0, 5000);
  ProgressCurrentFile->setValue(0);
  // The settings are loaded from program + kSettingsFile only when the migration is called.
  auto migrate = [program](const MigrationPaths& paths) {
    DatabaseMigration(paths, LoadMigrationSettings(program + kSettingsFile)).MigrateDatabase();
  };
  try {
    ts::updater::InstallStagedFiles(Fs(), program, archive, migrate, [this](int position) {
      // Positions arrive on the 0..5000 range set above.
      ProgressCurrentFile->setValue(position);
    });
    return true;
  } catch (const InstallError& e) {
    ShowBox(this, InstallFailedNoteUtf8(e.what(), e.restored(), archive),
            SafeguardTextUtf8(SafeguardText::kCaption), BoxIcon::Error, false);
    return false;
  }
}

void TupUpgraderWizardForm::ShowCompletion() {
  WizardTitle->setText(Msg(kMsgCompletedTitle));
  WizardTitle->adjustSize();
  MessageArg args[] = {ApplicationTitle()};
  // 319 is the width of the group boxes that AfterNote replaces on the page.
  WrapInto(AfterNote, 319, WidgetText(FormatMessageUtf8(kMsgCompletionNote, args)));
  AfterNote->show();
  LCurrentFile->hide();
  LAllFiles->hide();
  CancelBtn->setEnabled(false);
  FinishBtn->setText(Msg(kMsgOk));
  FinishBtn->setEnabled(true);
  FinishBtn->setFocus();
}

// --- the engine's face --------------------------------------------------------------------

UpgradeDialogs::UpgradeDialogs(EngineLink engine, FinishContext finish)
    : engine_(std::move(engine)), finish_(std::move(finish)) {
  // Without a program folder there is nothing to recover.
  if (finish_.programFolder.empty()) return;
  try {  // an installation cut short by a crash or power loss is finished before anything else
    PosixFileSystem fs;
    // Recovery runs before any window is shown; a failure is kept in unfinishedRestore_ for the
    // engine to read through UnfinishedRestore().
    RecoverInterruptedInstall(finish_.fileSystem ? *finish_.fileSystem : fs, finish_.programFolder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "updater: the interrupted installation could not be restored yet: %s\n",
                 e.what());
    unfinishedRestore_ = e.what();
  }
}

UpgradeDialogs::~UpgradeDialogs() {
  // Deleting a null pointer does nothing, so a window never made or already freed is skipped.
  delete question_.data();
  delete password_.data();
  TupUpgraderWizardForm* wizard = wizard_;
  // wizard_ is cleared first; CloseQuietly skips the question and the abort, and the delete then
  // frees the wizard at once rather than through deleteLater.
  wizard_ = nullptr;
  if (wizard) {
    wizard->CloseQuietly();
    delete wizard;
  }
}

void UpgradeDialogs::SetLanguage(TupUpgraderLanguage language) {
  SetMessageLanguage(language);
  // Passes MessageLanguage() rather than `language`, so Qt's buttons follow the language the
  // message table actually took.
  UseQtTranslationsFor(MessageLanguage());
}
AnsiString UpgradeDialogs::LoadMessage(int index) { return updater::LoadMessage(index); }
AnsiString UpgradeDialogs::FormatMessage(int index, std::span<const MessageArg> args) {
  return updater::FormatMessage(index, args);
}

void UpgradeDialogs::ShowError(const AnsiString& text) {
  // Boxes are parented on the wizard while it exists; a null QPointer makes them top-level.
  ShowBox(wizard_, AnsiToUtf8(text), LoadMessageUtf8(kMsgCaption), BoxIcon::Error, false);
}

bool UpgradeDialogs::AskWarningYesNo(const AnsiString& text, const AnsiString& caption) {
  return ShowBox(wizard_, AnsiToUtf8(text), AnsiToUtf8(caption), BoxIcon::Warning, true);
}

void UpgradeDialogs::ShowNote(const AnsiString& text, const AnsiString& caption) {
  ShowBox(wizard_, AnsiToUtf8(text), AnsiToUtf8(caption), BoxIcon::None, false);
}

bool UpgradeDialogs::ShowUnfinishedRestore(const std::string& why) {
  ShowBox(wizard_, UnfinishedRestoreNoteUtf8(why), SafeguardTextUtf8(SafeguardText::kCaption),
          BoxIcon::None, false);
  // The note has only OK, so this always returns true.
  return true;
}

namespace {
int AdminNoteRow() {
  const TupUpgraderLanguage language = MessageLanguage();
  // Only the two Chinese languages have their own rows; every other language uses the English one.
  return language == TupUpgraderLanguage::wlChineseSimplified    ? kNoteChineseSimplified
         : language == TupUpgraderLanguage::wlChineseTraditional ? kNoteChineseTraditional
                                                                 : kNoteEnglish;
}
}  // namespace

void UpgradeDialogs::ShowCannotWrite(const std::string& folder, int error) {
  const int row = AdminNoteRow();
  ShowBox(wizard_, CannotWriteNoteUtf8(folder, error, row), AdminNoteCaptionUtf8(row),
          BoxIcon::Error, false);
}

void UpgradeDialogs::ShowNoTrustedKey() {
  const int row = AdminNoteRow();
  ShowBox(wizard_, NoTrustedKeyNoteUtf8(row), AdminNoteCaptionUtf8(row), BoxIcon::Warning, false);
}

void UpgradeDialogs::ShowNoRoom(const std::string& folder, uint64_t needed, uint64_t free) {
  const int row = AdminNoteRow();
  ShowBox(wizard_,
          NoRoomNoteUtf8(folder, static_cast<double>(needed) / (1 << 20),
                         static_cast<double>(free) / (1 << 20), row),
          AdminNoteCaptionUtf8(row), BoxIcon::Warning, false);
}

bool UpgradeDialogs::AskUpgrade(const AnsiString& message) {
  // Each question is made afresh with the current decline setting and deleted after exec().
  if (!question_) question_ = new TupUpgraderUpgradeMessageForm();
  question_->Prepare(AnsiToUtf8(message), mayDecline_);
  bool yes = question_->exec() == QDialog::Accepted;
  delete question_.data();  // each showing starts from a fresh window
  return yes;
}

bool UpgradeDialogs::AskPassword(TupUpgrader&) { return AskPassword(); }

bool UpgradeDialogs::AskProxyPassword(TupUpgrader&) { return AskPassword(true); }

bool UpgradeDialogs::AskPassword(bool proxy) {
  // Like the question, the password dialog lives only for one showing.
  if (!password_) password_ = new TupUpgraderPasswordForm(engine_);
  password_->Prepare(proxy);
  bool ok = password_->exec() == QDialog::Accepted;
  delete password_.data();
  return ok;
}

IUpgradeWizard* UpgradeDialogs::ShowWizard(TupUpgrader&) { return ShowWizard(); }

TupUpgraderWizardForm* UpgradeDialogs::ShowWizard() {
  if (!wizard_) {
    wizard_ = new TupUpgraderWizardForm(engine_, finish_);
    // When the wizard closes itself, wizard_ is cleared, so the next ShowWizard builds a new one.
    QObject::connect(wizard_, &TupUpgraderWizardForm::closedForGood, [this] { wizard_ = nullptr; });
  }
  // Prepare runs on every showing and resets the titles, texts and stay-on-top flag.
  wizard_->Prepare();
  wizard_->show();
  return wizard_;
}

// Returns null when no wizard is open.
IUpgradeWizard* UpgradeDialogs::Wizard() { return wizard_.data(); }

void UpgradeDialogs::CloseWindows() {
  if (question_) {
    // done() bypasses the reject() override, so even a question that may not be declined is ended;
    // deleteLater lets its exec() unwind first.
    question_->done(QDialog::Rejected);
    question_->deleteLater();
    question_ = nullptr;
  }
  if (wizard_) {
    TupUpgraderWizardForm* wizard = wizard_;
    // The pointer is cleared before the quiet close; the wizard then frees itself through
    // deleteLater.
    wizard_ = nullptr;
    wizard->CloseQuietly();
  }
}

}  // namespace ts::updater

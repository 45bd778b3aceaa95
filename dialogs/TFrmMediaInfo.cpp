/*
 * Shows what is known about one media file in a fixed-size window whose fields are all read-only.
 * The constructor only lays out the controls and keeps the path; FormShow then reads the
 * properties in one call and spreads them over both pages. Small helpers create, name and place
 * the controls so that the rows share their columns and their look.
 */
#include "dialogs/TFrmMediaInfo.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "playback/mediainfo/MediaProperties.h"

namespace reelvista::dialogs {

namespace {

constexpr QSize kClientSize(561, 286);

// Qt tries the families in order, so characters missing from the first, such as Chinese ones, can
// come from the second.
QFont tahoma() {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK SC")});
    return font;
}

// Returns the pointer with its own type, so a control can be created, placed and assigned to its
// member in one expression.
template <class Control>
Control* placed(Control* control, const char* name, int x, int y, int width, int height) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(x, y, width, height);
    return control;
}

// The caption ends at 32 + 73 = 105, just before the value column at 112.
QLabel* label(QWidget* page, const char* name, const QString& caption, int y) {
    return placed(new QLabel(caption, page), name, 32, y, 73, 20);
}

// A line edit paints its background from the Base role, so the chosen colour is stored there
// whichever role was asked for. Base gives plain white; another role gives the tooltip colour of
// the current palette.
QLineEdit* valueEdit(QWidget* page, const char* name, int y, QPalette::ColorRole background) {
    auto* edit = placed(new QLineEdit(page), name, 112, y, 121, 18);
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setFont(tahoma());
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, background == QPalette::Base
                                         ? QColor(Qt::white)
                                         : palette.color(QPalette::ToolTipBase));
    edit->setPalette(palette);
    return edit;
}

QPlainTextEdit* memo(QWidget* page, const char* name) {
    auto* text = new QPlainTextEdit(page);
    text->setObjectName(QLatin1String(name));
    text->setReadOnly(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setFont(tahoma());
    return text;
}

}  // namespace

// The path is not touched here, so creating the window costs no file access. It may be empty and
// is passed on unchanged when the window is shown.
TFrmMediaInfo::TFrmMediaInfo(QString playedPath, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      playedPath_(std::move(playedPath)) {
    setObjectName(QStringLiteral("TFrmMediaInfo"));
    setWindowTitle(QStringLiteral("媒体属性显示"));
    setFixedSize(kClientSize);

    PageControl1 = placed(new QTabWidget(this), "PageControl1", 0, 0, kClientSize.width(),
                          kClientSize.height());
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    // The pages keep the height the controls were placed for.
    PageControl1->setDocumentMode(true);
    PageControl1->addTab(TabSheet1, QStringLiteral("描述       "));
    PageControl1->addTab(TabSheet2, QStringLiteral("媒体数据"));

    Edit_file = placed(new QLineEdit(TabSheet1), "Edit_file", 24, 12, 505, 18);
    Edit_file->setReadOnly(true);
    Edit_file->setFrame(false);
    Edit_file->setFont(tahoma());
    TePanel1 = placed(new QFrame(TabSheet1), "TePanel1", 0, 40, 553, 3);
    TePanel1->setFrameStyle(QFrame::HLine | QFrame::Raised);

    TeLabel1 = label(TabSheet1, "TeLabel1", QStringLiteral("类型:"), 56);
    Edit1 = valueEdit(TabSheet1, "Edit1", 56, QPalette::ToolTipBase);
    TeLabel2 = label(TabSheet1, "TeLabel2", QStringLiteral("大小:"), 80);
    Edit2 = valueEdit(TabSheet1, "Edit2", 80, QPalette::Base);
    TeLabel3 = label(TabSheet1, "TeLabel3", QStringLiteral("媒体长度:"), 104);
    Edit3 = valueEdit(TabSheet1, "Edit3", 104, QPalette::Base);
    TeLabel4 = label(TabSheet1, "TeLabel4", QStringLiteral("视频尺寸:"), 128);
    Edit4 = valueEdit(TabSheet1, "Edit4", 128, QPalette::Base);
    TeLabel5 = label(TabSheet1, "TeLabel5", QStringLiteral("创作:"), 152);
    Edit5 = valueEdit(TabSheet1, "Edit5", 152, QPalette::Base);
    Memo2 = memo(TabSheet1, "Memo2");
    Memo2->setGeometry(24, 176, 505, 80);

    Memo1 = memo(TabSheet2, "Memo1");
    // The layout makes the report fill the second page, whatever size the tab widget gives it; the
    // first page uses fixed positions instead.
    auto* fill = new QVBoxLayout(TabSheet2);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(Memo1);
}

// Only a show made by the program reads the file. Restoring a minimised window sends a spontaneous
// event and keeps the texts already there.
void TFrmMediaInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Runs in the calling thread, so the window waits until the properties are read. Each call
// replaces all the texts, which makes it fit to run again on a later show.
void TFrmMediaInfo::FormShow() {
    const mediainfo::MediaProperties properties = mediainfo::readMediaProperties(playedPath_);
    Edit_file->setText(properties.file);
    // Setting the text leaves the cursor at its end, which would scroll a long path to its tail;
    // this brings the beginning into view.
    Edit_file->setCursorPosition(0);
    Edit1->setText(properties.format);
    Edit2->setText(properties.size);
    Edit3->setText(properties.length);
    Edit4->setText(properties.videoSize);
    Edit5->setText(properties.author);
    Memo2->setPlainText(properties.streams.join(QLatin1Char('\n')));
    Memo1->setPlainText(properties.report);
}

}  // namespace reelvista::dialogs

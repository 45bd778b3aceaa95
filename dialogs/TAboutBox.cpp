/*
 * Lays out the about window at fixed positions and makes one of its labels act as a mail link. The
 * label's mouse events pass through eventFilter(), which calls CommentsClick() to open the
 * author's address from the settings in programFolder_. The OK button is placed twice: by the
 * client width in the constructor and by the frame width when the window is shown.
 */
#include "dialogs/TAboutBox.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>

#include "dialogs/HelpCommands.h"
#include "platform/ProgramPaths.h"
#include "platform/Rounding.h"
#include "resources/Icons.h"

namespace reelvista::dialogs {

namespace {

constexpr QSize kClientSize(305, 142);
constexpr int kButtonWidth = 65;

// Characters that the first family lacks, such as the Chinese ones in Label5, can be taken from
// the second.
QFont fontOf(const char* family) {
    QFont chosen;
    chosen.setFamilies({QLatin1String(family), QStringLiteral("Noto Sans CJK SC")});
    return chosen;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int width,
              int height) {
    auto* control = new QLabel(text, parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(x, y, width, height);
    control->setFont(fontOf("Microsoft Sans Serif"));
    // The text colour is set to black explicitly, so it does not follow the desktop's palette.
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    control->setPalette(palette);
    return control;
}

}  // namespace

// Left edge that centres a button in the given width. A width of 305 and a button of 65 leave 240
// to share between the sides. With a width of 60 the rest is -5: it is passed on as 5 and the
// result negated, so the helper gets no negative number and both directions round alike.
int centredButtonLeft(int outerWidth, int buttonWidth) {
    const int free = outerWidth - buttonWidth;
    return free >= 0 ? platform::roundHalfEven(free, 2) : -platform::roundHalfEven(-free, 2);
}

// An empty programFolder stands for the program's settings folder, which is where the author's
// mail address is read from.
TAboutBox::TAboutBox(QWidget* parent, QString programFolder)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      programFolder_(programFolder.isEmpty() ? platform::programPaths().settingsFolder
                                             : std::move(programFolder)) {
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("       About"));
    setFixedSize(kClientSize);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(6, 8, 41, 41);
    Image1->setScaledContents(true);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->setPixmap(resources::applicationIcon().pixmap(64, 64));

    Label2 = label(this, "Label2", QStringLiteral("Reelvista"), 72, 8, 180, 25);
    Version2 =
        label(this, "Version2", QStringLiteral("Version " REELVISTA_VERSION), 72, 24, 105, 15);
    Label4 = label(this, "Label4", QStringLiteral("Copyright © 2024 Reelvista"), 72, 40, 180, 22);
    Label5 = label(this, "Label5", QStringLiteral("设计：Reelvista 开发组"), 72, 60, 150, 19);
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->setToolTip(QStringLiteral("Send email to Author"));
    // QLabel has no clicked signal, so the click is picked out of the label's events in
    // eventFilter().
    Label5->installEventFilter(this);

    Button2 = new QPushButton(QStringLiteral("确定"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(centredButtonLeft(kClientSize.width(), kButtonWidth), 112, kButtonWidth,
                         25);
    Button2->setFont(fontOf("Arial"));
    Button2->setDefault(true);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; the button is placed just for those the program causes.
    if (!event->spontaneous())
        FormShow();
}

void TAboutBox::FormShow() {
    // The frame width includes the window's borders, so the result can lie further right than the
    // constructor's position, which used the client width.
    Button2->move(centredButtonLeft(frameGeometry().width(), Button2->width()), Button2->y());
}

void TAboutBox::CommentsClick() {
    openAuthorMail(programFolder_);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    // The click counts on release of the left button, and only inside the label, so pressing it
    // and dragging away cancels.
    if (watched == Label5 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        Label5->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        CommentsClick();
        // Consumes the release, so the label does not handle it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace reelvista::dialogs

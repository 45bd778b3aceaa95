/*
 * Turns the top band's controls into player calls and shows the player's progress on them. A
 * button click triggers an action in Commands, whose handler, added by registerCommands(), calls
 * the player; a menu item on the same action takes the same path. The volume bar reaches the
 * player through valueChanged, while the position bar and the title are watched through
 * eventFilter(), because their work depends on the press and the release of the mouse. Files
 * picked in the open dialog go into the library's list first, and playback then starts from a row
 * of that list.
 */
#include "app/TransportArea.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QProxyStyle>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Commands.h"
#include "app/LibraryPane.h"
#include "app/Player.h"
#include "app/TitleLabel.h"
#include "library/PlayList.h"
#include "platform/DialogFolder.h"
#include "platform/ProgramPaths.h"
#include "resources/Icons.h"

namespace reelvista::app {

namespace {

// Titles up to this many characters stand in the middle of the label, longer ones at its left.
constexpr int kLongTitle = 40;

// The parent owns the button. Buttons are 40 pixels wide, so the x values 6, 54 and 102 leave gaps
// of 8 pixels between them.
QToolButton* makeButton(QWidget* parent, const char* name, const QIcon& icon, int x,
                        const QString& hint) {
    auto* button = named(new QToolButton(parent), name);
    button->setIcon(icon);
    button->setIconSize(QSize(28, 28));
    button->setGeometry(x, 26, 40, 40);
    button->setAutoRaise(false);
    button->setToolTip(hint);
    return button;
}

// A click beside the handle puts the handle there, as in every player, instead of moving it
// by a page.
class JumpToClickStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Only this hint is answered here; the others go to the base style, so the slider keeps
        // its usual look.
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

TransportArea::TransportArea(QWidget* band, Commands& commands, Player& player,
                             LibraryPane& library)
    : QObject(band), player_(player), library_(library), commands_(commands) {
    setObjectName(QStringLiteral("TransportArea"));
    using namespace reelvista::resources;
    Btn_Lowplay = makeButton(band, "Btn_Lowplay", slowPlayIcon(), 6, QStringLiteral("慢放"));
    Btn_Play = makeButton(band, "Btn_Play", playIcon(), 54, QStringLiteral("播放/暂停"));
    Btn_Fastplay = makeButton(band, "Btn_Fastplay", fastPlayIcon(), 102, QStringLiteral("快放"));

    TrackBar_Volume = named(new QSlider(Qt::Horizontal, band), "TrackBar_Volume");
    TrackBar_Volume->setGeometry(196, 31, 165, 31);
    TrackBar_Volume->setRange(0, 65535);
    TrackBar_Volume->setValue(32750);
    TrackBar_Volume->setSingleStep(1000);
    TrackBar_Volume->setPageStep(6553);
    TrackBar_Volume->setToolTip(QStringLiteral("音量"));

    InforPanel = named(new QFrame(band), "InforPanel");
    InforPanel->setFrameShape(QFrame::StyledPanel);
    InforPanel->setGeometry(420, 24, 260, 49);
    auto* infoLayout = new QVBoxLayout(InforPanel);
    infoLayout->setContentsMargins(2, 2, 2, 2);
    infoLayout->setSpacing(2);
    Lab_Name2 = named(new TitleLabel(QStringLiteral("欢迎"), InforPanel), "Lab_Name2");
    Lab_Name2->setAlignment(Qt::AlignCenter);
    Lab_Name2->setFixedHeight(22);
    TrackBar_Main = named(new QSlider(Qt::Horizontal, InforPanel), "TrackBar_Main");
    TrackBar_Main->setRange(0, 10000);
    // Built from the style's name, the proxy gets a base style of its own. Given the style object
    // instead, it would take ownership of a style that other widgets may share.
    auto* jumpStyle = new JumpToClickStyle(TrackBar_Main->style()->name());
    // setStyle() takes no ownership, so the slider becomes the parent that deletes the style.
    jumpStyle->setParent(TrackBar_Main);
    TrackBar_Main->setStyle(jumpStyle);
    TrackBar_Main->setFixedHeight(18);
    infoLayout->addWidget(Lab_Name2);
    infoLayout->addStretch(1);
    infoLayout->addWidget(TrackBar_Main);

    registerCommands(commands);
    connect(Btn_Play, &QAbstractButton::clicked, commands.action(Command::Btn_PlayClick),
            &QAction::trigger);
    connect(Btn_Fastplay, &QAbstractButton::clicked, commands.action(Command::Btn_FastplayClick),
            &QAction::trigger);
    connect(Btn_Lowplay, &QAbstractButton::clicked, commands.action(Command::Btn_LowplayClick),
            &QAction::trigger);
    // Connected after the initial 32750 is set, so building the bar neither sets the player's
    // volume nor emits volumeChanged.
    connect(TrackBar_Volume, &QSlider::valueChanged, this, &TransportArea::TrackBar_VolumeChange);
    TrackBar_Main->installEventFilter(this);
    Lab_Name2->installEventFilter(this);
    connect(&player_, &Player::phase, this, [this](const PlayerPhase& phase) {
        // A title of 40 characters is still centred, one of 41 starts at the left. Other phases
        // leave the title as it is.
        if (phase.kind == PlayerPhase::Kind::ItemStarted ||
            phase.kind == PlayerPhase::Kind::ItemBroken)
            showTitle(phase.title, phase.title.size() <= kLongTitle);
    });
}

void TransportArea::registerCommands(Commands& commands) {
    commands.add(Command::Btn_PlayClick, [this] { player_.Btn_PlayClick(); });
    commands.add(Command::MMStopClick, [this] { player_.MMStopClick(); });
    commands.add(Command::Menu_DVD_PauseClick, [this] { player_.Menu_DVD_PauseClick(); });
    commands.add(Command::Btn_FastplayClick, [this] { player_.Btn_FastplayClick(); });
    commands.add(Command::Btn_LowplayClick, [this] { player_.Btn_LowplayClick(); });
    commands.add(Command::Menu_OpenfileClick, [this] { Menu_OpenfileClick(); });
}

void TransportArea::Menu_OpenfileClick() {
    // One dialog at a time: the pointer turns null by itself when the closed dialog is deleted,
    // and the command works again.
    if (openDialog_)
        return;
    const QString settingsFolder = platform::programPaths().settingsFolder;
    auto* dialog = new QFileDialog(Btn_Play->window(), QStringLiteral("打开文件"),
                                   platform::lastDialogFolder(settingsFolder),
                                   QStringLiteral("All file(*.*) (*)"));
    dialog->setObjectName(QStringLiteral("OpenDialog1"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    openDialog_ = dialog;
    connect(dialog, &QFileDialog::filesSelected, this,
            [this, settingsFolder](const QStringList& files) {
                if (files.isEmpty())
                    return;
                platform::rememberDialogFolder(settingsFolder, files.first());
                addAndPlay(files);
            });
    // Returns at once, and the choice arrives later through filesSelected. That is why the dialog
    // lives on the heap and the lambda holds its own copy of the folder.
    dialog->open();
}

void TransportArea::addAndPlay(const QStringList& files) {
    library::PlayList& list = library_.playList();
    // The rows added now, whatever arrived while the dialog was open.
    const int firstNewRow = list.nextListRow();
    // Each path ends in a line break, the last one too: files a and b are passed as "a\r\nb\r\n".
    library_.ADDtoList(files.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), false);
    if (list.nextListRow() > 1)
        player_.StartPlayRow(firstNewRow, Player::StartPrelude::StopGraph);
}

void TransportArea::TrackBar_VolumeChange(int position) {
    player_.SetWaveVolume(position);
    emit volumeChanged(position);
}

int TransportArea::volumePosition() const {
    return TrackBar_Volume->value();
}

void TransportArea::setVolumePosition(int position) {
    // The slider limits the value to 0 to 65535 and emits valueChanged only on a change, so
    // setting the present position again does not reach the player.
    TrackBar_Volume->setValue(position);
}

void TransportArea::setPositionBar(int value) {
    // Moves made by the program emit no slider signals; the handle is still redrawn. The blocker
    // lifts when the method returns.
    const QSignalBlocker quiet(TrackBar_Main);
    TrackBar_Main->setValue(value);
}

void TransportArea::showTitle(const QString& title, bool centred) {
    Lab_Name2->showTitle(title, centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
}

bool TransportArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Lab_Name2) {
        // The window opens once the double click's button is up: opened on the press, it
        // would take that release, and the program would go on believing the button held
        // (which keys that need no button held then refuse).
        if (event->type() == QEvent::MouseButtonDblClick) {
            // Qt sends press, release, double click, release. Only the last release finds this
            // flag set, so a single click opens nothing.
            propertiesOnRelease_ = true;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && propertiesOnRelease_) {
            propertiesOnRelease_ = false;
            // Runs from the event loop, after the label has handled this release.
            QTimer::singleShot(0, this,
                               [this] { commands_.trigger(Command::MMenuPropertiesClick); });
        }
    }
    if (watched == TrackBar_Main) {
        if (event->type() == QEvent::MouseButtonPress) {
            player_.TrackBar_MainMouseDown();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The slider takes its new position from this release first.
            QTimer::singleShot(0, this, [this] {
                // A filter sees the event before the slider does, so value() read directly would
                // still be the old position. The maximum goes along to give the value its scale:
                // 2500 of 10000 is a quarter of the bar.
                player_.TrackBar_MainMouseUp(TrackBar_Main->value(), TrackBar_Main->maximum());
            });
        }
    }
    // The base class returns false, so these events still reach the slider and the label.
    return QObject::eventFilter(watched, event);
}

}  // namespace reelvista::app

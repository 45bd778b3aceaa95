/*
 * Drives the builder window through its real controls and checks what the user sees, what is
 * stored and when the main window's tree is reloaded. The fixture's open() shows a window and lets
 * it read the grid, build() clicks the start button and waits until it is enabled again, and
 * FakePrompts and FakeRegistry stand in for dialogs and registry. Folders, extensions and library
 * files must be prepared before the click or the opening that uses them. Table-driven suites cover
 * the controls, the settings file and damaged libraries.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "builder/BuildMessages.h"
#include "builder/BuilderSettings.h"
#include "builder/TFormSample.h"
#include "library/LibraryError.h"
#include "tests/builder/BuilderWindowFixture.h"
#include "tests/builder/FolderTree.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/TestSupport.h"

namespace reelvista::builder {
namespace {

using test::BuilderWindowFixture;

// One row of the control table. The name is the Qt object name by which findChild looks the widget
// up, so renaming a control in the window makes its row fail.
struct ControlCase {
    const char* name;
    QRect geometry;
    // Empty for a control without a caption.
    const char* caption;
};

// Found by googletest through argument-dependent lookup; without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const ControlCase& c, std::ostream* out) {
    *out << c.name;
}

// Widgets that are neither labels nor push buttons give a null string. It compares equal to the
// empty caption such controls have in the table.
QString captionOf(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QPushButton*>(control))
        return button->text();
    return QString();
}

class BuilderControlsTest : public BuilderWindowFixture,
                            public ::testing::WithParamInterface<ControlCase> {};

TEST_P(BuilderControlsTest, StandsAtItsPlaceWithItsCaption) {
    const ControlCase& c = GetParam();
    // open() has to show the window first, since a child widget counts as visible only while its
    // parents are shown.
    const auto* control = open().findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->geometry(), c.geometry) << c.name;
    EXPECT_EQ(captionOf(control), QString::fromUtf8(c.caption)) << c.name;
    EXPECT_TRUE(control->isVisible()) << c.name;
}

// Each rectangle is x, y, width, height within the window: Label1 starts at 16, 3 and is 329 wide
// and 17 high.
INSTANTIATE_TEST_SUITE_P(
    Table, BuilderControlsTest,
    ::testing::Values(ControlCase{"Label1", {16, 3, 329, 17}, "主文件夹 例子：D:\\Movies"},
                      ControlCase{"ListBox0", {16, 24, 169, 81}, ""},
                      ControlCase{"Button_ADDdir", {200, 24, 113, 25}, "增加文件夹"},
                      ControlCase{"Button_Del", {200, 56, 113, 25}, "移除文件夹"},
                      ControlCase{"Button_Make", {200, 88, 113, 25}, "开始"},
                      ControlCase{"Label4", {16, 110, 153, 16}, "电影分类显示"},
                      ControlCase{"ListBox1a", {16, 128, 209, 121}, ""},
                      ControlCase{"Label2", {16, 254, 153, 16}, "艺术家分类显示"},
                      ControlCase{"ListBox2a", {16, 272, 209, 121}, ""},
                      ControlCase{"TeMemo1", {240, 128, 185, 193}, ""},
                      ControlCase{"Lab_infor", {240, 328, 201, 65}, "消息显示"},
                      ControlCase{"TeLabel1", {352, 3, 105, 25}, "搜索过滤"},
                      ControlCase{"ListBox_Filter", {330, 24, 113, 57}, ""},
                      ControlCase{"Edit1", {330, 88, 65, 21}, ""},
                      ControlCase{"ButtonADD", {404, 88, 41, 25}, "增加"},
                      ControlCase{"DBGrid1", {464, 8, 313, 313}, ""},
                      ControlCase{"Button_sample", {424, 352, 75, 25}, "文件夹例子"},
                      ControlCase{"Bnt_Close", {672, 352, 75, 25}, "返回(&C)"}));

TEST_F(BuilderWindowFixture, TheWindowIsAFixedDialogWithItsSettings) {
    TForm_Auto& form = open();
    EXPECT_EQ(form.windowTitle(), "自动建立媒体数据库");
    EXPECT_EQ(form.size(), QSize(787, 402));
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(form.TeMemo1->isReadOnly());
    EXPECT_TRUE(form.TeMemo1->toPlainText().startsWith("自动建立电影数据库的条件\n"));
    EXPECT_EQ(form.TeMemo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(form.Lab_infor->wordWrap());
    EXPECT_EQ(form.Edit1->maxLength(), 10);
    EXPECT_EQ(form.DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(form.ListBox_Filter->actions(), QList<QAction*>{form.Menu_Remove});
    EXPECT_EQ(form.Menu_Remove->text(), "Remove");
    EXPECT_EQ(form.Timer1->interval(), 100);
}

// A settings file before the window opens, the list it must show, and the file's ending after the
// close. An absent content and an empty one are different cases: the first writes no file at all.
struct SettingsCase {
    const char* name;
    // Nothing: there is no settings file.
    std::optional<QByteArray> content;
    QStringList shown;
    // How the file ends after the close; nothing: there is still no file.
    std::optional<QByteArray> storedAfterClose;
};

void PrintTo(const SettingsCase& c, std::ostream* out) {
    *out << c.name;
}

class BuilderSettingsTest : public BuilderWindowFixture,
                            public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(BuilderSettingsTest, TheWindowOpensWithTheStoredListAndStoresItOnClose) {
    const SettingsCase& c = GetParam();
    if (c.content)
        writeSettings(*c.content);
    TForm_Auto& form = open();
    EXPECT_EQ(entries(form.ListBox_Filter), c.shown);
    EXPECT_TRUE(prompts.errors.isEmpty());
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(QFile::exists(settingsFile()), c.storedAfterClose.has_value());
    if (c.storedAfterClose) {
        // Only the ending is compared, because in the junk case the stored section follows other
        // bytes.
        EXPECT_TRUE(settings().endsWith(*c.storedAfterClose)) << settings().toStdString();
    }
}

// An entry counts only when a bar ends it, so ".TXT" alone shows nothing while ".TXT|" would. In
// the Entries case ".Z" is dropped, ".nfo" is shown as stored, and the close writes both remaining
// entries in upper case. The junk content passes its length explicitly because it begins with a
// zero byte, where a plain C string would end.
INSTANTIATE_TEST_SUITE_P(
    Files, BuilderSettingsTest,
    ::testing::Values(SettingsCase{"NoFile", std::nullopt, {}, "[Filter]\nFileExt=\n"},
                      SettingsCase{"Entries",
                                   "[Filter]\nFileExt=.TXT|.nfo|.Z|\n",
                                   {".TXT", ".nfo"},
                                   "[Filter]\nFileExt=.TXT|.NFO|\n"},
                      SettingsCase{"NoBar", "[Filter]\nFileExt=.TXT\n", {}, "[Filter]\nFileExt=\n"},
                      SettingsCase{"Empty", "", {}, "[Filter]\nFileExt=\n"},
                      SettingsCase{"Junk",
                                   QByteArray("\x00\xff[\n=|=\n\xfe|", 11),
                                   {},
                                   "\n[Filter]\nFileExt=\n"}));

TEST_F(BuilderWindowFixture, ListTypedWithoutASettingsFileIsKeptAfterTheClose) {
    ASSERT_FALSE(QFile::exists(settingsFile()));
    TForm_Auto& form = open();
    form.Edit1->setText(".nfo");
    form.ButtonADD->click();
    form.close();
    EXPECT_EQ(settings(), "[Filter]\nFileExt=.NFO|\n");
    // Builds a second window and then destroys the first, so form must not be used from here on.
    // Only the settings file carries the entry across, which is why it comes back in upper case.
    TForm_Auto& again = open();
    EXPECT_EQ(entries(again.ListBox_Filter), QStringList{".NFO"});
}

TEST_F(BuilderWindowFixture, ExtensionsAreAddedAsTypedAndStoredInUpperCase) {
    writeSettings("[Filter]\nFileExt=.TXT|\n");
    TForm_Auto& form = open();
    // Blanks around the text are trimmed before it is added, and text made only of blanks adds
    // nothing: three clicks give two new rows.
    form.Edit1->setText("  .nfo ");
    form.ButtonADD->click();
    form.Edit1->setText("   ");
    form.ButtonADD->click();
    form.Edit1->setText(".Jpg");
    form.ButtonADD->click();
    EXPECT_EQ(entries(form.ListBox_Filter), (QStringList{".TXT", ".nfo", ".Jpg"}));
    // The newest entry becomes both the current and the only selected row, so the selection has to
    // be cleared before another one is made below.
    EXPECT_EQ(form.ListBox_Filter->currentRow(), 2);
    EXPECT_EQ(form.ListBox_Filter->selectedItems(), QList{form.ListBox_Filter->item(2)});
    EXPECT_TRUE(form.Edit1->text().isEmpty());

    form.ListBox_Filter->clearSelection();
    form.ListBox_Filter->item(0)->setSelected(true);
    form.ListBox_Filter->item(2)->setSelected(true);
    // Removal goes by the selection, not by the current row. With rows 0 and 2 of three selected,
    // both go in one step and the middle one stays.
    form.Menu_Remove->trigger();
    EXPECT_EQ(entries(form.ListBox_Filter), QStringList{".nfo"});
    form.close();
    EXPECT_EQ(settings(), "[Filter]\nFileExt=.NFO|\n");
}

TEST_F(BuilderWindowFixture, MainFoldersComeFromTheFolderDialog) {
    TForm_Auto& form = open();
    // Without a folder the fake never calls back, as when the user cancels the dialog, and the
    // list must stay empty.
    prompts.nextFolder = std::nullopt;
    form.Button_ADDdir->click();
    EXPECT_EQ(form.ListBox0->count(), 0);
    // Four choices give three rows: the trailing slash is cut off, the same folder may stand in
    // the list twice, and the root folder is not added.
    for (const QString& chosen : {QStringLiteral("/media/u/电影/"), QStringLiteral("/media/u/电影"),
                                  QStringLiteral("/"), QStringLiteral("/srv/m")}) {
        prompts.nextFolder = chosen;
        form.Button_ADDdir->click();
    }
    EXPECT_EQ(entries(form.ListBox0), (QStringList{"/media/u/电影", "/media/u/电影", "/srv/m"}));

    // Rows put in by hand, as if left from an earlier build, to show that removing a main folder
    // empties the genre and artist lists too.
    form.ListBox1a->addItem("genre");
    form.ListBox2a->addItem("artist");
    form.ListBox0->setCurrentRow(1);
    form.Button_Del->click();
    EXPECT_EQ(entries(form.ListBox0), (QStringList{"/media/u/电影", "/srv/m"}));
    EXPECT_EQ(form.ListBox1a->count() + form.ListBox2a->count(), 0);
    // With nothing selected the button does nothing, even though the list still has rows.
    form.ListBox0->clearSelection();
    form.Button_Del->click();
    EXPECT_EQ(form.ListBox0->count(), 2);
}

// A main folder with one genre, one artist and two movies.
class BuilderBuildTest : public BuilderWindowFixture {
  protected:
    // Below m the first level is the genre and the second the artist, so Solo.mkv has a genre but
    // no artist. Notes.txt is taken in like a movie unless .TXT is excluded: a build gives two
    // rows with that exclusion and three without it.
    BuilderBuildTest() {
        tree.make({"m/Drama/Bond/Skyfall.mkv", "m/Drama/Bond/Notes.txt", "m/Drama/Solo.mkv"});
    }

    // The answer must be set before the click, because the fake dialog calls back while the click
    // is still being handled.
    void addMainFolder(TForm_Auto& form) {
        prompts.nextFolder = tree.path("m");
        form.Button_ADDdir->click();
    }

    // Reads the grid through its model, one string per row with the fields joined by a bar. Paths
    // are made relative to the tree, so expected rows do not depend on where the temporary folder
    // lies.
    QStringList gridRows(const TForm_Auto& form) const {
        QStringList rows;
        const QAbstractItemModel* model = form.DBGrid1->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList fields;
            for (int column = 0; column < model->columnCount(); ++column)
                fields << tree.relative(model->index(row, column).data().toString());
            rows << fields.join('|');
        }
        return rows;
    }

    test::FolderTree tree;
};

TEST_F(BuilderBuildTest, TheBuildFillsTheGridAndClosingReloadsTheTree) {
    TForm_Auto& form = open();
    EXPECT_EQ(form.DBGrid1->model()->rowCount(), 0);
    addMainFolder(form);
    form.Edit1->setText(".TXT");
    form.ButtonADD->click();
    build(form);

    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    // Solo.mkv lies directly in the genre folder and gets serial 1, ahead of the movie in the
    // artist folder below it. The text file is missing because of the exclusion added above.
    EXPECT_EQ(gridRows(form),
              (QStringList{"1|Solo|m/Drama/Solo.mkv", "2|Skyfall|m/Drama/Bond/Skyfall.mkv"}));
    EXPECT_EQ(form.Lab_infor->text(), messages::kFinished);
    EXPECT_EQ(entries(form.ListBox1a), QStringList{tree.path("m/Drama")});
    EXPECT_EQ(entries(form.ListBox2a), QStringList{tree.path("m/Drama/Bond")});
    EXPECT_TRUE(form.Button_Make->isEnabled());
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
    // A finished build only marks the reload as due; the close carries it out. Reloading during
    // the build's end would already show as 1 in the count here.
    EXPECT_EQ(dm.lock.state(), library::LibraryLock::State::ReloadPending);
    EXPECT_EQ(reloads, 0);

    form.Bnt_Close->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(reloads, 1);
}

TEST_F(BuilderBuildTest, TheWindowCannotBeClosedNorAFolderRemovedWhileTheBuildRuns) {
    TForm_Auto& form = open();
    addMainFolder(form);
    form.ListBox0->setCurrentRow(0);
    form.Button_Make->click();
    // The build runs on the worker; the window is back at once.
    EXPECT_FALSE(form.Button_Make->isEnabled());
    EXPECT_FALSE(form.Button_Del->isEnabled());
    EXPECT_EQ(form.cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(dm.lock.state(), library::LibraryLock::State::Building);
    // Tries each way past the disabled buttons: the window's close, the return button, reject(),
    // which Escape triggers in a Qt dialog, and the removal handler called directly, since a
    // disabled button would swallow the click.
    form.close();
    form.Bnt_Close->click();
    form.reject();
    form.Button_DelClick();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(entries(form.ListBox0), QStringList{tree.path("m")});

    ASSERT_TRUE(test::waitUntil([&] { return form.Button_Make->isEnabled(); }));
    EXPECT_TRUE(form.Button_Del->isEnabled());
    EXPECT_EQ(reloads, 0);
    // Three rows, because no extension was excluded and the text file counts as well.
    EXPECT_EQ(form.DBGrid1->model()->rowCount(), 3);

    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(reloads, 1);
}

TEST_F(BuilderWindowFixture, ClosingWithoutABuildLeavesTheTreeAlone) {
    TForm_Auto& form = open();
    form.Button_Make->click();
    // With no main folder the click ends in an information box before any work starts: the message
    // label keeps its first text, the lock is free, and the close therefore has no reload to carry
    // out.
    EXPECT_EQ(prompts.informations, QStringList{messages::kNoMainFolders});
    EXPECT_EQ(form.Lab_infor->text(), "消息显示");
    EXPECT_FALSE(dm.lock.busy());
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(reloads, 0);
}

// The window stays at the user's service while a long build runs: a click and a timer of the
// window's thread are answered before the build ends.
TEST_F(BuilderWindowFixture, TheWindowAnswersDuringALongBuild) {
    test::FolderTree tree;
    QStringList folders;
    // 20 genres with 100 artists each, one movie apiece, give the 2000 rows counted at the end.
    // The number also has to keep the build running past the checks in between; a much smaller
    // tree could finish first and fail them.
    for (int g = 0; g < 20; ++g)
        for (int a = 0; a < 100; ++a)
            folders << QStringLiteral("m/G%1/A%2/movie.mkv").arg(g).arg(a);
    tree.make(folders);
    TForm_Auto& form = open();
    prompts.nextFolder = tree.path("m");
    form.Button_ADDdir->click();
    form.Button_Make->click();
    ASSERT_FALSE(form.Button_Make->isEnabled());

    bool timerRan = false;
    // A zero timer fires as soon as the window's thread returns to its event loop. If the build
    // held that thread, the timer could run only after it, when the start button is enabled again.
    QTimer::singleShot(0, &form, [&] { timerRan = true; });
    ASSERT_TRUE(test::waitUntil([&] { return timerRan; }));
    EXPECT_FALSE(form.Button_Make->isEnabled()) << "the build ended before the timer ran";
    form.Edit1->setText(".nfo");
    form.ButtonADD->click();
    EXPECT_EQ(entries(form.ListBox_Filter), QStringList{".nfo"});
    EXPECT_FALSE(form.Button_Make->isEnabled()) << "the build ended before the click was answered";

    // The tree is local and is deleted when this test returns, before the fixture's window and
    // worker, so the build has to be over by then.
    ASSERT_TRUE(
        test::waitUntil([&] { return form.Button_Make->isEnabled(); }, std::chrono::seconds(120)));
    // The worker may still be reading the grid when the button comes back; the rows are counted
    // once it is idle.
    settle();
    EXPECT_EQ(form.DBGrid1->model()->rowCount(), 2000);
}

// After a build that failed on a library that cannot be written, the grid shows what the
// library still holds.
TEST_F(BuilderBuildTest, AfterAFailedBuildTheGridShowsWhatTheLibraryHolds) {
    const QString libraryFolder = programDir.filePath("lib");
    ASSERT_TRUE(QDir().mkpath(libraryFolder));
    test::ScratchMount disk(libraryFolder, 4 << 20);
    ASSERT_TRUE(disk.mounted()) << "cannot mount a scratch disk: " << disk.error();
    // Only the library moves to the scratch disk. The window still gets the program folder for its
    // settings file, which stays writable after the disk turns read-only.
    dm.setConnectionText(libraryFolder + "/");
    TForm_Auto& form = open();
    addMainFolder(form);
    build(form);
    const QStringList built = gridRows(form);
    ASSERT_EQ(built.size(), 3);
    // Turned read-only only after one successful build, so there are three rows that a failed
    // second build could lose.
    ASSERT_TRUE(disk.makeReadOnly()) << disk.error();

    build(form);
    ASSERT_EQ(prompts.errors.size(), 1) << prompts.errors.join('\n').toStdString();
    // Either text is accepted: one names a read-only file, the other a file that cannot be opened.
    EXPECT_TRUE(prompts.errors.first().startsWith("电影数据库文件是只读的") ||
                prompts.errors.first().startsWith("无法打开电影数据库文件"))
        << prompts.errors.first().toStdString();
    // The same rows with the column head still in place show that the grid was filled again, not
    // merely left empty after the error.
    EXPECT_EQ(gridRows(form), built);
    EXPECT_EQ(form.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), "电影名称");
}

// The library and the settings file on a disk that fills up during the build: the build says
// the disk is full, and the settings file written at the close on the full disk keeps what it
// held. The library is as it was, so the tree need not be loaded again.
TEST_F(BuilderWindowFixture, AFullDiskFailsTheBuildWithItsNameAndKeepsTheSettingsFile) {
    const QString folder = programDir.filePath("disk");
    ASSERT_TRUE(QDir().mkpath(folder));
    // 512 KiB has to hold the settings file and a new library, yet be too small for the movies
    // made below.
    test::ScratchMount disk(folder, 512 * 1024);
    ASSERT_TRUE(disk.mounted()) << "cannot mount a scratch disk: " << disk.error();
    // Hides the fixture's settingsFile(), which names the file in the program folder and not the
    // one on the scratch disk.
    const QString settingsFile = builderSettingsFile(folder + "/");
    const QByteArray stored = "[Filter]\nFileExt=.TXT|.NFO|\n";
    {
        QFile file(settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stored);
    }
    dm.setConnectionText(folder + "/");
    // Built by hand because open() passes the fixture's program folder, while here the settings
    // file must lie on the small disk as well.
    window = std::make_unique<TForm_Auto>(
        BuilderContext{dm, [this] { ++reloads; }, folder + "/", prompts, registry, registry});
    window->show();
    settle();
    ASSERT_EQ(entries(window->ListBox_Filter), (QStringList{".TXT", ".NFO"}));

    test::FolderTree tree;
    QStringList movies;
    // 100 genres with 40 movies give 4000 files. Each has a path of at least 91 characters below
    // the tree and a title of at least 42, so paths and titles alone come to 4000 × 133 = 532,000
    // characters, more than the 524,288 bytes of the disk.
    for (int g = 0; g < 100; ++g)
        for (int m = 0; m < 40; ++m)
            movies << QStringLiteral(
                          "m/Genre %1 with a long name to fill the pages/"
                          "movie %2 with a long name to fill the pages.mkv")
                          .arg(g)
                          .arg(m);
    tree.make(movies);
    prompts.nextFolder = tree.path("m");
    window->Button_ADDdir->click();
    build(*window);
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors.first().startsWith("磁盘已满"))
        << prompts.errors.first().toStdString();

    // The disk filled to its last byte, the list changed, and 返回.
    {
        QFile filler(folder + "/filler");
        // Unbuffered, so that each write reaches the disk and reports its failure at once. With a
        // buffer, write() could accept a block that no longer fits, and the loop would not stop
        // where the disk is full.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    // Changes the list, so the file compared below would differ from the stored bytes if the close
    // had managed to write it.
    window->Edit1->setText(".jpg");
    window->ButtonADD->click();
    window->Bnt_Close->click();
    EXPECT_FALSE(window->isVisible());
    QFile file(settingsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored);
    EXPECT_EQ(reloads, 0);
}

// A library file that cannot be opened and the beginning of the message it must lead to.
struct BrokenLibraryCase {
    const char* name;
    // Relative to the program folder; a file with this content is put there first.
    const char* file;
    // Nothing: no file is created, and the folder named in its path may be missing too.
    std::optional<QByteArray> content;
    // What the message says first.
    const char* explanation;
};

void PrintTo(const BrokenLibraryCase& c, std::ostream* out) {
    *out << c.name;
}

class BrokenLibraryTest : public test::BuilderWindowFixture,
                          public ::testing::WithParamInterface<BrokenLibraryCase> {};

TEST_P(BrokenLibraryTest, TheErrorIsShownAndTheWindowStaysUsable) {
    const BrokenLibraryCase& c = GetParam();
    const QString file = programDir.filePath(c.file);
    if (c.content) {
        QFile junk(file);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(*c.content);
    }
    // The library must point at the broken file before the window opens, since showing the window
    // already reads the grid.
    dm.A22D1O1Cao1n1.setDatabaseFile(file);
    QString expected;
    // Opens the library directly to learn the full text that the window has to show later. If the
    // open succeeded, the text would stay empty and the check after it would end the test.
    try {
        dm.A22D1O1Cao1n1.open();
    } catch (const library::LibraryError& error) {
        expected = error.text();
    }
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(expected.startsWith(QString::fromUtf8(c.explanation))) << expected.toStdString();

    TForm_Auto& form = open();
    // Showing the window is enough to meet the error; nothing has been clicked yet.
    EXPECT_EQ(prompts.errors, QStringList{expected});
    EXPECT_TRUE(form.isVisible());
    // The grid keeps its column heads, with no rows.
    EXPECT_EQ(form.DBGrid1->model()->columnCount(), 3);
    EXPECT_EQ(form.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), "序号");

    // The build meets the same error and ends with the window as it was.
    test::FolderTree tree;
    tree.make({"m/G/a.mkv"});
    prompts.nextFolder = tree.path("m");
    form.Button_ADDdir->click();
    build(form);
    // One message from the opening and one from the build. A further failed read of the grid must
    // not add a third.
    EXPECT_EQ(prompts.errors, (QStringList{expected, expected}));
    EXPECT_TRUE(form.Button_Make->isEnabled());
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
    form.close();
    EXPECT_FALSE(form.isVisible());
}

// The cut-off header is 16 bytes of SQLite's signature with its closing zero and 4 bytes more, 20
// of the 100 a full header has. Its length is given because the zeros inside would otherwise end
// the string early.
INSTANTIATE_TEST_SUITE_P(
    Libraries, BrokenLibraryTest,
    ::testing::Values(BrokenLibraryCase{"FolderMissing", "gone/MovieDataBaseEN.db", std::nullopt,
                                        "无法打开电影数据库文件。"},
                      BrokenLibraryCase{"NotADatabase", "MovieDataBaseEN.db", QByteArray(4096, 'x'),
                                        "电影数据库文件已损坏，或者不是数据库文件。"},
                      BrokenLibraryCase{"CutOffHeader", "MovieDataBaseEN.db",
                                        QByteArray("SQLite format 3\0\x10\0\x02\x02", 20),
                                        "电影数据库文件已损坏，或者不是数据库文件。"}));

TEST_F(BuilderWindowFixture, TheAssociationsAreWrittenOnceAfterATenthOfASecond) {
    TForm_Auto& form = open();
    // On a loaded machine the tick may already have come while the window was shown.
    EXPECT_EQ(form.Timer1->interval(), 100);
    EXPECT_TRUE(form.Timer1->isActive() || !registry.log.isEmpty());
    // The whole batch is written within one timer event on this thread, so once the log has a
    // first line it also has its last, the notification.
    ASSERT_TRUE(test::waitUntil([&] { return !registry.log.isEmpty(); }));
    EXPECT_EQ(registry.log.first(),
              "open HKEY_CURRENT_USER "
              "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.VOB");
    EXPECT_EQ(registry.log.last(), "notify .VOB .DAT .MKV");
    EXPECT_EQ(registry.log.filter("open ").size(), 13);
    // Both arguments go into one arg() call, which replaces them in a single pass, so the "%1" put
    // in for the second place stays literal text, as the command needs it.
    EXPECT_TRUE(registry.log.contains(QStringLiteral("write @=\"%1Reelvista.exe\" \"%2\"")
                                          .arg(programFolder(), QStringLiteral("%1"))));
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(BuilderWindowFixture, AFailingAssociationShowsTheErrorBox) {
    // Set before the window opens, because the timer may already tick while open() processes
    // events.
    registry.failingLine = "write Application=Reelvista.exe";
    TForm_Auto& form = open();
    ASSERT_TRUE(test::waitUntil([&] { return !prompts.errors.isEmpty(); }));
    EXPECT_EQ(prompts.errors, QStringList{"拒绝写入: write Application=Reelvista.exe"});
    // The failed write ends the batch: the log stops after three lines and never reaches the
    // notification. The window itself stays open.
    EXPECT_EQ(registry.log.size(), 3);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(BuilderWindowFixture, TheSampleWindowOpensWindowModalOnceAtATime) {
    TForm_Auto& form = open();
    form.Button_sample->click();
    const QList<TFormSample*> samples = form.findChildren<TFormSample*>();
    ASSERT_EQ(samples.size(), 1);
    TFormSample* sample = samples.first();
    EXPECT_TRUE(sample->isVisible());
    EXPECT_EQ(sample->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sample->windowTitle(), "Conformation folder sample");
    EXPECT_EQ(sample->size(), QSize(787, 402));
    // Calls the handler directly, since the sample window is modal to the form and a user's click
    // would not get through. The sample already open must be the only one.
    form.Button_sampleClick();
    EXPECT_EQ(form.findChildren<TFormSample*>().size(), 1);
    sample->close();
    // The sample is a child of the form and would otherwise live as long as it does. It has to be
    // deleted after its close, and the wait gives the event loop time for that; sample is not to
    // be used afterwards.
    ASSERT_TRUE(test::waitUntil([&] { return form.findChildren<TFormSample*>().isEmpty(); }));
}

}  // namespace
}  // namespace reelvista::builder

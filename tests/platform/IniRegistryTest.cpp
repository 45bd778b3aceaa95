/*
 * Checks the registry that IniRegistry keeps in an INI file, where each key is a section and each
 * value a line in it. The tests open, write and delete keys through the registry, then compare the
 * raw bytes of the store, which shows order, spelling and leftovers as well as values. The last
 * two tests use stores that cannot be written and expect a PlatformError.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/IniRegistry.h"
#include "platform/PlatformError.h"

namespace reelvista::platform {
namespace {

class IniRegistryTest : public ::testing::Test {
  protected:
    // Opens the file afresh on each call, so it sees only what has already reached the disk. A
    // missing store reads as empty.
    QByteArray stored() const {
        QFile file(registry_.storeFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    // The folder does not exist yet: the first write makes it.
    IniRegistry registry_{dir_.filePath(QStringLiteral("Reelvista/registry.ini"))};
};

TEST_F(IniRegistryTest, EachKeyIsASectionNamedByItsRootAndPath) {
    {
        // The path may start with a backslash or not, as the ".VOB" key below does; the section
        // name has exactly one between root and path. The value with an empty name is stored as
        // "@", and quotes in a value are written unchanged.
        const auto key = registry_.openKey(RootKey::CurrentUser, "\\Software\\Classes\\.VOB");
        key->writeString(QString(), "Reelvista.exe");
        key->writeString("Application", "\"/opt/r/Reelvista.exe\" \"%1\"");
        key->writeInteger("Count", -7);
    }
    registry_.openKey(RootKey::ClassesRoot, ".VOB")->writeString(QString(), "Reelvista.exe");
    EXPECT_EQ(stored(),
              "[HKEY_CURRENT_USER\\Software\\Classes\\.VOB]\n"
              "@=Reelvista.exe\n"
              "Application=\"/opt/r/Reelvista.exe\" \"%1\"\n"
              "Count=-7\n"
              "[HKEY_CLASSES_ROOT\\.VOB]\n"
              "@=Reelvista.exe\n");
}

TEST_F(IniRegistryTest, KeysAndValuesAreFoundWithoutRegardToCase) {
    registry_.openKey(RootKey::CurrentUser, "\\Software\\Classes\\.VOB")
        ->writeString("Application", "old");
    // Differs from the first path in case and by a trailing backslash, yet means the same key. The
    // value is replaced, while section and name keep the spelling they were first written with.
    registry_.openKey(RootKey::CurrentUser, "software\\CLASSES\\.vob\\")
        ->writeString("APPLICATION", "new");
    EXPECT_EQ(stored(), "[HKEY_CURRENT_USER\\Software\\Classes\\.VOB]\nApplication=new\n");
    EXPECT_EQ(
        registry_.storedValue(RootKey::CurrentUser, "\\Software\\Classes\\.Vob", "application"),
        "new");
    EXPECT_FALSE(
        registry_.storedValue(RootKey::ClassesRoot, "\\Software\\Classes\\.VOB", "Application"));
}

TEST_F(IniRegistryTest, OpeningCreatesTheKey) {
    // The returned key is dropped at once: opening alone writes the section, and opening again
    // must not add a second one.
    registry_.openKey(RootKey::LocalMachine, "\\Software\\Reelvista");
    registry_.openKey(RootKey::LocalMachine, "\\Software\\Reelvista");
    EXPECT_EQ(stored(), "[HKEY_LOCAL_MACHINE\\Software\\Reelvista]\n");
}

TEST_F(IniRegistryTest, DeletingAKeyTakesItsSubKeysButNotItsNeighbours) {
    // "\A\BC" begins with the same text as "\A\B" but is not below it, so a plain prefix match
    // would delete too much. Deleting "\a\b" takes "\A\B" and "\A\B\C", and leaves "\A\BC", the
    // parent "\A" and the same path under the other root.
    for (const char* path : {"\\A\\B", "\\A\\B\\C", "\\A\\BC", "\\A"})
        registry_.openKey(RootKey::ClassesRoot, path)->writeString(QString(), path);
    registry_.openKey(RootKey::CurrentUser, "\\A\\B")->writeString(QString(), "user");
    registry_.deleteKey(RootKey::ClassesRoot, "\\a\\b");
    // Deleting a key that does not exist changes nothing and does not throw.
    registry_.deleteKey(RootKey::ClassesRoot, "\\Missing");
    EXPECT_EQ(stored(),
              "[HKEY_CLASSES_ROOT\\A\\BC]\n@=\\A\\BC\n"
              "[HKEY_CLASSES_ROOT\\A]\n@=\\A\n"
              "[HKEY_CURRENT_USER\\A\\B]\n@=user\n");
}

TEST_F(IniRegistryTest, NamesAndValuesThatALineCannotHoldAreRefused) {
    const auto key = registry_.openKey(RootKey::CurrentUser, "\\K");
    // Written as a line, each of these names would read back as something else: "a=b" would split
    // at its "=", "@" is the unnamed value, and the others would lose a blank, look like a section
    // or a comment, or break into two lines.
    for (const char* name : {"a=b", "@", " padded", "[section", "; note", "two\nlines"})
        EXPECT_THROW(key->writeString(name, "v"), PlatformError) << name;
    EXPECT_THROW(key->writeString("name", "two\nlines"), PlatformError);
    EXPECT_THROW(registry_.openKey(RootKey::CurrentUser, "\\K]"), PlatformError);
    // The section comes from the successful open; the refused calls added nothing to it.
    EXPECT_EQ(stored(), "[HKEY_CURRENT_USER\\K]\n");
}

TEST(IniRegistryFailureTest, AStoreThatCannotBeWrittenFailsWithItsPath) {
    QTemporaryDir dir;
    // A plain file stands where the store's folder should be, so the folder cannot be made. Unlike
    // a permission bit, this stops root too.
    QFile blocker(dir.filePath(QStringLiteral("Reelvista")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    IniRegistry registry(dir.filePath(QStringLiteral("Reelvista/registry.ini")));
    try {
        registry.openKey(RootKey::CurrentUser, "\\Software");
        FAIL() << "the key was opened";
    } catch (const PlatformError& error) {
        EXPECT_TRUE(error.text().contains(registry.storeFile())) << error.text().toStdString();
    }
}

TEST(IniRegistryFailureTest, WithoutAFolderForTheStoreNothingIsWritten) {
    for (const QString& storeFile : {QString(), QStringLiteral("registry.ini")}) {
        IniRegistry registry(storeFile);
        EXPECT_THROW(registry.openKey(RootKey::CurrentUser, "\\Software"), PlatformError);
        EXPECT_THROW(registry.deleteKey(RootKey::CurrentUser, "\\Software"), PlatformError);
    }
    // A bare file name would resolve against the working directory, so this makes sure no store
    // was dropped there.
    EXPECT_FALSE(QFile::exists(QStringLiteral("registry.ini")));
}

}  // namespace
}  // namespace reelvista::platform

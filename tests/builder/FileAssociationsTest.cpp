/*
 * Checks the exact sequence of registry calls that makes the program the handler for its three
 * file types. A fake registry records each open, write, close and notification as a line of text
 * and can be told to fail at a given line. The expected log is built in one place and serves the
 * full run and, cut off at the failing line, a broken one.
 */
#include <gtest/gtest.h>

#include "builder/FileAssociations.h"
#include "platform/PlatformError.h"
#include "tests/platform/FakeRegistry.h"

namespace reelvista::builder {
namespace {

const QString kProgramFolder = QStringLiteral("/opt/reelvista/bin/");
const QString kCommand = QStringLiteral("\"/opt/reelvista/bin/Reelvista.exe\" \"%1\"");

// The registry's log of the whole work: each key opened, written once and closed.
QStringList expectedLog() {
    struct Write {
        const char* root;
        QString key;
        const char* name;
        QString value;
    };
    const QString fileExts =
        QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\");
    // The log is compared line by line, so the order here is part of the rule: per-user keys
    // first, then HKEY_CLASSES_ROOT, with the icon last.
    const QList<Write> writes = {
        {"HKEY_CURRENT_USER", fileExts + ".VOB", "Application", "Reelvista.exe"},
        {"HKEY_CURRENT_USER", "\\Software\\Classes\\.VOB", "@", "Reelvista.exe"},
        {"HKEY_CURRENT_USER", fileExts + ".DAT", "Application", "Reelvista.exe"},
        {"HKEY_CURRENT_USER", "\\Software\\Classes\\.DAT", "@", "Reelvista.exe"},
        {"HKEY_CURRENT_USER", fileExts + ".MKV", "Application", "Reelvista.exe"},
        {"HKEY_CURRENT_USER", "\\Software\\Classes\\.MKV", "@", "Reelvista.exe"},
        {"HKEY_CURRENT_USER",
         "\\Software\\Classes\\Applications\\Reelvista.exe\\shell\\open\\command", "@", kCommand},
        {"HKEY_CURRENT_USER", "\\Software\\Classes\\Reelvista.exe\\shell\\open\\command", "@",
         kCommand},
        {"HKEY_CLASSES_ROOT", "\\Reelvista.exe\\shell\\open\\command", "@", kCommand},
        {"HKEY_CLASSES_ROOT", ".VOB", "@", "Reelvista.exe"},
        {"HKEY_CLASSES_ROOT", ".DAT", "@", "Reelvista.exe"},
        {"HKEY_CLASSES_ROOT", ".MKV", "@", "Reelvista.exe"},
        {"HKEY_CLASSES_ROOT", "\\Reelvista.exe\\DefaultIcon", "@",
         "\"/opt/reelvista/bin/Reelvista.exe\""},
    };
    QStringList log;
    for (const Write& write : writes) {
        // Each arg call fills both places in one pass, so the %1 inside kCommand stays as text.
        log << QStringLiteral("open %1 %2").arg(write.root, write.key)
            << QStringLiteral("write %1=%2").arg(write.name, write.value) << "close";
    }
    log << "notify .VOB .DAT .MKV";
    return log;
}

TEST(FileAssociationsTest, TheStepsComeInTheirOrder) {
    test::FakeRegistry registry;
    // One fake serves as both arguments, which puts the notification into the same log as the
    // writes and lets their order be compared.
    writeFileAssociations(registry, registry, kProgramFolder);
    EXPECT_EQ(registry.log, expectedLog());
}

TEST(FileAssociationsTest, AFailingWriteEndsTheWorkThere) {
    test::FakeRegistry registry;
    registry.failingLine = "open HKEY_CURRENT_USER \\Software\\Classes\\.DAT";
    EXPECT_THROW(writeFileAssociations(registry, registry, kProgramFolder),
                 platform::PlatformError);
    const QStringList expected = expectedLog();
    // The index plus one takes in the failing open itself. No close follows it, because that key
    // was not opened.
    EXPECT_EQ(registry.log, expected.mid(0, expected.indexOf(registry.failingLine) + 1));

    registry.log.clear();
    // This line occurs three times in a full run; the work ends at the first, the key under
    // Applications.
    registry.failingLine = "write @=" + kCommand;
    EXPECT_THROW(writeFileAssociations(registry, registry, kProgramFolder),
                 platform::PlatformError);
    // The key that failed is closed all the same.
    EXPECT_EQ(registry.log.mid(registry.log.size() - 2),
              (QStringList{registry.failingLine, "close"}));
    EXPECT_FALSE(registry.log.contains("notify .VOB .DAT .MKV"));
}

TEST(FileAssociationsTest, AFailingIconStillTellsTheShell) {
    // The icon key can fail at its open or at its write. Neither may throw out of the call, unlike
    // the failures above: an exception here would fail the test.
    for (const QString& failing :
         {QStringLiteral("open HKEY_CLASSES_ROOT \\Reelvista.exe\\DefaultIcon"),
          QStringLiteral("write @=\"/opt/reelvista/bin/Reelvista.exe\"")}) {
        test::FakeRegistry registry;
        registry.failingLine = failing;
        writeFileAssociations(registry, registry, kProgramFolder);
        EXPECT_EQ(registry.log.last(), "notify .VOB .DAT .MKV") << failing.toStdString();
    }
}

}  // namespace
}  // namespace reelvista::builder

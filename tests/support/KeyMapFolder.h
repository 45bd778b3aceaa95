#pragma once

// A program folder of its own for the key-map file "remote control key.ini", for the tests
// of the file and of the dialog that edits it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "keys/RemoteKeyIni.h"

namespace reelvista::test {

// A key-map file from before the key and tempo functions: the fifteen first functions with
// their default keys, in file order.
inline const QByteArray kFifteenLineKeyMap =
    "[RemoteKey]\n"
    "Video full screen=F2\n"
    "Exit program=F4\n"
    "Play=F6\n"
    "Pause=F7\n"
    "Repeat=F8\n"
    "Next song=F9\n"
    "Karaoke channel=F10\n"
    "Main menu=F11\n"
    "Open play list=F12\n"
    "Back=Esc\n"
    "Increase volume=+\n"
    "Decrease volume=-\n"
    "Play list top=[\n"
    "Play list down=]\n"
    "Delete=Delete\n";

// What the first save writes: every function with its default key, in file order.
inline const QByteArray kFirstKeyMapSave = kFifteenLineKeyMap +
                                           "Key up=.\n"
                                           "Key down=,\n"
                                           "Original key=;\n"
                                           "Tempo up=*\n"
                                           "Tempo down=#\n"
                                           "Original tempo='\n";

class KeyMapFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther);
    }
    void writeFile(const QByteArray& content) {
        QFile file(keys::RemoteKeyIni::path(folder_));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray fileBytes() {
        QFile file(keys::RemoteKeyIni::path(folder_));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    QTemporaryDir dir_;
    QString folder_ = dir_.path() + QDir::separator();
};

}  // namespace reelvista::test

#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

namespace reelvista::test {

// A folder tree made in a temporary folder from short descriptions, relative to its root:
//   "a/b/movie.mkv"   an empty file (folders made as needed)
//   "a/b/"            a folder
//   "a/link -> ../x"  a symbolic link with that target
class FolderTree {
  public:
    FolderTree() { EXPECT_TRUE(root_.isValid()); }

    void make(const QStringList& entries) {
        for (const QString& entry : entries)
            makeEntry(entry);
    }

    QString path(const QString& relative = QString()) const {
        return relative.isEmpty() ? root_.path() : root_.filePath(relative);
    }

    // The path relative to the root, for reading stored paths back.
    QString relative(const QString& absolute) const {
        const QString prefix = root_.path() + QLatin1Char('/');
        return absolute.startsWith(prefix) ? absolute.mid(prefix.size()) : absolute;
    }

  private:
    void makeEntry(const QString& entry) {
        const qsizetype arrow = entry.indexOf(QLatin1String(" -> "));
        if (arrow >= 0) {
            const QString link = path(entry.left(arrow));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
            ASSERT_EQ(symlink(QFile::encodeName(entry.mid(arrow + 4)).constData(),
                              QFile::encodeName(link).constData()),
                      0)
                << link.toStdString();
        } else if (entry.endsWith(QLatin1Char('/'))) {
            ASSERT_TRUE(QDir().mkpath(path(entry))) << entry.toStdString();
        } else {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path(entry)).path()));
            QFile file(path(entry));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << entry.toStdString();
        }
    }

    QTemporaryDir root_;
};

}  // namespace reelvista::test

#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>

namespace reelvista::test {

// Makes a folder unwritable for the lifetime of the object. Folder permissions do not stop
// root, so when the tests run as root the effective user becomes "nobody" meanwhile; the
// folder's content stays readable for that user.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const QString& folder) : folder_(folder.toLocal8Bit()) {
        ::chmod(folder_.constData(), 0555);
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            switchedUser_ = ::seteuid(nobody ? nobody->pw_uid : 65534) == 0;
        }
    }
    ~ReadOnlyFolder() {
        if (switchedUser_)
            static_cast<void>(::seteuid(0));
        ::chmod(folder_.constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether writing into the folder is really refused now.
    bool effective() const {
        return ::faccessat(AT_FDCWD, folder_.constData(), W_OK, AT_EACCESS) != 0;
    }

  private:
    QByteArray folder_;
    bool switchedUser_ = false;
};

}  // namespace reelvista::test

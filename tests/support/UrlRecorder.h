#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace reelvista::test {

// Stands in for the desktop's handlers of the given URL schemes while it lives, and records
// every URL the program opens through QDesktopServices.
class UrlRecorder : public QObject {
    Q_OBJECT

  public:
    explicit UrlRecorder(QStringList schemes = {"file", "http", "https", "mailto"});
    ~UrlRecorder() override;

    const std::vector<QUrl>& urls() const { return urls_; }

  public slots:
    void handle(const QUrl& url);

  private:
    QStringList schemes_;
    std::vector<QUrl> urls_;
};

}  // namespace reelvista::test

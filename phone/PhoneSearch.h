#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThread>

#include <memory>
#include <mutex>

#include "search/LibraryRows.h"

namespace reelvista::search {
class SearchIndex;
class TextFolder;
}  // namespace reelvista::search

namespace reelvista::phone {

// Answers the phones' searches on a thread of its own, with the index the window searches and
// in the order the window shows its results. Of the queries one phone asks while it waits, only
// the last is answered: a phone that types fast gets the answer to what it shows.
class PhoneSearch : public QObject {
    Q_OBJECT
  public:
    // The songs one answer lists at most; it says how many match.
    static constexpr int kListedSongs = 50;

    explicit PhoneSearch(QObject* parent = nullptr);
    ~PhoneSearch() override;

    // The library the window shows, and its index; songs are named "<generation>.<movie>". A
    // query answered "not ready" before is answered again with it.
    void setLibrary(int generation, std::shared_ptr<const search::LibraryRows> rows,
                    std::shared_ptr<const search::SearchIndex> index);
    void ask(quint64 asker, qint64 sequence, const QString& text);
    // Drops what the asker still waits for.
    void forget(quint64 asker);

    // The answer message itself, for whoever answers on another thread (and the tests).
    static QByteArray answer(int generation, const search::LibraryRows* rows,
                             const search::SearchIndex* index, const search::TextFolder& folder,
                             qint64 sequence, const QString& text);

  signals:
    // The answer to the asker's last query, a message of the page's WebSocket.
    void answered(quint64 asker, const QByteArray& message);

  private:
    struct Pending {
        qint64 sequence = 0;
        QString text;
    };
    void answerNext();

    QThread thread_;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<search::TextFolder> folder_;  // the worker's own
    std::mutex mutex_;
    int generation_ = 0;
    std::shared_ptr<const search::LibraryRows> rows_;
    std::shared_ptr<const search::SearchIndex> index_;
    QHash<quint64, Pending> pending_;
    // The last query of each asker that was answered before there was an index.
    QHash<quint64, Pending> unready_;
    bool queued_ = false;
};

}  // namespace reelvista::phone

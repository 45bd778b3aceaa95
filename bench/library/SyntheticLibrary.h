#pragma once

// The synthetic library of the library benchmarks: G genres × A artists × M movies, plus 20
// movies without an artist per genre. Titles are "电影 artist-n" unless songs are asked for:
// then a share of the titles are Chinese song titles (a tenth of those in traditional script)
// and the rest English ones, and the artists' names are Chinese and English names, so that
// the search has pinyin to spell. The same arguments always give the same library.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace reelvista::bench {

struct SyntheticLibrary {
    int genres = 50;
    int artists = 200;
    int movies = 10;
    static constexpr int kArtistless = 20;
    // Percent of the titles that are Chinese songs; 0 keeps the plain "电影" titles.
    int chineseSongs = 0;

    int total() const { return genres * (artists * movies + kArtistless); }
};

class SyntheticNames {
  public:
    explicit SyntheticNames(int chineseShare) : chineseShare_(chineseShare) {}

    QString title(int serial) {
        if (int(next() % 100) < chineseShare_) {
            const bool traditional = next() % 10 == 0;
            const QString chars = traditional ? kTraditional : kSimplified;
            QString title;
            const int length = 2 + int(next() % 6);
            for (int i = 0; i < length; ++i)
                title += chars.at(int(next() % quint32(chars.size())));
            return title;
        }
        QString title = kWords.at(int(next() % quint32(kWords.size())));
        const int words = 1 + int(next() % 3);
        for (int i = 1; i < words; ++i)
            title += QLatin1Char(' ') + kWords.at(int(next() % quint32(kWords.size())));
        return title + QStringLiteral(" %1").arg(serial % 100);
    }

    QString artist(int id) {
        if (int(next() % 100) < chineseShare_ + 20)
            return QString(kSurnames.at(int(next() % quint32(kSurnames.size())))) +
                   kSimplified.at(int(next() % quint32(kSimplified.size()))) +
                   kSimplified.at(int(next() % quint32(kSimplified.size())));
        return kWords.at(int(next() % quint32(kWords.size()))) + QStringLiteral(" Band %1").arg(id);
    }

  private:
    quint32 next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

    inline static const QString kSimplified = QStringLiteral(
        "月亮代表我的心甜蜜忘情水中国人长城音乐银行爱你一万年天涯海角朋友红日小城故事夜来香"
        "梦想春天花开雨后星空蓝色大海风吹麦浪光阴似箭青春无悔思念远方回家路上");
    inline static const QString kTraditional =
        QStringLiteral("劉德華張學友鄧麗君愛你一萬年東風破後來聽見說話夢裡飛揚歲月風雲");
    inline static const QString kSurnames = QStringLiteral("刘张王李陈杨赵黄周吴徐孙马朱胡郭何林");
    inline static const QStringList kWords{
        QStringLiteral("Love"),  QStringLiteral("Night"), QStringLiteral("Dream"),
        QStringLiteral("Heart"), QStringLiteral("Blue"),  QStringLiteral("Summer"),
        QStringLiteral("Rain"),  QStringLiteral("Star"),  QStringLiteral("Dance"),
        QStringLiteral("Road"),  QStringLiteral("Fire"),  QStringLiteral("Moon"),
        QStringLiteral("Café"),  QStringLiteral("River"), QStringLiteral("Home"),
        QStringLiteral("Light")};

    int chineseShare_;
    quint32 state_ = 2463534242u;
};

// Writes the library into an open database with the program's schema.
inline void fillSyntheticLibrary(QSqlDatabase& db, const SyntheticLibrary& library) {
    SyntheticNames names(library.chineseSongs);
    const bool songs = library.chineseSongs > 0;
    QSqlQuery query(db);
    db.transaction();
    int serial = 0;
    for (int g = 1; g <= library.genres; ++g) {
        query.prepare("INSERT INTO Genre (YYID, name) VALUES (?, ?)");
        query.addBindValue(g);
        query.addBindValue(QStringLiteral("类型 %1").arg(g));
        query.exec();
        for (int a = 0; a < library.artists; ++a) {
            const int artistId = (g - 1) * library.artists + a + 1;
            query.prepare("INSERT INTO Artist (SwanID, name, YYID) VALUES (?, ?, ?)");
            query.addBindValue(artistId);
            query.addBindValue(songs ? names.artist(artistId)
                                     : QStringLiteral("艺人 %1").arg(artistId));
            query.addBindValue(g);
            query.exec();
            query.prepare(
                "INSERT INTO Movie (FilePath, SongName, SwanID, Serial) "
                "VALUES (?, ?, ?, ?)");
            for (int m = 0; m < library.movies; ++m) {
                query.addBindValue(
                    QStringLiteral("/movies/%1/%2/%3.mkv").arg(g).arg(artistId).arg(m));
                query.addBindValue(songs ? names.title(serial)
                                         : QStringLiteral("电影 %1-%2").arg(artistId).arg(m));
                query.addBindValue(artistId);
                query.addBindValue(++serial);
                query.exec();
            }
        }
        query.prepare(
            "INSERT INTO Movie (FilePath, SongName, SwanID, YYID, Serial) "
            "VALUES (?, ?, 0, ?, ?)");
        for (int m = 0; m < SyntheticLibrary::kArtistless; ++m) {
            query.addBindValue(QStringLiteral("/movies/%1/%2.mkv").arg(g).arg(m));
            query.addBindValue(songs ? names.title(serial)
                                     : QStringLiteral("散片 %1-%2").arg(g).arg(m));
            query.addBindValue(g);
            query.addBindValue(++serial);
            query.exec();
        }
    }
    db.commit();
}

}  // namespace reelvista::bench

#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace reelvista::phone {

// A phone that has used the page since it was turned on.
struct PhoneInfo {
    QString id;
    // 1, 2, 3 … in the order the phones came, for the window's list.
    int number = 0;
    QString address;
    bool host = false;
    bool blocked = false;
    // Open WebSocket connections.
    int connections = 0;
};

// The phones of one period of the page being on: who they are, which rows each added, which
// one holds the host's rights and which ones are blocked.
class PhoneRoster {
  public:
    // More phones than a room holds: a new one is refused.
    static constexpr qsizetype kMostPhones = 500;

    // A phone's id: 16 to 64 letters, digits, '-' or '_' (the page makes 32 random hex digits).
    static bool validId(QStringView id);

    // The phone, added when new; its address is the last one it came from.
    PhoneInfo& see(const QString& id, const QString& address);
    const PhoneInfo* find(const QString& id) const;
    std::vector<PhoneInfo> phones() const;
    // Whether a phone of that id may be seen: it is known, or there is room for it.
    bool admits(const QString& id) const { return find(id) || phones_.size() < kMostPhones; }

    bool blocked(const QString& id) const;
    void block(const QString& id);
    bool host(const QString& id) const;
    void setHost(const QString& id);
    // Every phone loses the host's rights (the PIN changed).
    void dropHosts();
    void connected(const QString& id, int change);

    void own(quint64 row, const QString& id);
    bool owns(const QString& id, quint64 row) const;
    // Forgets the owners of rows no longer in the list.
    void keepRows(const QSet<quint64>& rows);

  private:
    QHash<QString, PhoneInfo> phones_;
    QHash<quint64, QString> owners_;
};

}  // namespace reelvista::phone

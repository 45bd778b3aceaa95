/*
 * Keeps the phones by id, and the owner of each added row by the row's id. PhoneRequests asks
 * validId(), blocked() and admits() before see(), the one method that adds a phone; block(),
 * setHost() and connected() leave an unknown id alone. Phones are not removed one by one, so
 * blocked ones stay and count towards kMostPhones.
 */
#include "phone/PhoneRoster.h"

#include <algorithm>

namespace reelvista::phone {

namespace {

constexpr qsizetype kShortestId = 16;
constexpr qsizetype kLongestId = 64;

}  // namespace

bool PhoneRoster::validId(QStringView id) {
    if (id.size() < kShortestId || id.size() > kLongestId)
        return false;
    // Plain ranges keep to ASCII; QChar's own letter test would admit other scripts too.
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
               u == u'-' || u == u'_';
    });
}

// The reference points into the hash, so it should not be kept once another phone may be added.
PhoneInfo& PhoneRoster::see(const QString& id, const QString& address) {
    auto found = phones_.find(id);
    if (found == phones_.end()) {
        PhoneInfo info;
        info.id = id;
        // Unique as long as no phone is erased: with 1, 2 and 3 known and 1 erased, the next would
        // be 3 again.
        info.number = int(phones_.size()) + 1;
        found = phones_.insert(id, info);
    }
    found->address = address;
    return *found;
}

const PhoneInfo* PhoneRoster::find(const QString& id) const {
    const auto found = phones_.constFind(id);
    return found == phones_.constEnd() ? nullptr : &*found;
}

std::vector<PhoneInfo> PhoneRoster::phones() const {
    std::vector<PhoneInfo> list(phones_.cbegin(), phones_.cend());
    std::sort(list.begin(), list.end(),
              [](const PhoneInfo& a, const PhoneInfo& b) { return a.number < b.number; });
    return list;
}

bool PhoneRoster::blocked(const QString& id) const {
    const PhoneInfo* info = find(id);
    return info && info->blocked;
}

void PhoneRoster::block(const QString& id) {
    if (auto found = phones_.find(id); found != phones_.end()) {
        found->blocked = true;
        found->host = false;
    }
}

bool PhoneRoster::host(const QString& id) const {
    const PhoneInfo* info = find(id);
    return info && info->host && !info->blocked;
}

void PhoneRoster::setHost(const QString& id) {
    if (auto found = phones_.find(id); found != phones_.end() && !found->blocked)
        found->host = true;
}

void PhoneRoster::dropHosts() {
    for (PhoneInfo& info : phones_)
        info.host = false;
}

// The count stops at 0, so one decrease too many does not hide a later connection.
void PhoneRoster::connected(const QString& id, int change) {
    if (auto found = phones_.find(id); found != phones_.end())
        found->connections = std::max(0, found->connections + change);
}

void PhoneRoster::own(quint64 row, const QString& id) {
    owners_.insert(row, id);
}

bool PhoneRoster::owns(const QString& id, quint64 row) const {
    const auto found = owners_.constFind(row);
    return found != owners_.constEnd() && *found == id;
}

void PhoneRoster::keepRows(const QSet<quint64>& rows) {
    for (auto it = owners_.begin(); it != owners_.end();) {
        // erase() already gives the next entry, so only a kept one steps on.
        if (rows.contains(it.key()))
            ++it;
        else
            it = owners_.erase(it);
    }
}

}  // namespace reelvista::phone

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

namespace reelvista::phone {

// One HTTP request as the request handling sees it, whatever carried it.
struct HttpRequest {
    QByteArray method;
    // The path as sent, its percent-encoding kept, without the query.
    QByteArray path;
    // Header names in lower case.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The sender's address.
    QString address;

    // The first header of that name (given in lower case); empty when there is none.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
};

struct HttpReply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

}  // namespace reelvista::phone

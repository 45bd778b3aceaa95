/*
 * Turns a PIN into a salted PBKDF2 digest, reads such a digest back from its stored text and
 * checks a given PIN against it. fromPin() and fromStored() leave one of three states behind, and
 * matches() and stored() act by that state. Salt, iteration count and digest belong together:
 * matches() can repeat the derivation only with the values the digest was made with.
 */
#include "phone/HostPin.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include "phone/AccessKey.h"

namespace reelvista::phone {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
// A stored count beyond this would stall the window at each try of a phone.
constexpr int kMostIterations = 1000000;

QByteArray derive(const QString& pin, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt,
                                              iterations, kDigestBytes);
}

// Empty stands for a decoding error as well as for empty text; fromStored() refuses both.
QByteArray strictBase64(const QString& text) {
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

}  // namespace

HostPin HostPin::fromPin(const QString& pin) {
    HostPin result;
    if (pin.isEmpty())
        return result;
    result.state_ = State::Digest;
    result.iterations_ = kIterations;
    result.salt_.resize(kSaltBytes);
    // The range is filled in 32-bit words, 16 / 4 = 4 of them, so kSaltBytes must stay a multiple
    // of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(result.salt_.data()),
                                          kSaltBytes / int(sizeof(quint32)));
    result.digest_ = derive(pin, result.salt_, result.iterations_);
    return result;
}

HostPin HostPin::fromStored(const QString& stored) {
    if (stored.isEmpty())
        return {};
    if (!stored.startsWith(kScheme + QLatin1Char('$'))) {
        HostPin typed = fromPin(stored);
        typed.inTheClear_ = true;
        return typed;
    }
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool counted = false;
    // Scheme, count, salt and digest make four parts, as base64 has no '$'; with another number of
    // parts counted stays false.
    const int iterations = parts.size() == 4 ? parts[1].toInt(&counted) : 0;
    HostPin result;
    if (counted && iterations > 0 && iterations <= kMostIterations) {
        result.salt_ = strictBase64(parts[2]);
        result.digest_ = strictBase64(parts[3]);
        if (!result.salt_.isEmpty() && result.digest_.size() == kDigestBytes) {
            result.state_ = State::Digest;
            result.iterations_ = iterations;
            return result;
        }
    }
    // Starting afresh drops a salt or digest read halfway; the text is kept so that stored() gives
    // it back unchanged.
    result = HostPin();
    result.state_ = State::Unreadable;
    result.unreadableText_ = stored;
    return result;
}

bool HostPin::matches(const QString& given) const {
    if (state_ != State::Digest || given.isEmpty())
        return false;
    // The stored count is used, not kIterations, so digests made with another count still match.
    return sameSecret(derive(given, salt_, iterations_), digest_);
}

QString HostPin::stored() const {
    switch (state_) {
        case State::None:
            return {};
        case State::Unreadable:
            return unreadableText_;
        case State::Digest:
            break;
    }
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations_)
        .arg(QString::fromLatin1(salt_.toBase64()), QString::fromLatin1(digest_.toBase64()));
}

}  // namespace reelvista::phone

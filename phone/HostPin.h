#pragma once

#include <QByteArray>
#include <QString>

namespace reelvista::phone {

// The host's PIN as it is kept: a salted PBKDF2-SHA256 digest, never the PIN itself. Its
// stored form is "pbkdf2-sha256$<iterations>$<salt>$<digest>" (salt and digest in base64), so
// the settings file tells nothing of the PIN to whoever reads it.
class HostPin {
  public:
    static constexpr int kIterations = 10000;

    // No PIN: every phone has the host's rights.
    HostPin() = default;
    // The digest of a PIN the host typed, with a fresh salt; no PIN when it is empty.
    static HostPin fromPin(const QString& pin);
    // What "Pin=" holds. A value that is not a digest is taken as a PIN typed into the file by
    // hand; a digest that cannot be read is a PIN no phone can give.
    static HostPin fromStored(const QString& stored);

    bool isSet() const { return state_ != State::None; }
    // A digest that could not be read: set, and matching nothing until the host sets a new one.
    bool unreadable() const { return state_ == State::Unreadable; }
    // Whether a value of the file was a PIN in the clear, which should be written again as its
    // digest.
    bool wasInTheClear() const { return inTheClear_; }
    bool matches(const QString& given) const;
    // The form "Pin=" keeps; empty for no PIN.
    QString stored() const;

    friend bool operator==(const HostPin&, const HostPin&) = default;

  private:
    enum class State { None, Digest, Unreadable };

    State state_ = State::None;
    int iterations_ = 0;
    QByteArray salt_;
    QByteArray digest_;
    QString unreadableText_;
    bool inTheClear_ = false;
};

}  // namespace reelvista::phone

// The host's PIN kept as a salted digest: what "Pin=" may hold and what a phone's try matches.
#include <gtest/gtest.h>

#include "phone/HostPin.h"

using reelvista::phone::HostPin;

namespace {

// The stored text opens with the scheme and the number of rounds, and the PIN must not be readable
// in it. The wrong tries are an empty one, one cut short, one too long, one with another last
// digit and one with a leading blank, which is not trimmed away.
TEST(HostPin, AChosenPinIsKeptAsASaltedDigestThatMatchesOnlyItself) {
    const HostPin pin = HostPin::fromPin(QStringLiteral("2468"));
    ASSERT_TRUE(pin.isSet());
    const QString stored = pin.stored();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$10000$"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("2468")));
    EXPECT_TRUE(pin.matches(QStringLiteral("2468")));
    for (const char* wrong : {"", "246", "24680", "2469", " 2468"})
        EXPECT_FALSE(pin.matches(QString::fromLatin1(wrong))) << wrong;

    // Reading the stored text back must keep its salt: the second object writes the very same
    // text, and a digest does not count as a PIN in the clear.
    const HostPin again = HostPin::fromStored(stored);
    EXPECT_TRUE(again.isSet());
    EXPECT_FALSE(again.wasInTheClear());
    EXPECT_TRUE(again.matches(QStringLiteral("2468")));
    EXPECT_EQ(again.stored(), stored);

    // The same PIN chosen twice is salted twice.
    EXPECT_NE(HostPin::fromPin(QStringLiteral("2468")).stored(), stored);
}

// An empty try must fail although the PIN is empty too, and stored() stays empty, so no digest is
// made of an empty PIN.
TEST(HostPin, NoPinIsNotSetAndMatchesNothing) {
    for (const HostPin& none : {HostPin(), HostPin::fromPin(QString()), HostPin::fromStored({})}) {
        EXPECT_FALSE(none.isSet());
        EXPECT_FALSE(none.matches(QString()));
        EXPECT_TRUE(none.stored().isEmpty());
    }
}

// Text without the scheme's prefix is taken as the PIN itself, here with Chinese characters in it.
// wasInTheClear() reports this, and stored() already gives the digest to write in its place.
TEST(HostPin, APinTypedIntoTheFileIsTakenAndAskedToBeWrittenAsItsDigest) {
    const HostPin typed = HostPin::fromStored(QStringLiteral("主持人8642"));
    EXPECT_TRUE(typed.isSet());
    EXPECT_TRUE(typed.wasInTheClear());
    EXPECT_TRUE(typed.matches(QStringLiteral("主持人8642")));
    EXPECT_TRUE(typed.stored().startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_FALSE(typed.stored().contains(QStringLiteral("8642")));
}

// A text with the scheme's prefix is not taken as a PIN in the clear, or a damaged entry would
// itself become the PIN. It still counts as set, because an unset PIN makes every phone host.
TEST(HostPin, ADigestThatCannotBeReadLocksTheHostsRightsUntilANewPinIsSet) {
    const QString salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdA==");
    // 32 bytes is the length of a SHA-256 digest, so in each row below only the altered part can
    // be at fault.
    const QString digest = QString::fromLatin1(QByteArray(32, 'd').toBase64());
    // In order: nothing after the prefix, no digest, a round count that is no number, zero,
    // negative or too large, an empty salt, a digest that is not base64 or has the wrong length,
    // and one part too many.
    for (const QString& stored : {
             QStringLiteral("pbkdf2-sha256$"),
             QStringLiteral("pbkdf2-sha256$10000$%1").arg(salt),
             QStringLiteral("pbkdf2-sha256$many$%1$%2").arg(salt, digest),
             QStringLiteral("pbkdf2-sha256$0$%1$%2").arg(salt, digest),
             QStringLiteral("pbkdf2-sha256$-5$%1$%2").arg(salt, digest),
             QStringLiteral("pbkdf2-sha256$99999999$%1$%2").arg(salt, digest),
             QStringLiteral("pbkdf2-sha256$10000$$%1").arg(digest),
             QStringLiteral("pbkdf2-sha256$10000$%1$not*base64").arg(salt),
             QStringLiteral("pbkdf2-sha256$10000$%1$c2hvcnQ=").arg(salt),
             QStringLiteral("pbkdf2-sha256$10000$%1$%2$extra").arg(salt, digest),
         }) {
        const HostPin pin = HostPin::fromStored(stored);
        EXPECT_TRUE(pin.isSet()) << stored.toStdString();
        EXPECT_TRUE(pin.unreadable()) << stored.toStdString();
        EXPECT_FALSE(pin.wasInTheClear()) << stored.toStdString();
        EXPECT_FALSE(pin.matches(QStringLiteral("2468"))) << stored.toStdString();
        // Left in the file as it was, for the host to see.
        EXPECT_EQ(pin.stored(), stored);
    }
    // The form itself reads.
    const HostPin readable =
        HostPin::fromStored(QStringLiteral("pbkdf2-sha256$10000$%1$%2").arg(salt, digest));
    // The same salt and digest with nothing altered are read, which ties the refusals above to the
    // altered parts. The digest is made up, so the PIN does not match it.
    EXPECT_FALSE(readable.unreadable());
    EXPECT_FALSE(readable.matches(QStringLiteral("2468")));
}

}  // namespace

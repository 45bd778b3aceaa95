/*
 * Brings a text to the form in which titles and queries are compared, evening out case,
 * compatibility forms, accents and traditional characters. ASCII takes a shortcut; other text goes
 * through NFKC case folding, accent removal and then, if it may hold Han, the Chinese conversion.
 * The order matters, as each step works on the normalized output of the one before. Without ICU's
 * normalizers the text is still case-folded.
 */
#include "search/TextFolder.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include "platform/LogCategories.h"

namespace reelvista::search {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
// Below this no character of a folded text carries an accent that decomposes.
constexpr char16_t kFirstAccented = 0x00C0;
// The scripts whose letters take combining accents, up to the letter-like symbols.
constexpr char16_t kLastAccented = 0x24FF;
constexpr char16_t kFirstHan = 0x2E80;

bool isAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

QString asciiLower(QStringView text) {
    // Left uninitialized because the loop writes each character; lower-casing ASCII keeps the
    // length.
    QString out(text.size(), Qt::Uninitialized);
    QChar* to = out.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *to++ = QChar(u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u);
    }
    return out;
}

// Lone surrogates become U+FFFD, so that the normalizers and OpenCC see well-formed text.
QString wellFormed(QStringView text) {
    QString out = text.toString();
    const qsizetype size = out.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = out[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size &&
            QChar::isLowSurrogate(out[i + 1].unicode())) {
            // Steps over the low half of a proper pair, which would otherwise be taken for a lone
            // surrogate on the next turn.
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            out[i] = QChar(kReplacement);
        }
    }
    return out;
}

}  // namespace

// The normalizers are ICU's shared instances and are not to be freed. The status is reset before
// each request, since ICU functions return at once when handed a failure code, and one missing
// normalizer would then take the others with it.
TextFolder::TextFolder() {
    UErrorCode status = U_ZERO_ERROR;
    nfkcCasefold_ = unorm2_getNFKCCasefoldInstance(&status);
    if (U_FAILURE(status))
        nfkcCasefold_ = nullptr;
    status = U_ZERO_ERROR;
    nfd_ = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status))
        nfd_ = nullptr;
    status = U_ZERO_ERROR;
    nfc_ = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        nfc_ = nullptr;
    if (!nfkcCasefold_ || !nfd_ || !nfc_)
        qCWarning(lcSearch) << "ICU's normalizers are missing: texts are only lower-cased";
}

TextFolder::~TextFolder() = default;

QString TextFolder::normalize(const UNormalizer2* normalizer, const QString& text) const {
    if (!normalizer)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const int32_t length = int32_t(text.size());
    // Text already in the wanted form is returned without a buffer being allocated.
    if (unorm2_isNormalized(normalizer, source, length, &status) && U_SUCCESS(status))
        return text;
    status = U_ZERO_ERROR;
    // Folding can lengthen a text (ß → ss, ﬃ → ffi); the first try has room for most.
    QString out(text.size() * 2 + 8, Qt::Uninitialized);
    int32_t written =
        unorm2_normalize(normalizer, source, length, reinterpret_cast<UChar*>(out.data()),
                         int32_t(out.size()), &status);
    // On overflow ICU still returns the length it needs, so the second try fits. U+FDFA alone gets
    // room for 1 * 2 + 8 = 10 units but folds to 18.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.resize(written);
        written = unorm2_normalize(normalizer, source, length, reinterpret_cast<UChar*>(out.data()),
                                   int32_t(out.size()), &status);
    }
    if (U_FAILURE(status))
        return text;
    out.truncate(written);
    return out;
}

QString TextFolder::withoutAccents(const QString& text) const {
    bool accentable = false;
    for (QChar c : text)
        accentable = accentable || (c.unicode() >= kFirstAccented && c.unicode() <= kLastAccented);
    // Text with no character in the range, such as plain Chinese, skips both normalizations.
    if (!accentable)
        return text;
    QString decomposed = normalize(nfd_, text);
    qsizetype kept = 0;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        // "é" is now "e" and U+0301, and only the "e" is kept. Compacting in place works because
        // kept never passes i. Halves of surrogate pairs are not marks, so they stay.
        if (u_charType(decomposed[i].unicode()) != U_NON_SPACING_MARK)
            decomposed[kept++] = decomposed[i];
    }
    decomposed.truncate(kept);
    // Joins again what NFD split without a mark being dropped, such as Hangul syllables.
    return normalize(nfc_, decomposed);
}

QString TextFolder::fold(QStringView text) const {
    // Case is all that folding changes in ASCII, so the shortcut gives the same result as the long
    // way.
    if (isAscii(text))
        return asciiLower(text);
    QString folded = normalize(nfkcCasefold_, wellFormed(text));
    if (!nfkcCasefold_)
        folded = folded.toCaseFolded();
    folded = withoutAccents(folded);
    bool han = false;
    // Surrogates also lie above this bound, so Han characters outside the BMP are caught too; kana
    // and Hangul pass as well, at the cost of a scan in convert().
    for (QChar c : folded)
        han = han || c.unicode() >= kFirstHan;
    return han ? chinese_.convert(folded) : folded;
}

}  // namespace reelvista::search

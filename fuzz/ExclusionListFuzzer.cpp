// The builder's settings file and its exclusion-list value: what loads is a list of real
// entries, and storing it and loading again gives it back in its stored form.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

#include "builder/BuilderSettings.h"
#include "builder/ExclusionList.h"
#include "fuzz/FuzzSupport.h"

using namespace reelvista::builder;
using reelvista::fuzz::printable;
using reelvista::fuzz::scratchFolder;
using reelvista::fuzz::writeFile;

namespace {

void checkEntries(const QStringList& entries) {
    for (const QString& entry : entries) {
        FUZZ_CHECK(!entry.isEmpty(), "an empty entry");
        FUZZ_CHECK(!entry.contains(QLatin1Char('|')), "entry %s holds the separator",
                   printable(entry).constData());
    }
}

QString asciiLower(const QString& text) {
    QString lower = text;
    for (QChar& c : lower) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return lower;
}

// Storing entries and reading them back gives them trimmed, in upper case and without empty
// ones, except that a short tail that reading leaves behind may be missing.
void checkStoredForm(const QStringList& entries, const QStringList& readBack) {
    QStringList stored;
    for (const QString& entry : entries) {
        const QString form = asciiUpper(entry.trimmed());
        if (!form.isEmpty())
            stored.append(form);
    }
    FUZZ_CHECK(readBack == stored.mid(0, readBack.size()), "read back %s from %s",
               printable(readBack.join(QLatin1Char('|'))).constData(),
               printable(stored.join(QLatin1Char('|'))).constData());
    const QString missing = encodeExclusionValue(stored.mid(readBack.size()));
    FUZZ_CHECK(missing.size() <= 3, "lost %s", printable(missing).constData());
    const ExclusionList list(readBack);
    for (const QString& entry : readBack)
        FUZZ_CHECK(list.IsFilteredExt(asciiLower(entry)), "%s does not filter itself",
                   printable(entry).constData());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);

    // The value on its own.
    const QString value = QString::fromStdString(input.ConsumeRandomLengthString(512));
    const QStringList decoded = decodeExclusionValue(value);
    checkEntries(decoded);
    checkStoredForm(decoded, decodeExclusionValue(encodeExclusionValue(decoded)));

    // The whole settings file, then a save of what it held and a load of that.
    const QString file = builderSettingsFile(scratchFolder());
    writeFile(file, QByteArray::fromStdString(input.ConsumeRemainingBytesAsString()));
    const auto loaded = loadExclusionList(file);
    FUZZ_CHECK(loaded.has_value(), "the settings file is there but did not load");
    checkEntries(*loaded);
    FUZZ_CHECK(storeExclusionList(file, *loaded), "cannot store");
    const auto again = loadExclusionList(file);
    FUZZ_CHECK(again.has_value(), "the stored file did not load");
    checkStoredForm(*loaded, *again);
    return 0;
}

// The INI reader and writer on any file: reading what it wrote gives the same values, a
// changed value reads back as set and leaves every other value as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <QMap>
#include <QStringList>

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/IniFile.h"

using reelvista::fuzz::printable;
using reelvista::fuzz::readFile;
using reelvista::fuzz::scratchFolder;
using reelvista::fuzz::writeFile;
using reelvista::platform::IniFile;

namespace {

// Every section and key the file holds, with the value the reader gives for it.
QMap<QString, QString> allValues(const IniFile& ini) {
    // Maps the case-folded section and key, joined by a line break that no line can hold, to the
    // reader's value: "Key=1" under "[Main]" is filed as "main", line break, "key".
    QMap<QString, QString> values;
    QString section;
    for (const QString& line : ini.lines()) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            // The name ends at the first "]" and loses its outer blanks: "[ Main ] x" gives
            // "Main".
            section = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty())
            continue;
        const QString name = section.toCaseFolded() + QLatin1Char('\n') + key.toCaseFolded();
        // The value comes from the reader, not from this line, so for a repeated key one lookup is
        // enough.
        if (!values.contains(name))
            values.insert(name, ini.value(section, key).value_or(QStringLiteral("<none>")));
    }
    return values;
}

// A name the caller may give: no line break, no character that ends it in the file.
QString nameFrom(FuzzedDataProvider& input, const QString& forbidden) {
    QString name = QString::fromStdString(input.ConsumeRandomLengthString(12)).trimmed();
    for (const QChar c : forbidden + QStringLiteral("\r\n"))
        name.remove(c);
    // Removing a character can bare a blank at the end: "a ]" without its "]" is "a ".
    name = name.trimmed();
    // A leading ";", "#" or "[" could turn the line into a comment or a header, so they go one at
    // a time: "; #x" becomes "#x", then "x".
    while (name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('#')) ||
           name.startsWith(QLatin1Char('[')))
        name = name.mid(1).trimmed();
    return name.isEmpty() ? QStringLiteral("k") : name;
}

IniFile reload(const IniFile& ini, const QString& path) {
    FUZZ_CHECK(ini.save(path), "cannot save");
    IniFile again;
    FUZZ_CHECK(again.load(path), "cannot load what was saved");
    return again;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QString path = scratchFolder() + QStringLiteral("fuzz.ini");
    // At most 4096 bytes make the file; what is left of the input drives the edits below.
    writeFile(path, QByteArray::fromStdString(input.ConsumeRandomLengthString(4096)));

    IniFile ini;
    FUZZ_CHECK(ini.load(path), "cannot load");
    for (const QString& line : ini.lines())
        FUZZ_CHECK(!line.contains(QLatin1Char('\n')), "a line holds a line break");

    // Saving and reading again keeps every value; a second round keeps the bytes.
    const QMap<QString, QString> before = allValues(ini);
    const IniFile once = reload(ini, path);
    FUZZ_CHECK(allValues(once) == before, "values changed by a save");
    FUZZ_CHECK(once.sections() == ini.sections(), "sections changed by a save");
    const IniFile twice = reload(once, path);
    // Must be read before the next reload, which writes to the same path. The first save is not
    // compared, since it may still rewrite what the input file held.
    const QByteArray secondSave = readFile(path);
    reload(twice, path);
    FUZZ_CHECK(readFile(path) == secondSave, "saving what was read changed the file");

    // Edits go to ini, the object loaded from the input, and build on each other. Each round takes
    // at least one byte for the section name, so the loop ends.
    while (input.remaining_bytes() > 0) {
        const QString section = nameFrom(input, QStringLiteral("]"));
        const QString key = nameFrom(input, QStringLiteral("="));
        if (input.ConsumeBool()) {
            QString value = QString::fromStdString(input.ConsumeRandomLengthString(16));
            value.remove(QLatin1Char('\r'));
            value.remove(QLatin1Char('\n'));
            // Taken before the set, so that a change beyond the one key shows in the comparison
            // below.
            QMap<QString, QString> expected = allValues(ini);
            ini.setValue(section, key, value);
            const auto read = ini.value(section, key);
            FUZZ_CHECK(read && *read == value.trimmed(), "[%s] %s=%s reads back as %s",
                       printable(section).constData(), printable(key).constData(),
                       printable(value).constData(),
                       read ? printable(*read).constData() : "nothing");
            FUZZ_CHECK(ini.hasSection(section), "section [%s] missing after a set",
                       printable(section).constData());
            // Same name form as in allValues, so the insert replaces an existing key whatever its
            // letter case, or adds a new one.
            expected.insert(section.toCaseFolded() + QLatin1Char('\n') + key.toCaseFolded(),
                            value.trimmed());
            FUZZ_CHECK(allValues(ini) == expected, "[%s] %s=%s changed other values",
                       printable(section).constData(), printable(key).constData(),
                       printable(value).constData());
        } else {
            // The section may never have existed; the two checks must hold then as well.
            ini.removeSection(section);
            FUZZ_CHECK(!ini.hasSection(section), "section [%s] still there",
                       printable(section).constData());
            FUZZ_CHECK(!ini.value(section, key), "a removed section keeps its keys");
        }
        FUZZ_CHECK(allValues(reload(ini, path)) == allValues(ini), "a save lost values");
    }
    return 0;
}

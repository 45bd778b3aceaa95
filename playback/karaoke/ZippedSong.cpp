/*
 * Finds the graphics entry of a zip archive and the sound that belongs to it, and inflates both
 * into memory. A path or a byte array is opened as a libzip archive, and both ways meet in
 * readSong, which chooses the entries by name before readEntry inflates anything. Each refusal
 * passes through one helper that fills the caller's optional Failure and yields an empty result.
 * The libzip handles sit in owning pointers, so an early return releases them.
 */
#include "playback/karaoke/ZippedSong.h"

#include <zip.h>

#include <QFile>
#include <QList>

#include <memory>

#include "playback/karaoke/SoundFile.h"

namespace reelvista::karaoke {

namespace {

// Closes the archive without writing anything back.
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryClose {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDiscard>;
using EntryPtr = std::unique_ptr<zip_file_t, EntryClose>;
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

// zip_error_t cleaned up on every path.
class ZipError {
  public:
    ZipError() { zip_error_init(&error_); }
    explicit ZipError(int code) { zip_error_init_with_code(&error_, code); }
    ~ZipError() { zip_error_fini(&error_); }
    ZipError(const ZipError&) = delete;
    ZipError& operator=(const ZipError&) = delete;

    zip_error_t* get() { return &error_; }
    int code() const { return zip_error_code_zip(&error_); }
    QString text() { return QString::fromLocal8Bit(zip_error_strerror(&error_)); }

  private:
    zip_error_t error_;
};

// Returns nullopt so that a caller can report and leave in one statement, whatever its optional
// holds. A null `failure` just loses the reason.
std::nullopt_t refuse(ZippedSong::Failure* failure, ZipRefusal refusal, const QString& reason) {
    if (failure)
        *failure = {refusal, reason};
    return std::nullopt;
}

// Sorts libzip's codes: trouble in reaching the bytes, or lack of memory, is Unreadable;
// everything else, such as bytes that are no zip, counts as Damaged.
std::nullopt_t refuseOpen(ZippedSong::Failure* failure, ZipError& error) {
    const int code = error.code();
    const bool unreadable = code == ZIP_ER_NOENT || code == ZIP_ER_OPEN || code == ZIP_ER_READ ||
                            code == ZIP_ER_SEEK || code == ZIP_ER_MEMORY;
    return refuse(failure, unreadable ? ZipRefusal::Unreadable : ZipRefusal::Damaged,
                  QStringLiteral("The archive cannot be opened: %1.").arg(error.text()));
}

// The index, not the name, is used to read the entry later, so two entries of one name stay
// distinct.
struct Entry {
    zip_uint64_t index = 0;
    QString name;
    QString folder;  // up to and with the last separator
    QString base;    // the file name without its last suffix
    QString suffix;  // lower case
};

// Splits at either kind of slash. "Songs\Tune.v2.MP3" gives the folder "Songs\", the base
// "Tune.v2" and the suffix "mp3". With no slash the index is -1, so the folder is empty and the
// whole name is the file.
Entry describe(zip_uint64_t index, const QString& name) {
    Entry entry{index, name, {}, {}, {}};
    const qsizetype slash =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    entry.folder = name.left(slash + 1);
    const QString file = name.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    entry.base = dot < 0 ? file : file.left(dot);
    entry.suffix = dot < 0 ? QString() : file.mid(dot + 1).toLower();
    return entry;
}

// The entry's bytes, read to the end so that libzip checks them, never more than it declared.
std::optional<QByteArray> readEntry(zip_t* archive, const Entry& entry,
                                    ZippedSong::Failure* failure) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, entry.index, 0, &stat) != 0)
        return refuse(failure, ZipRefusal::Damaged,
                      QStringLiteral("The entry %1 cannot be examined.").arg(entry.name));
    // The declared facts are tested before any memory is taken or a byte inflated. Encryption
    // comes first, so that a locked entry is reported as such and not by its size.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        return refuse(failure, ZipRefusal::Encrypted,
                      QStringLiteral("The entry %1 is encrypted.").arg(entry.name));
    if (!(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE))
        return refuse(failure, ZipRefusal::Damaged,
                      QStringLiteral("The entry %1 gives no size.").arg(entry.name));
    if (stat.size > zip_uint64_t(ZippedSong::kMaxEntryBytes))
        return refuse(failure, ZipRefusal::TooLarge,
                      QStringLiteral("The entry %1 declares %2 bytes, more than %3.")
                          .arg(entry.name)
                          .arg(stat.size)
                          .arg(ZippedSong::kMaxEntryBytes));
    // A packed size of 0 counts as 1 to keep the division defined. 32 MiB packed into 30,000 bytes
    // gives 1118 and is refused; packed into 40,000 it gives 838 and passes. The quotient is
    // rounded down, so the refusal starts at 1001.
    if (stat.size > zip_uint64_t(ZippedSong::kBombFloorBytes) &&
        stat.size / std::max<zip_uint64_t>(stat.comp_size, 1) > zip_uint64_t(ZippedSong::kMaxRatio))
        return refuse(failure, ZipRefusal::ZipBomb,
                      QStringLiteral("The entry %1 declares %2 bytes packed into %3.")
                          .arg(entry.name)
                          .arg(stat.size)
                          .arg(stat.comp_size));

    const EntryPtr file(zip_fopen_index(archive, entry.index, 0));
    if (!file) {
        // The code is copied into an error object of its own, whose message text is freed with it.
        ZipError error;
        zip_error_set(error.get(), zip_error_code_zip(zip_get_error(archive)), 0);
        if (error.code() == ZIP_ER_NOPASSWD || error.code() == ZIP_ER_WRONGPASSWD ||
            error.code() == ZIP_ER_ENCRNOTSUPP)
            return refuse(failure, ZipRefusal::Encrypted,
                          QStringLiteral("The entry %1 is encrypted.").arg(entry.name));
        return refuse(
            failure, ZipRefusal::Damaged,
            QStringLiteral("The entry %1 cannot be read: %2.").arg(entry.name, error.text()));
    }
    const auto declared = qsizetype(stat.size);
    // The buffer starts with undefined contents; it is returned just when `got` reaches
    // `declared`, so each byte has been written by then.
    QByteArray bytes(declared, Qt::Uninitialized);
    qsizetype got = 0;
    char extra = 0;
    // Goes on until libzip reports the end, as a read may return less than was asked. An entry of
    // 10 bytes that arrives in one read takes a second, one-byte read: 0 there ends the loop, 1
    // means more data than declared. An entry of 0 bytes begins with that probe.
    while (true) {
        // One byte past the declared size tells an entry that inflates to more.
        char* target = got < declared ? bytes.data() + got : &extra;
        const zip_uint64_t wanted = got < declared ? zip_uint64_t(declared - got) : 1;
        const zip_int64_t read = zip_fread(file.get(), target, wanted);
        if (read < 0) {
            ZipError error;
            zip_error_set(error.get(), zip_error_code_zip(zip_file_get_error(file.get())), 0);
            return refuse(
                failure, ZipRefusal::Damaged,
                QStringLiteral("The entry %1 is damaged: %2.").arg(entry.name, error.text()));
        }
        if (read == 0)
            break;
        if (got >= declared)
            return refuse(failure, ZipRefusal::ZipBomb,
                          QStringLiteral("The entry %1 inflates to more than the %2 bytes it "
                                         "declares.")
                              .arg(entry.name)
                              .arg(declared));
        got += qsizetype(read);
    }
    // The end came early; the loop has already refused the opposite case.
    if (got != declared)
        return refuse(failure, ZipRefusal::Damaged,
                      QStringLiteral("The entry %1 ends after %2 of its %3 bytes.")
                          .arg(entry.name)
                          .arg(got)
                          .arg(declared));
    return bytes;
}

// Gathers the named files, insists on exactly one graphics entry, picks its sound and then reads
// both. The choice rests on names alone, so a wrong set of entries is refused before anything is
// inflated.
std::optional<ZippedSong> readSong(zip_t* archive, ZippedSong::Failure* failure) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    QList<Entry> entries;
    QList<Entry> graphics;
    for (zip_int64_t i = 0; i < count; ++i) {
        // libzip hands the name over as UTF-8, converting it if its guess is another encoding. An
        // entry without a name is skipped.
        const char* raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        if (name.isEmpty() || name.endsWith(QLatin1Char('/')))
            continue;  // a folder
        const Entry entry = describe(zip_uint64_t(i), name);
        entries.append(entry);
        if (entry.suffix == QLatin1String("cdg"))
            graphics.append(entry);
    }
    if (graphics.isEmpty())
        return refuse(failure, ZipRefusal::NoGraphics,
                      QStringLiteral("The archive holds no CD+G graphics."));
    if (graphics.size() > 1)
        return refuse(failure, ZipRefusal::TwoGraphics,
                      QStringLiteral("The archive holds %1 CD+G graphics files, %2 and %3.")
                          .arg(graphics.size())
                          .arg(graphics[0].name, graphics[1].name));
    const Entry& cdg = graphics.first();

    // The sound of the same name: in the graphics' folder first, then anywhere.
    const Entry* sound = nullptr;
    // The folder outranks the suffix: for "A/song.cdg", "A/song.wav" is taken before "B/song.mp3".
    // Among equals the first in the archive wins.
    for (bool sameFolder : {true, false}) {
        for (const QString& suffix : soundSuffixes()) {
            for (const Entry& entry : entries) {
                if (entry.suffix == suffix &&
                    entry.base.compare(cdg.base, Qt::CaseInsensitive) == 0 &&
                    (!sameFolder || entry.folder.compare(cdg.folder, Qt::CaseInsensitive) == 0)) {
                    // Points into `entries`, which must not be changed from here on.
                    sound = &entry;
                    break;
                }
            }
            if (sound)
                break;
        }
        if (sound)
            break;
    }
    if (!sound)
        return refuse(failure, ZipRefusal::NoSound,
                      QStringLiteral("The archive holds no sound file for %1.").arg(cdg.name));

    ZippedSong song;
    song.graphicsName = cdg.name;
    song.soundName = sound->name;
    song.soundSuffix = sound->suffix;
    std::optional<QByteArray> graphicsBytes = readEntry(archive, cdg, failure);
    if (!graphicsBytes)
        return std::nullopt;
    std::optional<QByteArray> soundBytes = readEntry(archive, *sound, failure);
    if (!soundBytes)
        return std::nullopt;
    song.graphics = std::move(*graphicsBytes);
    song.sound = std::move(*soundBytes);
    // Clears what an earlier attempt may have left in the caller's object.
    if (failure)
        *failure = {};
    return song;
}

}  // namespace

// libzip gives the reason as a bare code here, since there is no archive yet to ask; ZipError
// turns it into text.
std::optional<ZippedSong> ZippedSong::open(const QString& path, Failure* failure) {
    int code = 0;
    const ArchivePtr archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        ZipError error(code);
        return refuseOpen(failure, error);
    }
    return readSong(archive.get(), failure);
}

std::optional<ZippedSong> ZippedSong::fromBytes(const QByteArray& bytes, Failure* failure) {
    ZipError error;
    // The 0 means libzip borrows the bytes and does not free them. They have to outlive the
    // archive, which is closed before this function returns; the song holds its own copies.
    SourcePtr source(
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, error.get()));
    if (!source)
        return refuseOpen(failure, error);
    // When this fails the source still belongs to the caller, and SourcePtr frees it. After
    // success it has to be let go, or it would be freed twice.
    const ArchivePtr archive(
        zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, error.get()));
    if (!archive)
        return refuseOpen(failure, error);
    // The archive owns the source from here.
    source.release();
    return readSong(archive.get(), failure);
}

}  // namespace reelvista::karaoke

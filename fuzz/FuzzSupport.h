#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

// What every fuzzer needs: a Qt application object, a scratch folder of its own, and a check
// that ends the run as a crash, so that libFuzzer keeps the input that broke it.

#define FUZZ_CHECK(condition, format, ...)                                                     \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::fprintf(stderr, format "\n" __VA_OPT__(, ) __VA_ARGS__);                      \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

namespace reelvista::fuzz {

// Creates the QCoreApplication once; the event loop, SQL drivers and local sockets need it.
void ensureApplication();

// A folder that exists for the whole run and is removed at its end; ends with "/".
const QString& scratchFolder();

// Writes the bytes to a file, replacing it.
void writeFile(const QString& path, const QByteArray& bytes);

// Reads a whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);

// Removes a folder's content, the folder itself stays.
void emptyFolder(const QString& folder);

// Text for messages.
inline QByteArray printable(const QString& text) {
    return text.toUtf8().toPercentEncoding(" /[]=|.:#");
}

}  // namespace reelvista::fuzz

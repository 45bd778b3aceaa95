// The key-map file "remote control key.ini" as the user may have left it: loading it gives a
// key map whose codes the dispatch can use, and the settings dialog's save, read back, gives
// the names it wrote.
#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>

#include <cstddef>
#include <cstdint>

#include "keys/KeyDispatch.h"
#include "keys/KeyMap.h"
#include "keys/RemoteKeyIni.h"
#include "fuzz/FuzzSupport.h"

using namespace reelvista::keys;
using reelvista::fuzz::printable;
using reelvista::fuzz::scratchFolder;
using reelvista::fuzz::writeFile;

namespace {

void checkCodes(const KeyMap& keys) {
    for (const RemoteKeyRow& row : remoteKeyRows()) {
        const KeyCode& code = keys[row.function];
        FUZZ_CHECK(code.kind == kCharacterKey || code.kind == kNamedKey, "%s: kind %s",
                   row.valueName, printable(code.kind).constData());
        if (code.code.isEmpty())
            continue;
        bool number = false;
        const int value = code.code.toInt(&number);
        FUZZ_CHECK(number && value >= 0 && value < 256, "%s: code %s", row.valueName,
                   printable(code.code).constData());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QString folder = scratchFolder();
    const QString file = RemoteKeyIni::path(folder);
    writeFile(file, QByteArray::fromStdString(input.ConsumeRandomLengthString(4096)));

    KeyMap keys;
    FUZZ_CHECK(LoadRemoteKeys(folder, keys), "the file is there but did not load");
    checkCodes(keys);

    // Every key stroke finds its way through the loaded map.
    KeyDispatch dispatch;
    dispatch.setKeyMap(keys);
    PlayerKeyState state;
    state.channel = QString::fromStdString(input.ConsumeBytesAsString(1));
    state.volume = input.ConsumeIntegralInRange(0, kVolumeMaximum);
    for (int i = 0; i < 4 && input.remaining_bytes() > 0; ++i) {
        KeyStroke stroke;
        stroke.virtualKey = input.ConsumeIntegralInRange(0, 300);
        stroke.character = input.ConsumeIntegralInRange(0, 127);
        const KeyRoute route = dispatch.route(stroke, state, input.ConsumeBool());
        FUZZ_CHECK(route.window.volume >= 0 && route.window.volume <= kVolumeMaximum, "volume %d",
                   route.window.volume);
    }

    // The dialog's save keeps the names as typed, but for line breaks and the blanks at
    // either end, whatever the file held before.
    RemoteKeyNames names;
    for (QString& name : names)
        name = QString::fromStdString(input.ConsumeRandomLengthString(10));
    QString error;
    FUZZ_CHECK(RemoteKeyIni::write(folder, names, &error), "save failed: %s",
               printable(error).constData());
    const auto read = RemoteKeyIni::read(folder);
    FUZZ_CHECK(read.has_value(), "the saved file does not read");
    for (std::size_t i = 0; i < names.size(); ++i) {
        QString expected = names[i];
        expected.remove(QLatin1Char('\r'));
        expected.remove(QLatin1Char('\n'));
        FUZZ_CHECK((*read)[i] == expected.trimmed(), "%s: wrote %s, read %s",
                   remoteKeyRows()[i].valueName, printable(names[i]).constData(),
                   printable((*read)[i]).constData());
    }
    KeyMap again;
    FUZZ_CHECK(LoadRemoteKeys(folder, again), "the saved file did not load");
    checkCodes(again);
    return 0;
}

/*
 * Reads the names of the splitter and decoders from the settings file, hands them to three filter
 * slots, and joins those slots to a graph or takes them out again. Two further functions remove
 * media-type keys from the registry and write the renderers' values there. Registry failures stay
 * local to one key or value, so the remaining ones are still tried.
 */
#include "app/DecoderSetUp.h"

#include "platform/IniFile.h"
#include "platform/PlatformError.h"
#include "platform/Registry.h"

namespace reelvista::app {

namespace {

const QString kSettingsFile = QStringLiteral("Reelvista.ini");
const QString kSection = QStringLiteral("Decoders");

constexpr const char* kExtensions[] = {".vob",  ".avi", ".mkv", ".mp4", ".mks", ".ts",
                                       ".m2ts", ".tp",  ".m2t", ".mts", ".mpg"};

// Leaves name as it was when the key is missing or its value is blank, which is how the defaults
// survive: "   " trims to nothing and changes nothing, while " x " stores "x".
void take(const platform::IniFile& ini, const QString& key, QString& name) {
    const QString value = ini.value(kSection, key).value_or(QString()).trimmed();
    if (!value.isEmpty())
        name = value;
}

}  // namespace

DecoderNames loadDecoderNames(const QString& programFolder) {
    DecoderNames names;
    platform::IniFile ini;
    // The folder and file name are joined as they stand, so programFolder must end with a
    // separator. If loading fails, all three defaults are returned.
    if (!ini.load(programFolder + kSettingsFile))
        return names;
    take(ini, QStringLiteral("Splitter"), names.splitter);
    take(ini, QStringLiteral("VideoDecoder"), names.videoDecoder);
    take(ini, QStringLiteral("AudioDecoder"), names.audioDecoder);
    return names;
}

void DecoderSlots::fill(const DecoderNames& names) {
    Ftest.fill(names.splitter);
    Filter2.fill(names.videoDecoder);
    Filter3.fill(names.audioDecoder);
}

void DecoderSlots::attach(playback::GstMediaGraph& graph) {
    Ftest.setFilterGraph(&graph);
    Filter2.setFilterGraph(&graph);
    Filter3.setFilterGraph(&graph);
}

// The splitter leaves last, after both decoders. The audio path calls this before each item and on
// destruction, so it also runs when no graph was joined.
void DecoderSlots::detach() {
    Filter2.setFilterGraph(nullptr);
    Filter3.setFilterGraph(nullptr);
    Ftest.setFilterGraph(nullptr);
}

void removeExtensionKeys(platform::Registry& registry) {
    for (const char* extension : kExtensions) {
        const QString key = QStringLiteral("\\SOFTWARE\\Classes\\Media Type\\Extensions\\") +
                            QLatin1String(extension);
        try {
            // Opening comes first, so a key that fails to open goes straight to the handler and no
            // deletion is tried.
            const auto opened = registry.openKey(platform::RootKey::LocalMachine, key);
            registry.deleteKey(platform::RootKey::LocalMachine, key);
        } catch (const platform::PlatformError&) {
            // A key that cannot be opened or removed is passed over.
        }
    }
}

void writeRendererValues(platform::Registry& registry) {
    using platform::RootKey;
    // Each value has its own try block; a single one around all three would skip the later writes
    // after the first failure.
    try {
        registry.openKey(RootKey::CurrentUser, QStringLiteral("\\Software\\Melvora\\CDG"))
            ->writeInteger(QStringLiteral("UseVMR9"), 0);
    } catch (const platform::PlatformError&) {
    }
    try {
        registry.openKey(RootKey::CurrentUser, QStringLiteral("\\Software\\Melvora\\Text"))
            ->writeInteger(QStringLiteral("UseVMR9"), 0);
    } catch (const platform::PlatformError&) {
    }
    try {
        registry.openKey(RootKey::CurrentUser, QStringLiteral("\\Software\\Melvora\\Text\\Fonts"))
            ->writeString(QString(), QString());
    } catch (const platform::PlatformError&) {
    }
}

}  // namespace reelvista::app

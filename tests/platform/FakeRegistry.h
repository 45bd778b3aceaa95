#pragma once

#include <QString>
#include <QStringList>

#include "platform/AssociationNotifier.h"
#include "platform/PlatformError.h"
#include "platform/Registry.h"

namespace reelvista::test {

// A registry and shell that write down what they are asked, one line per operation:
//   "open HKEY_CURRENT_USER \Software\Classes\.VOB", "write @=Reelvista.exe" (the default
//   value as "@"), "close", "delete HKEY_CLASSES_ROOT .VOB", "notify .VOB .DAT .MKV".
// The operation whose line equals failingLine is written down and then fails.
class FakeRegistry : public platform::Registry, public platform::AssociationNotifier {
  public:
    std::unique_ptr<platform::RegistryKey> openKey(platform::RootKey root,
                                                   const QString& path) override {
        record(QStringLiteral("open %1 %2").arg(platform::rootKeyName(root), path));
        return std::make_unique<Key>(*this);
    }
    void deleteKey(platform::RootKey root, const QString& path) override {
        record(QStringLiteral("delete %1 %2").arg(platform::rootKeyName(root), path));
    }
    void associationsChanged(const QStringList& extensions) override {
        record(QStringLiteral("notify ") + extensions.join(QLatin1Char(' ')));
    }

    QStringList log;
    QString failingLine;

  private:
    class Key : public platform::RegistryKey {
      public:
        explicit Key(FakeRegistry& registry) : registry_(registry) {}
        ~Key() override { registry_.log.append(QStringLiteral("close")); }
        void writeString(const QString& name, const QString& value) override {
            registry_.record(QStringLiteral("write %1=%2")
                                 .arg(name.isEmpty() ? QStringLiteral("@") : name, value));
        }
        void writeInteger(const QString& name, qint32 value) override {
            writeString(name, QString::number(value));
        }

      private:
        FakeRegistry& registry_;
    };

    void record(const QString& line) {
        log.append(line);
        if (line == failingLine)
            throw platform::PlatformError(QStringLiteral("拒绝写入: ") + line);
    }
};

}  // namespace reelvista::test

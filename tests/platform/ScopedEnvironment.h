/*
 * Changes environment variables for the length of a scope. Each call to set first stores the
 * variable's present state and then changes it; the destructor plays the stored states back from
 * last to first.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <optional>

namespace reelvista::test {

// Sets or unsets environment variables and puts the old values back when it goes.
class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment() {
        // Backwards, because a variable may be set twice. If it was 1 and is set to 2 and then 3,
        // the list holds 1 and 2; restoring 2 and then 1 ends at the true start value.
        for (auto it = saved_.crbegin(); it != saved_.crend(); ++it) {
            if (it->value)
                qputenv(it->name.constData(), *it->value);
            else
                qunsetenv(it->name.constData());
        }
    }
    // A copy would restore the same variables a second time, at a moment of its own.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Nothing unsets the variable.
    void set(const char* name, const std::optional<QByteArray>& value) {
        // Saved before the change. Asking separately whether the variable is set keeps an empty
        // variable apart from an unset one.
        saved_.append({name, qEnvironmentVariableIsSet(name)
                                 ? std::optional<QByteArray>(qgetenv(name))
                                 : std::nullopt});
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

  private:
    struct Saved {
        QByteArray name;
        std::optional<QByteArray> value;
    };
    QList<Saved> saved_;
};

}  // namespace reelvista::test

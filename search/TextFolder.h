#pragma once

#include <QString>
#include <QStringView>

#include <memory>

#include "search/SimplifiedChinese.h"

struct UNormalizer2;

namespace reelvista::search {

// Folds a text for matching, titles and queries alike: compatibility forms to their plain
// ones (ＡＢＣ = ABC), case folded, accents dropped (é = e), traditional Chinese to simplified
// (劉 = 刘). A lone surrogate becomes U+FFFD. Not thread-safe: one folder per thread.
class TextFolder {
  public:
    TextFolder();
    ~TextFolder();

    QString fold(QStringView text) const;
    bool foldsTraditionalChinese() const { return chinese_.available(); }

  private:
    QString normalize(const UNormalizer2* normalizer, const QString& text) const;
    QString withoutAccents(const QString& text) const;

    const UNormalizer2* nfkcCasefold_ = nullptr;
    const UNormalizer2* nfd_ = nullptr;
    const UNormalizer2* nfc_ = nullptr;
    SimplifiedChinese chinese_;
};

}  // namespace reelvista::search

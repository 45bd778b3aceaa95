#pragma once

#include <QString>

#include <bitset>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace opencc {
class Converter;
}

namespace reelvista::search {

// Folds traditional Chinese into simplified through OpenCC, so that 劉德華 and 刘德华 fold
// alike. The configuration is t2s.json, OpenCC's standard traditional → simplified: tw2s.json
// and hk2s.json first turn regional variants into the standard forms (tw2s turns 著 into 着,
// which t2s leaves, since 著 is also a simplified character) and cost half as much again.
//
// OpenCC converts about 6 MB a second here, too slow for 100,000 titles at every load, so
// the text is converted by the characters of OpenCC's own dictionaries, read once: a text in
// which no dictionary phrase can start is converted character by character, which is what
// OpenCC does with it; only a text where a phrase can start goes through OpenCC itself.
class SimplifiedChinese {
  public:
    static constexpr const char* kConfiguration = "t2s.json";

    // Without OpenCC's configuration or dictionaries the text is left as it is.
    explicit SimplifiedChinese(const std::string& configuration = kConfiguration);
    ~SimplifiedChinese();

    SimplifiedChinese(const SimplifiedChinese&) = delete;
    SimplifiedChinese& operator=(const SimplifiedChinese&) = delete;

    bool available() const { return converter_ != nullptr; }
    // Why OpenCC could not be used; empty when it can.
    const QString& problem() const { return problem_; }
    QString convert(const QString& text) const;

  private:
    void readDictionaries();
    bool isPhraseStart(char32_t c) const;

    std::shared_ptr<opencc::Converter> converter_;
    QString problem_;
    std::unordered_map<char32_t, char32_t> characters_;
    std::bitset<0x10000> bmpKeys_;
    std::bitset<0x10000> bmpPhraseStarts_;
    std::unordered_set<char32_t> otherPhraseStarts_;
};

}  // namespace reelvista::search

/*
 * Converts traditional Chinese by the cheapest route the text allows. Loading reads OpenCC's
 * dictionaries into a one-to-one character map and into sets of the characters that need OpenCC
 * itself. A conversion then scans the text once and returns it unchanged, maps its characters, or
 * hands the whole of it to OpenCC. A failed load is logged and leaves texts as they are.
 */
#include "search/SimplifiedChinese.h"

#include <opencc/Config.hpp>
#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/DictEntry.hpp>
#include <opencc/DictGroup.hpp>
#include <opencc/Exception.hpp>
#include <opencc/Lexicon.hpp>

#include <QStringView>

#include "platform/LogCategories.h"
#include "search/CodePoints.h"

namespace reelvista::search {

namespace {

// Code points below this index the bitsets, which have exactly this many bits; those above go to
// the hash containers.
constexpr char32_t kBmpEnd = 0x10000;

std::u32string decode(const std::string& utf8) {
    return QString::fromStdString(utf8).toStdU32String();
}

// Walks the dictionaries of a conversion, groups included.
template <typename Visit>
void visitEntries(const opencc::DictPtr& dict, const Visit& visit) {
    // A group is only a container, so its members are visited in order, however deeply nested;
    // other dictionaries list their entries directly.
    if (auto group = std::dynamic_pointer_cast<opencc::DictGroup>(dict)) {
        for (const opencc::DictPtr& member : group->GetDicts())
            visitEntries(member, visit);
        return;
    }
    for (const auto& entry : *dict->GetLexicon())
        visit(*entry);
}

}  // namespace

SimplifiedChinese::SimplifiedChinese(const std::string& configuration) {
    try {
        opencc::Config config;
        converter_ = config.NewFromFile(configuration);
        // Inside the try, so that a failure halfway also drops the converter and convert() never
        // works from half-filled tables.
        readDictionaries();
    } catch (const opencc::Exception& error) {
        converter_.reset();
        problem_ = QString::fromStdString(error.what());
    } catch (const std::exception& error) {
        converter_.reset();
        problem_ = QString::fromStdString(error.what());
    }
    if (!problem_.isEmpty())
        qCWarning(lcSearch).noquote()
            << "traditional Chinese is not folded: OpenCC" << configuration.c_str() << problem_;
}

SimplifiedChinese::~SimplifiedChinese() = default;

void SimplifiedChinese::readDictionaries() {
    for (const opencc::ConversionPtr& conversion :
         converter_->GetConversionChain()->GetConversions()) {
        visitEntries(conversion->GetDict(), [this](const opencc::DictEntry& entry) {
            // Decoded to code points, so that size() counts characters: one outside the BMP is 1
            // here, though it takes two units in UTF-16.
            const std::u32string key = decode(entry.Key());
            if (key.empty())
                return;
            // The first character of a phrase is enough: it shows that a phrase may start. When
            // none follows, the text merely takes the slower route.
            if (key.size() > 1) {
                if (key.front() < kBmpEnd)
                    bmpPhraseStarts_.set(key.front());
                else
                    otherPhraseStarts_.insert(key.front());
                return;
            }
            const std::u32string value = decode(entry.GetDefault());
            if (value.size() != 1) {
                // Not one character for one: OpenCC converts texts holding it.
                if (key.front() < kBmpEnd)
                    bmpPhraseStarts_.set(key.front());
                else
                    otherPhraseStarts_.insert(key.front());
                return;
            }
            // emplace keeps the value already there, so for a repeated key the dictionary visited
            // first wins.
            characters_.emplace(key.front(), value.front());
            if (key.front() < kBmpEnd)
                bmpKeys_.set(key.front());
        });
    }
}

bool SimplifiedChinese::isPhraseStart(char32_t c) const {
    return c < kBmpEnd ? bmpPhraseStarts_.test(c) : otherPhraseStarts_.count(c) > 0;
}

QString SimplifiedChinese::convert(const QString& text) const {
    if (!converter_)
        return text;
    bool changes = false;
    bool phrase = false;
    // One pass answers both questions: can a phrase start here, and does any single character
    // change?
    forEachCodePoint(text, [&](char32_t c, qsizetype) {
        phrase = phrase || isPhraseStart(c);
        changes = changes || (c < kBmpEnd ? bmpKeys_.test(c) : characters_.count(c) > 0);
    });
    // Tested before the character map, because a phrase may convert differently from its
    // characters taken one by one.
    if (phrase)
        return QString::fromStdString(converter_->Convert(text.toStdString()));
    if (!changes)
        return text;
    // In UTF-32 each replacement is one element for one, even where the two characters differ in
    // UTF-16 length.
    std::u32string out = text.toStdU32String();
    for (char32_t& c : out) {
        const auto found = characters_.find(c);
        if (found != characters_.end())
            c = found->second;
    }
    return QString::fromStdU32String(out);
}

}  // namespace reelvista::search

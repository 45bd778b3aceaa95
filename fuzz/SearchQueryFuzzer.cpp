// A query of any bytes against a small library with Chinese, English and mixed titles: the
// parse and the match end, the count covers what is shown, at most the limit is shown, and
// the shown movies come by rank, then in tree order.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "search/SearchIndex.h"
#include "search/SearchMatcher.h"
#include "search/SearchQuery.h"
#include "search/TextFolder.h"

using namespace reelvista::search;

namespace {

struct Library {
    TextFolder folder;
    std::shared_ptr<const SearchIndex> index;

    Library() {
        LibraryRows rows;
        rows.genres << QStringLiteral("国语") << QStringLiteral("English");
        rows.artists << QStringLiteral("刘德华") << QStringLiteral("張學友")
                     << QStringLiteral("Beyoncé");
        const char* const titles[] = {"月亮代表我的心",
                                      "长长长长长长长长长长长长",
                                      "音乐之声",
                                      "银行 Bank",
                                      "ＡＢＣ",
                                      "Café",
                                      "a a a a a a a a a",
                                      "吻別",
                                      "50% off; DROP TABLE--",
                                      ""};
        int i = 0;
        for (const char* title : titles) {
            rows.movies.push_back({QString::fromUtf8(title), i % 2, i % 4 - 1});
            ++i;
        }
        index = SearchIndex::build(rows, folder);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Library library;
    if (size < 1)
        return 0;
    const int limit = data[0] % 12;
    // The rest as UTF-16, so that lone surrogates and any code unit get through.
    QString text;
    for (std::size_t i = 1; i + 1 < size; i += 2)
        text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
    const SearchQuery query = parseQuery(text, library.folder);
    for (const QueryWord& word : query.words)
        FUZZ_CHECK(!word.text.isEmpty(), "an empty word from %lld units", qlonglong(text.size()));
    const SearchAnswer answer = findMovies(*library.index, query, limit);
    FUZZ_CHECK(qsizetype(answer.best.size()) <= limit, "%zu shown, limit %d", answer.best.size(),
               limit);
    FUZZ_CHECK(qsizetype(answer.best.size()) <= answer.total, "%zu shown of %lld",
               answer.best.size(), qlonglong(answer.total));
    FUZZ_CHECK(answer.total <= library.index->movieCount(), "%lld found", qlonglong(answer.total));
    for (std::size_t i = 1; i < answer.best.size(); ++i) {
        const SearchHit& a = answer.best[i - 1];
        const SearchHit& b = answer.best[i];
        FUZZ_CHECK(a.rank < b.rank || (a.rank == b.rank && a.movie < b.movie),
                   "hit %zu out of order", i);
    }
    return 0;
}

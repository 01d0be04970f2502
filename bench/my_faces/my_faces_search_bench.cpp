// One search of the user's library as the window runs it on each keystroke, over a full
// library: 10,000 faces (two captions each, a title or file name) and 50,000 catalogue rows
// seen, up to 200 faces and 200 rows found. The baseline scans the same texts, case-folded
// the same way, with std::string::find in memory. Queries: one Chinese character that is
// common, one that is in no text (the whole library is scanned), two Latin letters in the
// other case, a three-character word, and a long text found nowhere.
// Counters: search_ms (median; target under 10 ms), worst_ms (target under 30 ms), bare_ms,
// bare_worst_ms, and vs_bare, the median over the median. myFacesSearchAfterChange and
// myFacesSearchAfterRecord time the first search after a change of the store's own (one face
// used again; one new face recorded, which evicts the least recently used), with the same
// targets: the texts in memory are kept in step, not read anew.

#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "moxilo/bench/run_timing.h"
#include "moxilo/my_faces/store.h"

namespace moxilo::bench {
namespace {

using my_faces::Store;

constexpr int kFaces = 10'000;
constexpr int kCatalogueRows = 50'000;
constexpr int kFound = 200;

constexpr std::array<std::string_view, 5> kQueries{"囧", "鑫", "OK", "熊猫头",
                                                   "这句话哪里都没有出现过"};

// Common characters of face captions, and Latin words among them.
constexpr std::u32string_view kCharacters =
    U"我你他的了是不在有人这个们来到时大地为子中上说生国年着就那和要她出也得里后自以会家可下而过"
    U"天去能对小多然于心学么之都好看起发当没成只如事把还用第样道想作种开美总从无情己面最女但现前"
    U"些所同日手又行意动方期它头经长儿回位分爱老因很给名法间斯知世什两次使身者被高已亲其进此话常"
    U"与活正感见明问力理尔点文几定本公特做外孩相西果走将月十实向声车全信重三机工物气每并别真打太"
    U"新比才便夫再书部水像眼等体却加电主界门利海受听表德少克代员许稜先口由死安写性马光白或住难望"
    U"教命花结乐色更拉东神记处让母父应直字场平报友关放至张认接告入笑内英军候民岁往何度山觉路带万"
    U"男边风解叫任金快原吃妈变通师立象数四失满战远格士音轻目条呢病始达深完今提求清王化空业思切怎"
    U"非找片罗钱紫吗语元喜曾离飞科言干流欢约各即指合反题必该论交终林请医晚制球决传画保读运及则房"
    U"早院量苦火布品近坐产答星精视五连司巴奇管类未朋且婚台夜青北队久乎越观落尽形影红爸百令周吧识"
    U"熊猫狗喵汪哭笑怒萌囧";
constexpr std::array<std::string_view, 8> kLatinWords{"ok",   "hello", "doge", "nb",
                                                      "emmm", "666",   "yyds", "lol"};

class TextMaker {
public:
    std::string words(int fewest, int most) {
        std::u32string text;
        const int length = std::uniform_int_distribution(fewest, most)(random_);
        std::uniform_int_distribution<std::size_t> pick(0, kCharacters.size() - 1);
        for (int i = 0; i < length; ++i) {
            text += kCharacters[pick(random_)];
        }
        std::string utf8 = QString::fromStdU32String(text).toStdString();
        if (std::uniform_int_distribution(0, 9)(random_) == 0) {
            utf8 += kLatinWords.at(std::uniform_int_distribution<std::size_t>(0, 7)(random_));
        }
        return utf8;
    }

private:
    std::mt19937 random_{20261213};
};

std::vector<std::byte> bytesOf(const std::string& text) {
    const auto* first = reinterpret_cast<const std::byte*>(text.data());
    return {first, first + text.size()};
}

std::string folded(const std::string& text) {
    return QString::fromStdString(text).toCaseFolded().toStdString();
}

// The full library, made once per run. On a memory file system where there is one, since
// only the search is timed and the setup's many small flushed files would take minutes.
struct Library {
    Library() {
        TextMaker maker;
        my_faces::Opened opened = Store::open(folder.path().toStdString());
        store.emplace(std::move(*opened.store));
        const std::vector<std::byte> source = bytesOf("\xff\xd8\xff shared source");
        for (int i = 0; i < kFaces; ++i) {
            my_faces::Captions captions;
            captions[0].text = maker.words(1, 8);
            captions[1].text = i % 3 == 0 ? maker.words(1, 8) : std::string{};
            const std::string title = maker.words(2, 10);
            const auto finished = bytesOf("\x89PNG\r\n\x1a\n" + std::to_string(i));
            const auto thumbnail = bytesOf("\x89PNG\r\n\x1a\nthumbnail " + std::to_string(i));
            const my_faces::NewFace face{
                finished,
                thumbnail,
                source,
                captions,
                my_faces::CatalogueOrigin{"demo", std::to_string(i), title},
                my_faces::Moment(std::chrono::seconds(i))};
            if (!store->record(face).status.ok()) {
                failed = true;
            }
            bareTexts.push_back(folded(captions[0].text + "\n" + captions[1].text + "\n" + title));
        }
        std::vector<my_faces::CatalogueRow> rows;
        for (int i = 0; i < kCatalogueRows; ++i) {
            rows.push_back({"demo", std::to_string(i), maker.words(2, 12), i / 5000 + 1,
                            my_faces::Moment(std::chrono::seconds(i))});
            bareTexts.push_back(folded(rows.back().title));
        }
        failed = failed || !store->rememberCatalogueRows(rows).ok();
        // As the window does when it opens: the texts are read into memory then.
        failed = failed || !store->search({}).status.ok();
    }

    QTemporaryDir folder{std::filesystem::exists("/dev/shm")
                             ? QStringLiteral("/dev/shm/moxilo-bench-XXXXXX")
                             : QString()};
    std::optional<Store> store;
    std::vector<std::string> bareTexts;
    bool failed = false;
};

Library& library() {
    static Library made;
    return made;
}

// Every text holding the query, found the plainest way.
std::size_t bareScan(const std::vector<std::string>& texts, const std::string& query) {
    std::size_t found = 0;
    for (const std::string& text : texts) {
        found += text.find(query) != std::string::npos ? 1 : 0;
    }
    return found;
}

void myFacesSearch(benchmark::State& state) {
    Library& made = library();
    if (made.failed) {
        state.SkipWithError("the library could not be filled");
        return;
    }
    const std::string query(kQueries.at(static_cast<std::size_t>(state.range(0))));
    const std::string foldedQuery = folded(query);
    PairedTimes times;
    double worst = 0;
    double bareWorst = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        my_faces::Found result;
        const double search =
            secondsFor([&] { result = made.store->search({.text = query, .limit = kFound}); });
        std::size_t bareFound = 0;
        const double bare = secondsFor([&] { bareFound = bareScan(made.bareTexts, foldedQuery); });
        benchmark::DoNotOptimize(bareFound);
        if (!result.status.ok()) {
            state.SkipWithError("the search failed");
            return;
        }
        found = result.faces.size() + result.catalogueRows.size();
        times.add(search, bare);
        worst = std::max(worst, search);
        bareWorst = std::max(bareWorst, bare);
        state.SetIterationTime(search);
    }
    times.report(state, "search", "bare", "vs_bare");
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["bare_worst_ms"] = bareWorst * 1e3;
    state.counters["found"] = static_cast<double>(found);
    state.SetLabel(query);
}

// Times the first search after each `change` of the library (false when it failed).
template <typename Change>
void firstSearchAfter(benchmark::State& state, Change&& change) {
    Library& made = library();
    if (made.failed) {
        state.SkipWithError("the library could not be filled");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        if (!change(*made.store)) {
            state.SkipWithError("the change failed");
            return;
        }
        const double search =
            secondsFor([&] { benchmark::DoNotOptimize(made.store->search({.text = "囧"})); });
        times.push_back(search);
        state.SetIterationTime(search);
    }
    state.counters["search_ms"] = median(times) * 1e3;
    state.counters["worst_ms"] = *std::max_element(times.begin(), times.end()) * 1e3;
}

void myFacesSearchAfterChange(benchmark::State& state) {
    std::int64_t use = kFaces;
    firstSearchAfter(state, [&](Store& store) {
        const my_faces::Found newest = store.search({.text = "", .limit = 1});
        return !newest.faces.empty() &&
               store.markUsed(newest.faces[0].id, my_faces::Moment(std::chrono::seconds(++use)))
                   .ok();
    });
}

void myFacesSearchAfterRecord(benchmark::State& state) {
    static int recorded = 0;  // new pictures in every run of the case
    TextMaker maker;
    firstSearchAfter(state, [&](Store& store) {
        ++recorded;
        const auto finished = bytesOf("\x89PNG\r\n\x1a\nnew " + std::to_string(recorded));
        const auto thumbnail =
            bytesOf("\x89PNG\r\n\x1a\nnew thumbnail " + std::to_string(recorded));
        my_faces::Captions captions;
        captions[0].text = maker.words(1, 8);
        const my_faces::NewFace face{
            finished,
            thumbnail,
            finished,
            captions,
            my_faces::FileOrigin{"new.png"},
            my_faces::Moment(std::chrono::hours(1) + std::chrono::seconds(recorded))};
        return store.record(face).status.ok();
    });
}

BENCHMARK(myFacesSearch)
    ->DenseRange(0, static_cast<int>(kQueries.size()) - 1)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(myFacesSearchAfterChange)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(myFacesSearchAfterRecord)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace moxilo::bench

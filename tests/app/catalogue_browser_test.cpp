// The catalogue buttons, progress and list, against the real demo site.

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "browsing/listing_rows.h"
#include "catalogue_data.h"
#include "moxilo/app/background_tasks.h"
#include "moxilo/gui_test/wait.h"
#include "moxilo/loopback/http_test_server.h"
#include "running_site.h"
#include "start/program_wiring.h"
#include "widgets/catalogue_list.h"
#include "widgets/period_timer.h"
#include "widgets/progress_meter.h"
#include "widgets/transparent_label.h"
#include "window/main_window.h"
#include "window/status_line.h"

namespace moxilo::app {
namespace {

class CatalogueBrowserTest : public ::testing::Test {
protected:
    explicit CatalogueBrowserTest(int port = -1) {
        const int sitePort = port < 0 ? site.port() : port;
        wireProgram(window, catalogue::Site("http://127.0.0.1:" + std::to_string(sitePort)), tasks);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    const MainWindowControls& controls() const { return window.controls(); }

    static void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Waits until every load has finished and its outcome is shown: none running,
    // what they handed over delivered, progress full, the browser's load over.
    void waitForLoad() {
        ASSERT_TRUE(gui_test::waitUntil([this] { return tasks.running() == 0; }));
        QCoreApplication::sendPostedEvents();  // a load hands its outcome over before it ends
        ASSERT_TRUE(gui_test::waitUntil([this] {
            return progress()->position() == ProgressMeter::kFullPosition &&
                   !status().loadRunning();
        }));
    }

    QStringList titles() const {
        QStringList shown;
        const CatalogueRows& rows = list()->catalogue().rows();
        for (std::size_t row = 0; row < rows.size(); ++row) {
            shown << QString::fromStdU16String(std::u16string(rows.title(row)));
        }
        return shown;
    }

    static QStringList demoTitles(int page) {
        QStringList expected;
        for (const demo_site::DemoFace& face : demo_site::demoFaces()) {
            if (face.page == page) {
                expected << QString::fromUtf8(face.title.data(),
                                              static_cast<qsizetype>(face.title.size()));
            }
        }
        return expected;
    }

    CatalogueList* list() const { return window.controls().catalogueList; }
    ProgressMeter* progress() const { return window.controls().progressBar; }
    PeriodTimer* timer() const { return window.controls().progressTimer; }
    const StatusLine& status() const { return *window.findChild<StatusLine*>(); }

    demo_site::RunningSite site;
    BackgroundTasks tasks;  // before the window: outlives what the window wires
    MainWindow window;
};

TEST_F(CatalogueBrowserTest, PagingFollowsThePagingRule) {
    struct Step {
        QPushButton* button;
        int page;
        bool nextEnabled;
        bool previousEnabled;
    };
    const Step steps[] = {
        {controls().loadButton, 1, true, false},
        {controls().nextPageButton, 2, true, true},
        {controls().nextPageButton, 3, true, true},
        {controls().previousPageButton, 2, true, true},
        {controls().previousPageButton, 1, true, false},
        {controls().loadButton, 1, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button->objectName().toStdString() + " to page " +
                     std::to_string(step.page));
        press(step.button);
        waitForLoad();
        EXPECT_EQ(titles(), demoTitles(step.page));
        EXPECT_EQ(controls().nextPageButton->isEnabled(), step.nextEnabled);
        EXPECT_EQ(controls().previousPageButton->isEnabled(), step.previousEnabled);
    }
}

TEST_F(CatalogueBrowserTest, PreviousToPageOneDisablesItselfAtOnce) {
    press(controls().loadButton);
    waitForLoad();
    press(controls().nextPageButton);
    waitForLoad();
    press(controls().previousPageButton);
    EXPECT_FALSE(controls().previousPageButton->isEnabled()) << "before the load ends";
    waitForLoad();
    EXPECT_TRUE(controls().nextPageButton->isEnabled());
}

TEST_F(CatalogueBrowserTest, PagesPastTheEndLoadAsAnEmptyList) {
    press(controls().loadButton);
    waitForLoad();
    for (int page = 2; page <= demo_site::kDemoPageCount + 1; ++page) {
        press(controls().nextPageButton);
        waitForLoad();
    }
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_FALSE(progress()->isTextVisible()) << "an empty page is no failure";
}

TEST_F(CatalogueBrowserTest, ProgressStartsAtZeroAndTicksWhileLoading) {
    progress()->setPosition(7);
    press(controls().loadButton);
    EXPECT_EQ(progress()->position(), 0);
    EXPECT_EQ(timer()->period(), 1000);
    waitForLoad();
    EXPECT_EQ(progress()->value(), 10);
}

TEST_F(CatalogueBrowserTest, CaptionsAreRaisedAboveThePictureAfterALoad) {
    window.controls().pictureFrame->raise();
    press(controls().loadButton);
    waitForLoad();
    const QObjectList& stack = window.children();
    const auto frame = stack.indexOf(window.controls().pictureFrame);
    const auto caption1 = stack.indexOf(window.controls().caption1);
    const auto caption2 = stack.indexOf(window.controls().caption2);
    EXPECT_GT(caption1, frame);
    EXPECT_GT(caption2, caption1);
}

TEST_F(CatalogueBrowserTest, RapidPressesLeaveTheLatestPageAndNoMixture) {
    press(controls().loadButton);
    waitForLoad();
    // Loads of pages 2 and 3 overlap 48 loads of page 3: any mixture would
    // show rows of page 2 or rows twice.
    for (int i = 0; i < 50; ++i) {
        press(i < 2 ? controls().nextPageButton : controls().loadButton);
    }
    waitForLoad();
    EXPECT_TRUE(tasks.stopAndWait(std::chrono::seconds(10)));
    QTest::qWait(50);  // results already posted are delivered and ignored
    EXPECT_EQ(titles(), demoTitles(3));
}

class UnreachableSiteTest : public CatalogueBrowserTest {
protected:
    UnreachableSiteTest() : CatalogueBrowserTest(closedPort()) {}

    static int closedPort() {
        demo_site::RunningSite closed;
        return closed.port();
    }
};

TEST_F(UnreachableSiteTest, AFailedLoadShowsItsFailureUntilTheNextPress) {
    list()->mutableCatalogue().appendRows({{u"1", u"old"}});
    press(controls().loadButton);
    waitForLoad();
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_TRUE(progress()->isTextVisible());
    EXPECT_TRUE(progress()->format().startsWith(QStringLiteral("读取失败：7")));
    EXPECT_TRUE(controls().nextPageButton->isEnabled()) << "steps after the fetch run as usual";

    press(controls().loadButton);
    EXPECT_FALSE(progress()->isTextVisible()) << "the next press resets the bar at once";
    waitForLoad();
    EXPECT_TRUE(progress()->isTextVisible());
}

// A site whose listing replies wait until the test releases them, by the order in
// which the requests arrive; each reply lists one face named after its page.
class HeldListings {
public:
    HeldListings()
        : server_([this](const std::string& request) { return replyWhenReleased(request); }) {}
    ~HeldListings() { releaseAll(); }
    HeldListings(const HeldListings&) = delete;
    HeldListings& operator=(const HeldListings&) = delete;

    int port() const { return server_.port(); }
    std::size_t received() const { return server_.requests().size(); }
    void release(int request) {
        const std::lock_guard lock(mutex_);
        released_.insert(request);
        changed_.notify_all();
    }
    void releaseAll() {
        const std::lock_guard lock(mutex_);
        releaseAll_ = true;
        changed_.notify_all();
    }

    static QString titleOf(int page) { return QStringLiteral("page %1").arg(page); }

private:
    loopback::Reply replyWhenReleased(const std::string& request) {
        std::unique_lock lock(mutex_);
        const int index = arrived_++;
        changed_.wait_for(lock, std::chrono::seconds(20),
                          [&] { return releaseAll_ || released_.contains(index); });
        const std::size_t page = request.find("pn=") + 3;
        const std::string number = request.substr(page, request.find(' ', page) - page);
        return loopback::Reply::ok("<li><a href=\"make.aspx?id=" + number +
                                   "\"><div class=\"image\"><img alt=\"page " + number +
                                   "\" src=\"x.jpg\">\r\n");
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    std::set<int> released_;
    bool releaseAll_ = false;
    loopback::HttpTestServer server_;  // last: its threads use the members above
};

// The held site exists before the browser that talks to it.
class HeldSiteTest : protected HeldListings, public CatalogueBrowserTest {
protected:
    HeldSiteTest() : CatalogueBrowserTest(port()) {}

    void waitForRequests(std::size_t count) {
        ASSERT_TRUE(gui_test::waitUntil([&] { return received() >= count; }));
    }
};

// An overtaken load still applies the paging rule when it ends, but leaves the bar
// and the ticks to the load that overtook it. Page 2 ends while the page number
// is 2, so the previous-page button is enabled although the press after it owns
// the list; the bar keeps ticking until the latest load ends.
TEST_F(HeldSiteTest, AnOvertakenLoadAppliesThePagingRuleAndLeavesTheBarToTheLatest) {
    press(controls().loadButton);
    release(0);
    waitForLoad();
    ASSERT_TRUE(controls().nextPageButton->isEnabled());
    ASSERT_FALSE(controls().previousPageButton->isEnabled());

    press(controls().nextPageButton);  // load A, page 2
    waitForRequests(2);
    press(controls().loadButton);  // load B, page 2, stops A
    waitForRequests(3);
    release(1);  // A ends, were it not stopped already
    ASSERT_TRUE(gui_test::waitUntil([this] { return tasks.running() == 1; }));
    QCoreApplication::sendPostedEvents();  // A's outcome, handed over before it ended
    EXPECT_TRUE(controls().previousPageButton->isEnabled()) << "A applied the paging rule";
    EXPECT_LT(progress()->position(), ProgressMeter::kFullPosition) << "B is on its way";
    EXPECT_TRUE(status().loadRunning()) << "B is on its way";
    const int before = progress()->position();
    EXPECT_TRUE(gui_test::waitUntil([&] { return progress()->position() > before; }))
        << "the bar still ticks";

    release(2);  // B ends
    waitForLoad();
    EXPECT_EQ(titles(), QStringList{titleOf(2)});

    press(controls().nextPageButton);  // load C, page 3
    waitForRequests(4);
    press(controls().loadButton);  // load D, page 3, stops C
    waitForRequests(5);
    releaseAll();  // C and D end
    waitForLoad();

    EXPECT_TRUE(controls().previousPageButton->isEnabled()) << "the user can go back from page 3";
    EXPECT_EQ(titles(), QStringList{titleOf(3)});
}

// The press stops the load it overtakes, so a load that hangs ends with it, and the
// press's own rows show as soon as they arrive.
TEST_F(HeldSiteTest, APressStopsTheLoadItOvertakes) {
    press(controls().loadButton);  // never released until the test ends
    waitForRequests(1);
    press(controls().loadButton);
    waitForRequests(2);
    release(1);
    EXPECT_TRUE(gui_test::waitUntil([this] { return titles() == QStringList{titleOf(1)}; }));
    EXPECT_TRUE(
        gui_test::waitUntil([this] { return tasks.running() == 0; }, std::chrono::seconds(2)))
        << "the overtaken load still hangs";
    EXPECT_FALSE(progress()->isTextVisible()) << "a stopped load shows no failure";
}

// A site that cuts every page short after three faces.
class CutShortSite {
protected:
    static loopback::Reply cutReply(const std::string& /*request*/) {
        std::string body;
        for (int i = 1; i <= 3; ++i) {
            body += "<li><a href=\"make.aspx?id=" + std::to_string(i) +
                    "\"><div class=\"image\"><img alt=\"t" + std::to_string(i) +
                    "\" src=\"x.jpg\">\r\n";
        }
        loopback::Reply reply = loopback::Reply::ok(body);
        reply.head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
        reply.ending = loopback::Reply::Ending::close;
        return reply;
    }

    loopback::HttpTestServer cutShort{cutReply};
};

class CutShortSiteTest : protected CutShortSite, public CatalogueBrowserTest {
protected:
    CutShortSiteTest() : CatalogueBrowserTest(cutShort.port()) {}
};

TEST_F(CutShortSiteTest, APageCutShortShowsTheRowsThatArrivedAndTheFailure) {
    press(controls().loadButton);
    waitForLoad();
    EXPECT_EQ(titles(), (QStringList{"t1", "t2", "t3"}));
    EXPECT_TRUE(progress()->isTextVisible());
    EXPECT_TRUE(progress()->format().startsWith(QStringLiteral("读取失败：713")));
}

TEST(ShownTitleTest, LongTitlesAreCutOnWholeCharactersWithAMark) {
    const std::size_t limit = kMaxShownTitleCharacters;
    const std::string chinese = "\xD6\xD0";  // one character of two bytes
    struct Case {
        std::string title;
        QString shown;
    };
    const auto repeated = [](const std::string& piece, std::size_t times) {
        std::string result;
        for (std::size_t i = 0; i < times; ++i) {
            result += piece;
        }
        return result;
    };
    const Case cases[] = {
        {"", ""},
        {"short", "short"},
        {std::string(limit, 'a'), QString(static_cast<qsizetype>(limit), u'a')},
        {std::string(limit + 1, 'a'),
         QString(static_cast<qsizetype>(limit - 1), u'a') + QChar(u'…')},
        {repeated(chinese, limit), QString(static_cast<qsizetype>(limit), u'中')},
        {repeated(chinese, 4'000'000),
         QString(static_cast<qsizetype>(limit - 1), u'中') + QChar(u'…')},
        {"a" + repeated(chinese, limit),
         "a" + QString(static_cast<qsizetype>(limit - 2), u'中') + QChar(u'…')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownTitle(c.title), c.shown) << c.title.size() << " bytes";
    }
}

TEST(ShownTitleTest, TheListShowsAndNamesTheShortTitleAndTheWholeId) {
    const std::u16string longTitle(1'000'000, u't');
    const CatalogueRows rows = catalogueRows({{u"12345", longTitle}});
    CatalogueModel model(nullptr);
    model.appendRows(rows);
    for (const int role : {Qt::DisplayRole, Qt::AccessibleTextRole}) {
        EXPECT_EQ(model.data(model.index(0, 1), role).toString().size(),
                  static_cast<qsizetype>(kMaxShownTitleCharacters));
        EXPECT_EQ(model.data(model.index(0, 0), role).toString(), "12345");
    }
}

}  // namespace
}  // namespace moxilo::app

// A picture named when the program starts opens as one opened from the window;
// one that cannot be read leaves the picture box empty and says why.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "moxilo/app/program.h"
#include "moxilo/gui_test/wait.h"
#include "widgets/picture_box.h"
#include "widgets/progress_meter.h"
#include "window/main_window.h"

namespace moxilo::app {
namespace {

// One table row: `path` builds the file to open, `shows` says whether the picture box must end
// holding a picture, and `status` is matched against the progress bar's format text.
struct OpenAtStartCase {
    std::string name;
    // Makes what the path names in `folder` and gives the path.
    std::function<QString(const QTemporaryDir& folder)> path;
    bool shows;
    QString status;  // the start of the status line's text; empty: none
};

// Lets gtest name a failing case by its `name` field instead of dumping the struct's bytes.
void PrintTo(const OpenAtStartCase& open, std::ostream* out) {
    *out << open.name;
}

// Writes `bytes` to `name` inside `folder` and returns the full path; the path is returned even
// when the file cannot be opened, and then nothing is written.
QString written(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return path;
}

class OpenAtStartTest : public ::testing::TestWithParam<OpenAtStartCase> {};

TEST_P(OpenAtStartTest, OpensOrSaysWhyNot) {
    const OpenAtStartCase& expected = GetParam();
    // Every case's files live in this folder, which is removed when the test ends.
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = expected.path(folder);
    Program program(catalogue::Site("http://127.0.0.1:1"));
    const MainWindowControls& controls = program.window()->controls();
    // Opening may complete later, so the result is read only after the wait below.
    program.openPicture(path);
    // Settled once a picture is shown or the progress bar shows text; each case must end in one of
    // these two states.
    const auto settled = [&] {
        return !controls.pictureBox->picture().isNull() || controls.progressBar->isTextVisible();
    };
    // False means neither state appeared within `waitUntil`'s limit; the path is printed to tell
    // the cases apart.
    ASSERT_TRUE(gui_test::waitUntil(settled)) << path.toStdString();
    EXPECT_EQ(!controls.pictureBox->picture().isNull(), expected.shows);
    // An empty expected status means the bar must show no text at all, not merely empty text.
    if (expected.status.isEmpty()) {
        EXPECT_FALSE(controls.progressBar->isTextVisible())
            << controls.progressBar->format().toStdString();
    } else {
        // Only the start is compared, because the reason that follows differs from case to case.
        EXPECT_TRUE(controls.progressBar->format().startsWith(expected.status))
            << controls.progressBar->format().toStdString();
    }
}

// Builds a valid 30 by 20 PNG in memory, filled with one colour, so no image file has to ship with
// the tests.
QByteArray pngBytes() {
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OpenAtStartTest,
    ::testing::Values(
        OpenAtStartCase{"a_picture",
                        [](const QTemporaryDir& folder) {
                            // A non-ASCII file name checks that such paths open too.
                            return written(folder, QStringLiteral("面.png"), pngBytes());
                        },
                        true,
                        {}},
        OpenAtStartCase{
            "missing",
            [](const QTemporaryDir& folder) { return folder.filePath(QStringLiteral("gone.png")); },
            false, QStringLiteral("打开失败：")},
        OpenAtStartCase{"a_folder", [](const QTemporaryDir& folder) { return folder.path(); },
                        false, QStringLiteral("打开失败：")},
        OpenAtStartCase{"not_a_picture",
                        [](const QTemporaryDir& folder) {
                            // A `.png` name over plain text: the extension alone must not make the
                            // file open.
                            return written(folder, QStringLiteral("notes.png"), "just words");
                        },
                        false, QStringLiteral("打开失败：")}),
    [](const ::testing::TestParamInfo<OpenAtStartCase>& param) { return param.param.name; });

}  // namespace
}  // namespace moxilo::app

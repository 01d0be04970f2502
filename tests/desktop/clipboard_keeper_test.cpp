// A copy that outlives the window on X11: the real program on a private Xvfb,
// closed as a window manager closes it; the clipboard read back with xclip
// after it has ended, with and without a clipboard manager.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>

#include "desktop_support.h"
#include "gif_bytes.h"
#include "moxilo/export/clipboard_handover_file.h"
#include "moxilo/export/picture_copy.h"
#include "moxilo/export/private_folder.h"
#include "moxilo/test_pictures/encoded_picture.h"
#include "x_session.h"

namespace moxilo::e2e {
namespace {

using namespace std::chrono_literals;
using desktop_test::clipboardBytes;
using desktop_test::clipboardPicture;

constexpr QPoint kCaption2TextBox(112 + 90, 306 + 12);
constexpr QPoint kCopyButton(376 + 32, 276 + 16);

// Processes of `program` serving this session's display.
QStringList processesOn(const XSession& session, const QString& program) {
    const QByteArray display = "DISPLAY=" + session.display().toLatin1() + '\0';
    QStringList found;
    for (const QString& pid :
         QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (exe != QFileInfo(program).canonicalFilePath()) {
            continue;
        }
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) &&
            ('\0' + environ.readAll()).contains('\0' + display)) {
            found.append(pid);
        }
    }
    return found;
}

int keepersOn(const XSession& session) {
    return static_cast<int>(processesOn(session, QStringLiteral(MOXILO_CLIPBOARD_KEEPER)).size());
}

// What a descriptor or folder link in /proc refers to, as the kernel spells it
// ("socket:[123]", a path ...).
QString linkTarget(const QString& link) {
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink(link.toLocal8Bit().constData(), target.data(), target.size());
    return length > 0 ? QString::fromLocal8Bit(target.data(), length) : QString();
}

QStringList openDescriptors(const QString& pid) {
    QStringList targets;
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : descriptors.entryList(QDir::Files | QDir::System)) {
        targets.append(linkTarget(descriptors.filePath(fd)));
    }
    return targets;
}

QByteArray png(const QImage& picture) {
    return test_pictures::encodedPicture(picture, "PNG");
}

std::string bytesOf(const QByteArray& bytes) {
    return bytes.toStdString();
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A blank and Chinese characters: the name travels as UTF-8 and comes back
// percent-escaped in the file's address.
const QString kGifFileName = QStringLiteral("好的 face.gif");

// A picture that moves: its frame on screen and its animation, as files the
// owner of the clipboard reads.
struct MovingPicture {
    MovingPicture() : still(280, 220, QImage::Format_RGB32) {
        still.fill(QColor(30, 160, 90));
        still.setPixel(3, 5, qRgb(250, 250, 10));
        const std::vector<QRgb> colours{qRgb(30, 160, 90), qRgb(250, 250, 10)};
        gif = animation::testing::GifBytes()
                  .screen(2, 2, colours)
                  .loop(0)
                  .control(0, 10)
                  .image({0, 0, 2, 2, {0, 1, 1, 0}, false, {}})
                  .control(0, 10)
                  .image({0, 0, 2, 2, {1, 0, 0, 1}, false, {}})
                  .trailer()
                  .bytes();
        QFile stillFile(stillPath());
        QFile gifFile(gifPath());
        written = folder.isValid() && stillFile.open(QIODevice::WriteOnly) &&
                  stillFile.write(png(still)) > 0 && gifFile.open(QIODevice::WriteOnly) &&
                  gifFile.write(gif) == gif.size();
    }

    [[nodiscard]] QString stillPath() const { return folder.filePath(QStringLiteral("still.png")); }
    [[nodiscard]] QString gifPath() const { return folder.filePath(QStringLiteral("moving.gif")); }
    // As the program hands it to the keeper.
    [[nodiscard]] QByteArray handedOver() const {
        const std::optional<std::string> file = exporting::encodeHandover(
            {bytesOf(png(still)), bytesOf(gif), kGifFileName.toStdString()});
        return file ? QByteArray::fromStdString(*file) : QByteArray();
    }

    QTemporaryDir folder;
    QImage still;
    QByteArray gif;
    bool written = false;
};

// The local file the clipboard's text/uri-list names; empty when it names none.
QString offeredFile(const XSession& session) {
    return QUrl::fromEncoded(clipboardBytes(session, QStringLiteral("text/uri-list")).trimmed())
        .toLocalFile();
}

class ClipboardAfterCloseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.ready()); }

    void TearDown() override {
        // A keeper left behind would serve this display until the server ends.
        desktop_test::putTextOnClipboard(session, "taken elsewhere");
        EXPECT_TRUE(eventually([&] { return keepersOn(session) == 0; }));
    }

    // Starts the program, captions the picture and copies it; the copy as
    // pasted while the program runs.
    QImage copyAndClose() {
        RunningProgram program(session, QStringLiteral(MOXILO_PROGRAM));
        if (!program.ready()) {
            ADD_FAILURE() << "the program did not start";
            return {};
        }
        program.click(kCaption2TextBox);
        program.type(QStringLiteral("kept"));
        program.click(kCopyButton);
        std::optional<QImage> copied;
        EXPECT_TRUE(eventually([&] { return (copied = clipboardPicture(session)).has_value(); }))
            << "the copy is pasteable while the program runs";
        const std::optional<int> exitCode = program.close(kSettleBound);
        EXPECT_EQ(exitCode, std::optional(0)) << "the program ends cleanly after the hand-over";
        return copied.value_or(QImage());
    }

    // A picture that moves copied by a program of its own, which hands it to
    // the keeper (or to one that cannot start) and ends; the path of the GIF
    // file that program offered.
    QString copyMovingAndHandOver(const MovingPicture& moving, bool keeperStarts = true) {
        if (!moving.written) {
            ADD_FAILURE() << "the pictures were not written";
            return {};
        }
        QProcess owner;
        owner.setProcessEnvironment(session.environment());
        owner.start(QStringLiteral(MOXILO_CLIPBOARD_OWNER),
                    {keeperStarts ? QStringLiteral(MOXILO_CLIPBOARD_KEEPER)
                                  : moving.folder.filePath(QStringLiteral("no-keeper")),
                     moving.stillPath(), moving.gifPath(), kGifFileName});
        QByteArray offered;
        EXPECT_TRUE(eventually([&] {
            offered = owner.readLine();
            return !offered.isEmpty() || (!owner.waitForReadyRead(100) && !owner.canReadLine() &&
                                          owner.state() == QProcess::NotRunning);
        }));
        EXPECT_TRUE(offered.startsWith("offered ")) << offered.toStdString() << ended(owner);
        const QString programFile = QString::fromUtf8(offered.mid(8).trimmed());
        EXPECT_EQ(clipboardBytes(session, QStringLiteral("image/gif")), moving.gif)
            << "the copy is pasteable while its program runs";
        owner.closeWriteChannel();
        EXPECT_TRUE(owner.waitForFinished(static_cast<int>(kSettleBound.count())));
        EXPECT_EQ(owner.readAllStandardOutput().trimmed(), keeperStarts ? "handed over" : "kept");
        return programFile;
    }

    // Starts the test's clipboard manager; false when it did not become the manager.
    bool startManager(QProcess& manager) {
        manager.setProcessEnvironment(session.environment());
        manager.start(QStringLiteral(MOXILO_CLIPBOARD_MANAGER), {});
        return manager.waitForReadyRead(10'000) && manager.readLine().trimmed() == "ready";
    }

    // The manager's report of its next save; empty when it makes none.
    static QByteArray nextSave(QProcess& manager) {
        if (!eventually([&] { return manager.canReadLine() || manager.waitForReadyRead(100); })) {
            return {};
        }
        return manager.readLine().trimmed();
    }

    // How a process the test started has ended, for a failure message.
    static std::string ended(QProcess& process) {
        if (!process.waitForFinished(1000)) {
            return "it is still running";
        }
        return "it ended with exit code " + std::to_string(process.exitCode()) + ": " +
               process.readAllStandardError().toStdString();
    }

    XSession session;
};

TEST_F(ClipboardAfterCloseTest,
       WithoutAManagerTheKeeperServesThePictureUntilAnotherProgramTakesIt) {
    const QImage copied = copyAndClose();
    ASSERT_EQ(copied.size(), QSize(280, 220));

    std::optional<QImage> afterClose;
    ASSERT_TRUE(eventually([&] { return (afterClose = clipboardPicture(session)).has_value(); }))
        << "nothing to paste once the window has closed";
    EXPECT_EQ(*afterClose, copied);
    EXPECT_EQ(keepersOn(session), 1);

    desktop_test::putTextOnClipboard(session, "taken elsewhere");
    EXPECT_TRUE(eventually([&] { return keepersOn(session) == 0; }))
        << "the keeper ends once another program owns the clipboard";
}

TEST_F(ClipboardAfterCloseTest, WithAManagerThePictureGoesToTheManagerAndNoKeeperStays) {
    QProcess manager;
    ASSERT_TRUE(startManager(manager));

    const QImage copied = copyAndClose();
    ASSERT_EQ(copied.size(), QSize(280, 220));
    EXPECT_TRUE(nextSave(manager).startsWith("saved image/png "))
        << "the manager was asked to save the clipboard";
    EXPECT_TRUE(eventually([&] { return keepersOn(session) == 0; }))
        << "with a manager running nothing stays behind";

    std::optional<QImage> fromManager;
    ASSERT_TRUE(eventually([&] { return (fromManager = clipboardPicture(session)).has_value(); }))
        << "the manager serves the picture";
    EXPECT_EQ(*fromManager, copied);

    desktop_test::stop(manager);
}

TEST_F(ClipboardAfterCloseTest, AMovingCopyKeepsEveryOfferAndItsFileOutlivesTheProgramsFolder) {
    const MovingPicture moving;
    const QString programFile = copyMovingAndHandOver(moving);
    ASSERT_FALSE(programFile.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(programFile).path()))
        << "the program's folder went with the program";

    const QList<QByteArray> targets =
        clipboardBytes(session, QStringLiteral("TARGETS")).split('\n');
    for (const char* type : {"image/gif", "text/uri-list", "image/png", "image/bmp"}) {
        EXPECT_TRUE(targets.contains(type)) << type << " is offered after the program ended";
    }
    EXPECT_EQ(clipboardBytes(session, QStringLiteral("image/gif")), moving.gif);
    EXPECT_EQ(clipboardPicture(session), std::optional(moving.still));
    EXPECT_EQ(clipboardBytes(session, QStringLiteral("image/bmp")),
              exporting::snapshotBmp(moving.still))
        << "the snapshot bytes, as the program offered them";

    const QString keptFile = offeredFile(session);
    const QString keptFolder = QFileInfo(keptFile).path();
    EXPECT_EQ(QFileInfo(keptFile).fileName(), kGifFileName) << "a receiver sees the face's name";
    EXPECT_TRUE(exporting::isOwnPrivateFolder(keptFolder)) << keptFolder.toStdString();
    EXPECT_EQ(contentsOf(keptFile), moving.gif);
    EXPECT_EQ(keepersOn(session), 1);

    desktop_test::putTextOnClipboard(session, "taken elsewhere");
    EXPECT_TRUE(eventually([&] { return keepersOn(session) == 0; }));
    EXPECT_FALSE(QFileInfo::exists(keptFolder)) << "the keeper's folder goes with the keeper";
}

// A manager keeps the bytes of each format, not the file a text/uri-list
// names, which would go with the keeper: it is offered no file.
TEST_F(ClipboardAfterCloseTest, WithAManagerAMovingCopyGoesToTheManagerWithItsGif) {
    QProcess manager;
    ASSERT_TRUE(startManager(manager));
    const MovingPicture moving;
    ASSERT_FALSE(copyMovingAndHandOver(moving).isEmpty());

    const QByteArray saved = nextSave(manager);
    EXPECT_TRUE(saved.contains(" image/gif " + QByteArray::number(moving.gif.size())))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(" image/png ")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("text/uri-list")) << saved.toStdString();
    EXPECT_TRUE(eventually([&] { return keepersOn(session) == 0; }));
    EXPECT_EQ(clipboardBytes(session, QStringLiteral("image/gif")), moving.gif)
        << "the manager serves the animation";
    EXPECT_EQ(clipboardPicture(session), std::optional(moving.still));

    desktop_test::stop(manager);
}

// A program whose keeper cannot start owns the clipboard to its end, when
// the manager saves it; the program's file goes with the program.
TEST_F(ClipboardAfterCloseTest, WithAManagerAndNoKeeperTheManagerGetsNoFileOfTheProgram) {
    QProcess manager;
    ASSERT_TRUE(startManager(manager));
    const MovingPicture moving;
    const QString programFile = copyMovingAndHandOver(moving, false);
    ASSERT_FALSE(programFile.isEmpty());

    const QByteArray saved = nextSave(manager);
    EXPECT_TRUE(saved.contains(" image/gif " + QByteArray::number(moving.gif.size())))
        << saved.toStdString();
    EXPECT_FALSE(saved.contains("text/uri-list")) << saved.toStdString();
    EXPECT_FALSE(QFileInfo::exists(programFile));

    desktop_test::stop(manager);
}

// A descriptor opened without close-on-exec, as libcurl opens its sockets.
class InheritableDescriptor {
public:
    explicit InheritableDescriptor(int fd) : fd_(fd) {}
    ~InheritableDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    InheritableDescriptor(const InheritableDescriptor&) = delete;
    InheritableDescriptor& operator=(const InheritableDescriptor&) = delete;

    // What /proc shows it as in any process that holds it.
    [[nodiscard]] QString target() const {
        return linkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd_));
    }

private:
    int fd_;
};

// Nor its working folder: for the keeper's minutes that would keep the
// folder's mount busy (a USB stick could not be unmounted).
TEST_F(ClipboardAfterCloseTest, TheKeeperHoldsNoDescriptorOrFolderOfTheProgram) {
    // The program inherits these from the test and holds them while it runs,
    // like the sockets of its downloads.
    int sockets[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    const InheritableDescriptor socket(sockets[0]);
    const InheritableDescriptor peer(sockets[1]);
    const InheritableDescriptor file(::open(MOXILO_CLIPBOARD_KEEPER, O_RDONLY));
    const QStringList programs{socket.target(), file.target()};

    RunningProgram program(session, QStringLiteral(MOXILO_PROGRAM));
    ASSERT_TRUE(program.ready());
    const QStringList running = processesOn(session, QStringLiteral(MOXILO_PROGRAM));
    ASSERT_EQ(running.size(), 1);
    const QString programFolder = linkTarget(QStringLiteral("/proc/%1/cwd").arg(running.front()));
    ASSERT_NE(programFolder, QStringLiteral("/")) << "the program runs in the test's folder";
    const QStringList held = openDescriptors(running.front());
    for (const QString& target : programs) {
        ASSERT_TRUE(held.contains(target)) << target.toStdString() << " is open in the program";
    }
    program.click(kCopyButton);
    ASSERT_TRUE(eventually([&] { return clipboardPicture(session).has_value(); }));
    EXPECT_EQ(program.close(kSettleBound), std::optional(0));

    const QStringList keepers = processesOn(session, QStringLiteral(MOXILO_CLIPBOARD_KEEPER));
    ASSERT_EQ(keepers.size(), 1);
    const QStringList kept = openDescriptors(keepers.front());
    for (const QString& target : programs) {
        EXPECT_FALSE(kept.contains(target)) << target.toStdString() << " stayed open in the keeper";
    }
    EXPECT_GE(kept.size(), 3) << "standard input, output and error";
    EXPECT_EQ(linkTarget(QStringLiteral("/proc/%1/cwd").arg(keepers.front())), QStringLiteral("/"));
}

TEST_F(ClipboardAfterCloseTest, ClosingWithNothingCopiedStartsNoKeeper) {
    RunningProgram program(session, QStringLiteral(MOXILO_PROGRAM));
    ASSERT_TRUE(program.ready());
    EXPECT_EQ(program.close(kSettleBound), std::optional(0));
    EXPECT_EQ(keepersOn(session), 0);
    EXPECT_FALSE(clipboardPicture(session).has_value());
}

// The keeper on its own: started as the program starts it, picture on stdin.
class KeeperTest : public ClipboardAfterCloseTest {
protected:
    void start(const QByteArray& input, const QStringList& arguments = {}) {
        keeper.setProcessEnvironment(session.environment());
        keeper.start(QStringLiteral(MOXILO_CLIPBOARD_KEEPER), arguments);
        ASSERT_TRUE(keeper.waitForStarted(10'000));
        keeper.write(input);
        ASSERT_TRUE(input.isEmpty() || keeper.waitForBytesWritten(10'000));
        keeper.closeWriteChannel();
    }

    QProcess keeper;
};

TEST_F(KeeperTest, EndsWhenItsLifetimePassesAndTheClipboardAndItsFolderEmpty) {
    const MovingPicture moving;
    // The lifetime runs from the moment the keeper owns the clipboard; the
    // picture is read once within it, and a loaded machine may need a few
    // seconds for that one read (starting xclip, the transfer).
    start(moving.handedOver(), {QStringLiteral("6")});

    std::optional<QImage> served;
    ASSERT_TRUE(eventually([&] { return (served = clipboardPicture(session)).has_value(); }))
        << "the keeper never served the picture; " << ended(keeper) << "; "
        << session.serverState();
    EXPECT_EQ(served, std::optional(moving.still));
    const QString keptFile = offeredFile(session);
    EXPECT_EQ(contentsOf(keptFile), moving.gif);
    ASSERT_TRUE(keeper.waitForFinished(static_cast<int>(kSettleBound.count())))
        << "still running long after its lifetime";
    EXPECT_EQ(keeper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(keeper.exitCode(), 0);
    EXPECT_FALSE(clipboardPicture(session).has_value());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(keptFile).path()))
        << "the keeper's folder goes with the keeper";
}

// A manager that starts while the keeper runs is handed the picture when the
// keeper's time is up, as one running from the start is: it keeps bytes, and
// a file's name would outlive the file, which goes with the keeper.
TEST_F(KeeperTest, AManagerStartedLaterGetsNoFileWhenTheKeepersTimeIsUp) {
    const MovingPicture moving;
    // Long enough for the manager to start within it on a loaded machine.
    start(moving.handedOver(), {QStringLiteral("10")});
    ASSERT_TRUE(eventually([&] { return clipboardPicture(session).has_value(); }))
        << "the keeper never served the picture; " << ended(keeper);
    const QString keptFolder = QFileInfo(offeredFile(session)).path();
    QProcess manager;
    ASSERT_TRUE(startManager(manager));
    ASSERT_EQ(keeper.state(), QProcess::Running) << "the keeper ended before the manager started";

    const QByteArray saved = nextSave(manager);
    EXPECT_TRUE(saved.contains(" image/gif " + QByteArray::number(moving.gif.size())))
        << saved.toStdString();
    EXPECT_FALSE(saved.contains("text/uri-list")) << saved.toStdString();
    ASSERT_TRUE(keeper.waitForFinished(static_cast<int>(kSettleBound.count())));
    EXPECT_FALSE(QFileInfo::exists(keptFolder)) << "the keeper's folder goes with the keeper";
    const QString servedFile = offeredFile(session);
    EXPECT_TRUE(servedFile.isEmpty() || QFileInfo::exists(servedFile))
        << "the manager serves the removed " << servedFile.toStdString();
    EXPECT_EQ(clipboardBytes(session, QStringLiteral("image/gif")), moving.gif)
        << "the manager serves the animation";

    desktop_test::stop(manager);
}

struct KeeperEnding {
    const char* name;
    std::optional<int> signal;  // none: the X server ends, as when the user logs out
};

// However the keeper is ended before its time, its folder goes with it.
class KeeperEndingTest : public KeeperTest, public ::testing::WithParamInterface<KeeperEnding> {
protected:
    // The clipboard of an ended server cannot be handed on.
    void TearDown() override { desktop_test::stop(keeper); }
};

TEST_P(KeeperEndingTest, TakesItsFolderWithIt) {
    const MovingPicture moving;
    start(moving.handedOver());
    ASSERT_TRUE(eventually([&] { return clipboardPicture(session).has_value(); }))
        << "the keeper never served the picture; " << ended(keeper);
    const QString keptFolder = QFileInfo(offeredFile(session)).path();
    ASSERT_TRUE(QFileInfo::exists(keptFolder));

    if (GetParam().signal) {
        ASSERT_EQ(::kill(static_cast<pid_t>(keeper.processId()), *GetParam().signal), 0);
    } else {
        session.endServer();
    }
    ASSERT_TRUE(keeper.waitForFinished(static_cast<int>(kSettleBound.count())));
    EXPECT_FALSE(QFileInfo::exists(keptFolder)) << "the keeper's folder stayed behind";
}

INSTANTIATE_TEST_SUITE_P(Endings, KeeperEndingTest,
                         ::testing::Values(KeeperEnding{"TheDisplayEnds", std::nullopt},
                                           KeeperEnding{"Terminated", SIGTERM},
                                           KeeperEnding{"HungUp", SIGHUP},
                                           KeeperEnding{"Interrupted", SIGINT}),
                         [](const auto& test) { return std::string(test.param.name); });

struct BadInput {
    const char* name;
    QByteArray bytes;
};

class KeeperBadInputTest : public KeeperTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(KeeperBadInputTest, EndsAtOnceWithAFailureAndLeavesTheClipboardAlone) {
    desktop_test::putTextOnClipboard(session, "taken elsewhere");
    start(GetParam().bytes);
    ASSERT_TRUE(keeper.waitForFinished(10'000));
    EXPECT_NE(keeper.exitCode(), 0);
    EXPECT_FALSE(clipboardPicture(session).has_value());
}

QImage whitePicture() {
    QImage picture(280, 220, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

QByteArray handedOver(const exporting::HandedOverPicture& picture) {
    return QByteArray::fromStdString(exporting::encodeHandover(picture).value_or(""));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, KeeperBadInputTest,
    ::testing::Values(BadInput{"Empty", {}}, BadInput{"NotAHandOver", "hello keeper"},
                      BadInput{"APngAlone", png(whitePicture())},
                      BadInput{"CutShort", MovingPicture().handedOver().chopped(1)},
                      BadInput{"NotAPicture", handedOver({"hello keeper", {}, {}})},
                      BadInput{"TruncatedPng",
                               handedOver({bytesOf(png(whitePicture()).left(100)), {}, {}})},
                      BadInput{"FileNameNotUtf8", handedOver({bytesOf(png(whitePicture())),
                                                              "GIF89a", "\xff\xfe.gif"})}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace moxilo::e2e

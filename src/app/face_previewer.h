#pragma once
// A click in the catalogue list previews the selected face in the picture
// box. The exchanges run on a worker so the window never freezes; the box
// shows the result of the latest click only, and each click stops the
// preview it overtakes.

#include <QObject>

#include <cstdint>
#include <memory>
#include <stop_token>

#include "interface_mailbox.h"
#include "moxilo/catalogue/site.h"

class QImage;

namespace moxilo::net {
class ResourceDownloader;
}

namespace moxilo::app {

class BackgroundTasks;
class MainWindow;

class FacePreviewer : public QObject {
    Q_OBJECT
public:
    FacePreviewer(MainWindow& window, catalogue::Site site, BackgroundTasks& tasks);
    ~FacePreviewer() override;
    FacePreviewer(const FacePreviewer&) = delete;
    FacePreviewer& operator=(const FacePreviewer&) = delete;

    // Something else now owns the picture box: the running preview stops and
    // its face, should it still arrive, is not shown.
    void stop();

signals:
    // A click started a preview: the picture box is the face's from now on.
    void previewStarted();

private:
    void preview();
    void show(std::uint64_t click, QImage picture);

    MainWindow& window_;
    const catalogue::Site site_;
    BackgroundTasks& tasks_;
    // One for the life of the program, so downloads share the connection.
    std::shared_ptr<net::ResourceDownloader> downloader_;
    SharedMailbox mailbox_;
    std::uint64_t latestClick_ = 0;
    // Stops the latest click's preview: the next click overtakes it.
    std::stop_source latestPreview_;
};

}  // namespace moxilo::app

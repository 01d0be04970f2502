#pragma once
// A click in the catalogue list previews the selected face in the picture
// box. The exchanges run on a worker so the window never freezes; the box
// shows the result of the latest click only, and each click stops the
// preview it overtakes.

#include <QObject>

#include <memory>

#include "failure.h"
#include "latest_only.h"
#include "moxilo/catalogue/site.h"
#include "shown_picture.h"

namespace moxilo::net {
class ResourceDownloader;
}

namespace moxilo::app {

class BackgroundTasks;
class CatalogueList;
class PictureBox;
class PicturePlayer;

class FacePreviewer : public QObject {
    Q_OBJECT
public:
    // A click in `catalogueList` previews its selected face in `pictureBox`,
    // through `player`.
    FacePreviewer(CatalogueList* catalogueList, PictureBox* pictureBox, PicturePlayer* player,
                  catalogue::Site site, BackgroundTasks& tasks, QObject* parent);

    // Something else now owns the picture box: the running preview stops and
    // its face, should it still arrive, is not shown.
    void stop();

signals:
    // A click started a preview: the picture box is the face's from now on.
    void previewStarted();
    // The face of the row clicked, `shown`, is in the picture box (a click on
    // empty space shows none).
    void faceShown(const ShownPicture& shown);
    // The face shown is a GIF that shows still, for this reason.
    void failed(const Failure& failure);

private:
    void preview();

    CatalogueList* catalogueList_;
    PictureBox* pictureBox_;
    PicturePlayer* player_;
    const catalogue::Site site_;
    // One for the life of the program, so downloads share the connection.
    std::shared_ptr<net::ResourceDownloader> downloader_;
    LatestOnly<ShownPicture> preview_;
};

}  // namespace moxilo::app

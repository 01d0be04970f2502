#pragma once
// A click in the catalogue list puts the selected face on stage. The exchanges
// run on a worker so the window never freezes; the stage gets the result of the
// latest click only, and each click stops the preview it overtakes.

#include <QObject>
#include <QString>

#include <memory>
#include <string_view>

#include "moxilo/catalogue/face_preview.h"
#include "moxilo/pictures/picture_stage.h"
#include "tasks/latest_only.h"

namespace moxilo::app {

class BackgroundTasks;
class CatalogueList;
class PictureBox;

class FacePreviewer : public QObject {
    Q_OBJECT
public:
    // A click in `catalogueList` puts its selected face on `stage`, read for
    // the size of `pictureBox`, which shows it.
    FacePreviewer(CatalogueList* catalogueList, PictureBox* pictureBox,
                  pictures::PictureStage& stage, catalogue::Site site, BackgroundTasks& tasks,
                  QObject* parent);

    // Puts the catalogue's face `itemId` on stage as a click on its row would,
    // whether the list shows it or not.
    void previewItem(const QString& itemId);

    // Something else now owns the picture box: the running preview stops and
    // its face, should it still arrive, is not shown.
    void stop();

signals:
    // A click started a preview: the picture box is the face's from now on.
    void previewStarted();

private:
    void preview();
    // An empty `itemId` (a click on no row) empties the picture box.
    void start(std::u16string_view itemId);

    CatalogueList* catalogueList_;
    PictureBox* pictureBox_;
    pictures::PictureStage& stage_;
    // One for the life of the program, so downloads share the connection.
    std::shared_ptr<catalogue::FaceFetcher> faces_;
    LatestOnly<pictures::ShownPicture> preview_;
};

}  // namespace moxilo::app

#pragma once
// Every finished face that leaves the program (copied, saved or dragged) goes
// into the library with what made it: both captions' states, the source
// picture and where it came from (the catalogue row, or the user's file). The
// catalogue rows of each page shown are kept as well. What made a face is
// taken when it starts to leave, as its GIF may be done only after the user
// has changed the captions. Here only what is at hand is taken; the pictures
// are encoded and written on the library's worker.

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <array>
#include <deque>
#include <optional>
#include <string>

#include "editing/caption_styling.h"
#include "moxilo/my_faces/face.h"
#include "moxilo/pictures/picture_stage.h"

class QCheckBox;

namespace moxilo::app {

class CatalogueList;
class FaceLibrary;

class FaceKeeper : public QObject {
    Q_OBJECT
public:
    struct Sources {
        std::array<StyledCaption, 2> captions;
        const QCheckBox* bold;
        const pictures::PictureStage* stage;
        const CatalogueList* catalogueList;  // its selected row names a face from the catalogue
        std::string site;                    // the catalogue's address
    };

    // Keeps nothing while `keeping` is false. `library` and the sources outlive this.
    FaceKeeper(FaceLibrary& library, Sources sources, bool keeping, QObject* parent);

    // A finished face starts to leave: what made it (captions, source, origin)
    // is taken now, as the user sees it, for the face `leaving` when it left.
    void takeLeaving(quint64 leaving);
    // The face started by `leaving` left: `still` as it showed (null when only
    // `gif` is at hand), and `gif` when the face moves.
    void keep(const QImage& still, const QByteArray& gif, quint64 leaving);
    // The list shows the rows of catalogue page `page`.
    void rememberPage(int page);

    // The next face from the catalogue to come on stage is this row's, not the
    // list's selected row's; a click in the list forgets it again.
    void expectCatalogueFace(my_faces::CatalogueOrigin origin);
    void forgetExpected() { expected_.reset(); }
    // The picture on stage is a kept face's, from `origin`, while its bytes are `source`.
    void knowOrigin(const QByteArray& source, my_faces::Origin origin);

private:
    // What made a face, as it was when the face started to leave.
    struct Leaving {
        quint64 number;
        my_faces::Captions captions;
        QByteArray source;
        QImage sourcePicture;  // for a source without its bytes
        my_faces::Origin origin;
    };
    [[nodiscard]] Leaving leavingNow(quint64 number) const;
    [[nodiscard]] my_faces::Origin originOfShown() const;
    void stageChanged(pictures::Arrival arrival);

    FaceLibrary& library_;
    Sources sources_;
    bool keeping_;
    std::optional<my_faces::CatalogueOrigin> expected_;
    // Where the picture with these bytes came from, when the list cannot tell.
    struct Known {
        QByteArray source;
        my_faces::Origin origin;
    };
    std::optional<Known> known_;
    // Faces on their way out, oldest first. An overtaken GIF or a drag not dropped never
    // comes back, so only the latest few wait.
    std::deque<Leaving> leaving_;
};

}  // namespace moxilo::app

#pragma once
// The one picture on stage: what the picture box shows, its source bytes, its
// name, and whether it moves. Whoever brings a picture (a face click, the
// user's file, paste or drop, a step taken back) puts it here, all of it at
// once; whoever shows, plays, copies, drags or keeps it watches `changed` and
// reads it here, so no watcher depends on hearing of it before another.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

#include "moxilo/pictures/shown_picture.h"

namespace moxilo::pictures {

// How a picture came on stage.
enum class Arrival {
    fresh,      // a new picture: one the user can take back
    takenBack,  // a picture taken back or repeated
    cleared,    // no picture of its own (a click on no face): nothing to take back
};

class PictureStage : public QObject {
    Q_OBJECT
public:
    explicit PictureStage(QObject* parent);

    // Puts `shown` on stage in place of what was there. `name` is the user's
    // name for it (empty: none given); none for a face, which the catalogue's
    // selection names.
    void show(ShownPicture shown, std::optional<QString> name = std::nullopt,
              Arrival arrival = Arrival::fresh);

    [[nodiscard]] const ShownPicture& shown() const { return shown_; }
    [[nodiscard]] const std::optional<QString>& name() const { return name_; }
    [[nodiscard]] bool moving() const { return shown_.playback != nullptr; }
    // The GIF the picture plays from; empty unless it moves.
    [[nodiscard]] QByteArray movingGif() const;

signals:
    // Everything above is the new picture's already.
    void changed(moxilo::pictures::Arrival arrival);

private:
    ShownPicture shown_;
    std::optional<QString> name_;
};

}  // namespace moxilo::pictures

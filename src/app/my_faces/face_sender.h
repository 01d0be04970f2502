#pragma once
// A kept face sent again: its finished picture, read from the library's files
// on a worker, goes onto the clipboard through the program's own copy (the
// same offers as the first copy), and its use is counted.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <string>

#include "moxilo/my_faces/face.h"
#include "tasks/latest_only.h"
#include "window/failure.h"

namespace moxilo::app {

class BackgroundTasks;
class FaceLibrary;
class PictureOutput;

class FaceSender : public QObject {
    Q_OBJECT
public:
    // All outlive this.
    FaceSender(PictureOutput& output, FaceLibrary& library, BackgroundTasks& tasks,
               QObject* parent);

    void send(const my_faces::Face& face);

signals:
    // The face was put on the clipboard.
    void sent();
    void failed(const moxilo::app::Failure& failure);

private:
    struct Read {
        QImage still;  // null when the finished picture cannot be read
        QByteArray gif;
    };

    PictureOutput& output_;
    FaceLibrary& library_;
    LatestOnly<Read> reading_;
};

}  // namespace moxilo::app

/*
 * Puts a kept face back on the clipboard. send hands the decode to reading_, which runs it with a
 * copy of the face. Its completion either emits failed, when the picture cannot be decoded, or
 * passes the picture to the output's copy path. After a copy, the library marks the face as used
 * at the current time in milliseconds, and then sent is emitted.
 */
#include "my_faces/face_sender.h"

#include <chrono>

#include "moxilo/export/picture_file.h"
#include "my_faces/face_drag_data.h"
#include "my_faces/face_library.h"
#include "my_faces/face_words.h"
#include "picture_io/picture_output.h"

namespace moxilo::app {

FaceSender::FaceSender(PictureOutput& output, FaceLibrary& library, BackgroundTasks& tasks,
                       QObject* parent)
    : QObject(parent), output_(output), library_(library), reading_(tasks) {}

void FaceSender::send(const my_faces::Face& face) {
    reading_.start(
        [face](const std::stop_token& /*stop*/) {
            // A moving face's bytes are decoded as GIF for the still and also passed on unchanged
            // as the GIF offer; a still face gets an empty GIF.
            const QByteArray bytes = finishedBytes(face);
            // The still as a copy holds it, so its PNG and BMP come out as they first did.
            Read read{QImage::fromData(bytes, face.moving ? "GIF" : "PNG")
                          .convertToFormat(QImage::Format_RGB32),
                      face.moving ? bytes : QByteArray()};
            return read;
        },
        [this, id = face.id,
         name = exporting::pictureFileStem(
             QString::fromStdString(faceWords(face)).toStdU16String())](const Read& read) {
            if (read.still.isNull()) {
                emit failed({Operation::copy, QStringLiteral("表情的图片文件不见了")});
                return;
            }
            output_.copyFinished(read.still, read.gif, name);
            library_.markUsed(id, std::chrono::time_point_cast<std::chrono::milliseconds>(
                                      std::chrono::system_clock::now()));
            emit sent();
        });
}

}  // namespace moxilo::app

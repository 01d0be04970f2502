#pragma once
// The steps the user can take back and repeat: a caption's place, text,
// colour, size, boldness and look, and the picture on stage. Taking a step back
// sets the controls again (edit box, colour picker, up-down, check box), and
// their usual handlers carry it into the captions; places and looks are set
// directly, and a picture goes out to be put on stage again. Loading, paging,
// selection, copy and save are no steps.

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

#include "moxilo/captions/caption_look.h"
#include "moxilo/pictures/kept_picture.h"
#include "moxilo/pictures/picture_stage.h"

class QLineEdit;
class QUndoStack;

namespace moxilo::app {

class CaptionSelection;
class ColourPicker;
class TransparentLabel;
class UpDownControl;
struct MainWindowControls;

class EditHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int kStepLimit = 100;
    // The most bytes of pictures the steps keep (as much as one GIF may be); a
    // picture past what is left is kept decoded at the picture box's size.
    static constexpr qint64 kPictureBytesLimit = qint64{64} << 20;

    // Watches the styling controls, the selection and the picture on `stage`;
    // they outlive it.
    EditHistory(const MainWindowControls& controls, CaptionSelection& selection,
                const pictures::PictureStage& stage, QObject* parent);

    [[nodiscard]] const QUndoStack& stack() const { return *stack_; }
    // The steps themselves, to take back, repeat or drop.
    [[nodiscard]] QUndoStack& mutableStack() { return *stack_; }

    // The look of `caption` changed from `before` to what it is now.
    void recordLook(TransparentLabel* caption, const captions::CaptionLook& before,
                    const QString& name);
    // A new picture, `shown`, named `name` as on stage, replaced the one
    // before, which comes back on undo.
    void recordPicture(const pictures::ShownPicture& shown, const std::optional<QString>& name);
    [[nodiscard]] qint64 pictureBytesKept() const { return pictureBudget_.bytesInUse(); }
    // Every change `changes` makes is one step named `name`.
    void group(const QString& name, const std::function<void()>& changes);
    // Typing and arrow presses after this make a step of their own.
    void endRun() { ++run_; }

signals:
    // A picture step was taken back or repeated: `picture` is to go on stage
    // again, read again from its bytes when it has them.
    void pictureTakenBack(const pictures::KeptPicture& picture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Steps made while one is taken back or repeated are not recorded.
    void record(const QString& name, std::function<void()> undo, std::function<void()> redo,
                int mergeKind = -1, const QObject* mergeTarget = nullptr);
    void watchCaption(TransparentLabel* caption, QLineEdit* textBox, ColourPicker* colourPicker,
                      UpDownControl* sizeSpinner);

    const MainWindowControls& controls_;
    QUndoStack* stack_;
    pictures::KeptPictureBudget pictureBudget_{kPictureBytesLimit};
    // What is kept of the picture as of the latest picture step, to take back to.
    pictures::KeptPicture picture_;
    // Steps of one kind on one control merge while their run lasts.
    int run_ = 0;
    bool replaying_ = false;
};

}  // namespace moxilo::app

#pragma once
// The steps the user can take back and repeat: a caption's place, text,
// colour, size, boldness and look, and the picture shown. Taking a step back
// sets the controls again (edit box, colour picker, up-down, check box), and
// their usual handlers carry it into the captions; places, looks and pictures
// are set directly. Loading, paging, selection, copy and save are no steps.

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

#include "kept_picture.h"
#include "moxilo/captions/caption_look.h"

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

    // Watches the styling controls and the selection; both outlive it.
    EditHistory(const MainWindowControls& controls, CaptionSelection& selection, QObject* parent);

    [[nodiscard]] const QUndoStack& stack() const { return *stack_; }
    // The steps themselves, to take back, repeat or drop.
    [[nodiscard]] QUndoStack& mutableStack() { return *stack_; }

    // The look of `caption` changed from `before` to what it is now.
    void recordLook(TransparentLabel* caption, const captions::CaptionLook& before,
                    const QString& name);
    // The picture box shows a new picture, `shown`, named `name` (empty: no
    // name of its own): the picture before it comes back on undo.
    void recordPicture(const ShownPicture& shown, const QString& name);
    [[nodiscard]] qint64 pictureBytesKept() const { return pictureBudget_.bytesInUse(); }
    // Every change `changes` makes is one step named `name`.
    void group(const QString& name, const std::function<void()>& changes);
    // Typing and arrow presses after this make a step of their own.
    void endRun() { ++run_; }

signals:
    // A picture step was taken back or repeated: the box is to show `picture`
    // again, read again from its bytes when it has them, through whatever plays
    // pictures there.
    void pictureTakenBack(const KeptPicture& picture);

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
    KeptPictureBudget pictureBudget_{kPictureBytesLimit};
    KeptPicture picture_;  // the picture as of the latest picture step
    // Steps of one kind on one control merge while their run lasts.
    int run_ = 0;
    bool replaying_ = false;
};

}  // namespace moxilo::app

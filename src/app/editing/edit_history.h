#pragma once
// The steps the user can take back and repeat: a caption's place, text,
// colour, size, boldness and look, and the picture on stage. A caption step
// holds both captions' states before and after it; taking it back or repeating
// it applies them as the user's own changes would (caption_state.h). A picture
// goes out to be put on stage again. Loading, paging, selection, copy and save
// are no steps.

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <optional>

#include "editing/caption_state.h"
#include "editing/caption_styling.h"
#include "moxilo/pictures/kept_picture.h"
#include "moxilo/pictures/picture_stage.h"

class QCheckBox;
class QUndoStack;

namespace moxilo::app {

class CaptionSelection;
struct MainWindowControls;

// Caption 1's state and caption 2's.
using CaptionStates = std::array<CaptionState, 2>;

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

    // The captions changed since the latest step in a way no control reports
    // (a look): one step named `name`, unless they are as they were.
    void recordCaptions(const QString& name) { recordCaptionStep(name, -1, nullptr); }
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
    void record(const QString& name, std::function<void()> undo, std::function<void()> redo);
    // A step from the captions' states as of the latest step to their states now.
    void recordCaptionStep(const QString& name, int mergeKind, const QObject* mergeTarget);
    [[nodiscard]] CaptionStates captionStates() const;
    void applyCaptionStates(const CaptionStates& states);
    void watchCaption(const StyledCaption& caption);

    const MainWindowControls& controls_;
    std::array<StyledCaption, 2> captions_;
    QCheckBox* bold_;
    CaptionSelection& selection_;
    CaptionStates recorded_;  // the captions as of the latest step
    QUndoStack* stack_;
    pictures::KeptPictureBudget pictureBudget_{kPictureBytesLimit};
    // What is kept of the picture as of the latest picture step, to take back to.
    pictures::KeptPicture picture_;
    // Steps of one kind on one control merge while their run lasts.
    int run_ = 0;
    bool replaying_ = false;
};

}  // namespace moxilo::app

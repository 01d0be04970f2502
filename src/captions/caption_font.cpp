#include <QFontDatabase>
#include <QStringList>

#include "moxilo/captions/caption_painting.h"

namespace moxilo::captions {

QFont captionFont(QFont labelFont, const QString& family) {
    if (family.isEmpty() || !QFontDatabase::hasFamily(family)) {
        return labelFont;
    }
    // The label's faces behind the chosen one keep Chinese characters in the
    // face chosen for them where the family has none.
    labelFont.setFamilies(QStringList{family} + labelFont.families());
    return labelFont;
}

}  // namespace moxilo::captions

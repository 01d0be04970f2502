#pragma once
// An offer of another program, as the window system hands one over in a drop
// or on the clipboard: Qt's own base of such offers (it turns any image type
// it can read into an image when asked for one), backed by bytes per type. It
// remembers what was asked of it, so a test sees whether anything decoded.

#include <QtGui/private/qinternalmimedata_p.h>

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace moxilo::test_pictures {

class ForeignOffer : public QInternalMimeData {
public:
    explicit ForeignOffer(QMap<QString, QByteArray> bytes) : bytes_(std::move(bytes)) {}

    // Requests of any kind, and those for a decoded image.
    [[nodiscard]] int requests() const { return requests_; }
    [[nodiscard]] int imageRequests() const { return imageRequests_; }

protected:
    [[nodiscard]] bool hasFormat_sys(const QString& mimeType) const override {
        return bytes_.contains(mimeType);
    }
    [[nodiscard]] QStringList formats_sys() const override { return bytes_.keys(); }
    [[nodiscard]] QVariant retrieveData_sys(const QString& mimeType,
                                            QMetaType type) const override {
        ++requests_;
        const int id = type.id();
        if (id == QMetaType::QImage || id == QMetaType::QPixmap || id == QMetaType::QBitmap) {
            ++imageRequests_;
        }
        return bytes_.value(mimeType);
    }

private:
    QMap<QString, QByteArray> bytes_;
    mutable int requests_ = 0;
    mutable int imageRequests_ = 0;
};

}  // namespace moxilo::test_pictures

#include "system/hidden_picture.h"

#include <QEvent>
#include <QLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QStyle>
#include <QWidget>

namespace pimble {

struct HiddenPicture::Place {
  QSize size;
  Qt::Alignment alignment;
  QRect room;  // what the layout gave
  Qt::LayoutDirection direction = Qt::LeftToRight;
};

namespace {

// Sized and placed as a widget of fixed size is: its layout's item shares
// the place with the picture, whichever of the two goes first.
class PictureItem : public QLayoutItem {
 public:
  explicit PictureItem(std::shared_ptr<HiddenPicture::Place> place, QWidget* host)
      : place_(std::move(place)), host_(host) {
    setAlignment(place_->alignment);
  }
  QSize sizeHint() const override { return place_->size; }
  QSize minimumSize() const override { return place_->size; }
  QSize maximumSize() const override { return place_->size; }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool isEmpty() const override { return false; }
  void setGeometry(const QRect& room) override {
    const QRect before = geometry();
    place_->room = room;
    place_->direction = host_ != nullptr ? host_->layoutDirection() : Qt::LeftToRight;
    if (host_ != nullptr && geometry() != before) {
      host_->update(before);
      host_->update(geometry());
    }
  }
  QRect geometry() const override {
    if (place_->room.isNull()) return {};
    const Qt::Alignment a = place_->alignment;
    // Centred along each direction the alignment leaves open, as Qt places
    // a widget in the room its layout gives it.
    Qt::Alignment placed = a;
    if (!(a & Qt::AlignHorizontal_Mask)) placed |= Qt::AlignHCenter;
    if (!(a & Qt::AlignVertical_Mask)) placed |= Qt::AlignVCenter;
    return QStyle::alignedRect(place_->direction, placed,
                               place_->size.boundedTo(place_->room.size()), place_->room);
  }

 private:
  std::shared_ptr<HiddenPicture::Place> place_;
  QWidget* host_;
};

}  // namespace

HiddenPicture::HiddenPicture(QWidget* host, QSize size)
    : QObject(host), host_(host), place_(std::make_shared<Place>()) {
  place_->size = size;
  host->installEventFilter(this);
}

QLayoutItem* HiddenPicture::place(Qt::Alignment alignment) {
  place_->alignment = alignment;
  return new PictureItem(place_, host_);
}

void HiddenPicture::setPixmap(const QPixmap& pixmap) {
  pixmap_ = pixmap;
  host_->update(geometry());
}

QSize HiddenPicture::size() const {
  return place_->size;
}

void HiddenPicture::setSize(QSize size) {
  if (size == place_->size) return;
  host_->update(geometry());
  place_->size = size;
  if (host_->layout() != nullptr) host_->layout()->invalidate();
  host_->update(geometry());
}

QRect HiddenPicture::geometry() const {
  return PictureItem(place_, nullptr).geometry();
}

bool HiddenPicture::eventFilter(QObject* watched, QEvent* event) {
  if (watched != host_ || event->type() != QEvent::Paint) return false;
  // The host draws itself first; its pictures go on top, under its
  // children, which are drawn after it. The first of its pictures to see
  // the paint draws them all: the paint goes no further.
  static_cast<QObject*>(host_)->event(event);
  QPainter painter(host_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const HiddenPicture* picture :
       host_->findChildren<const HiddenPicture*>(Qt::FindDirectChildrenOnly)) {
    const QRect where = picture->geometry();
    if (!picture->pixmap_.isNull() && !where.isEmpty()) painter.drawPixmap(where, picture->pixmap_);
  }
  return true;
}

}  // namespace pimble
